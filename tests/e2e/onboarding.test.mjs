// The first-run wizard on the real backend: the standalone path stores everything and the
// program opens behind the new PIN; the client path joins a second test host's LAN server, whose
// hostile name stays text, only with the pairing key that server accepts; a reset with PIN users
// shows the lock screen first; a retry after a failed finishing step makes no second
// administrator; "Import existing backup" on the business step loads another shop's archive and
// reloads into it, and a refused archive leaves the step as it was.

import assert from 'node:assert/strict';
import { copyFile, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { lockScreenShown, unlock } from './support/lock_screen.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { expectSettled, expectText, expectValue } from './support/settled.mjs';
import { importFromWizard } from './support/wizard_import.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

async function shot(page, name) {
  if (SHOTS) await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

async function openWizard(host, viewport = { width: 1400, height: 900 }) {
  const opened = await openPage(host, { path: '/test-host/invoke.js' });
  const errors = [];
  opened.page.on('pageerror', (error) => errors.push(error.message));
  await opened.page.setViewportSize(viewport);
  await opened.page.goto(host.url + '/index.html');
  await opened.page.waitForSelector('#onboardingOverlay.active');
  await recordToasts(opened.page);
  return { ...opened, errors };
}

const heading = (page) => page.textContent('#onboardingOverlay .step-heading');

async function continueTo(page, title) {
  await page.click('#onboardingOverlay [data-ob-nav="next"]');
  await page.waitForFunction((text) => document.querySelector('#onboardingOverlay .step-heading')?.textContent === text, title);
}

describe('standalone set-up', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  test('stores every value, sets the flag, and the program opens behind the new PIN', async () => {
    const categoryNames = async () => (await invoke(host, 'items_get_categories')).map((c) => c.name).sort();
    const shippedCategories = await categoryNames();
    const { browser, page, errors } = await openWizard(host);
    try {
      assert.equal(await heading(page), 'Setup Type');
      await shot(page, 'wizard-1-setup-type-1400x900');
      await page.click('#obStandaloneBtn');
      await page.waitForFunction(() => document.getElementById('obBusinessName'));

      await page.fill('#obBusinessName', '   ');
      await page.click('#onboardingOverlay [data-ob-nav="next"]');
      assert.deepEqual(await recordedToasts(page), ['Please enter your business name']);
      await page.fill('#obBusinessName', '  Corner <b>Shop</b> ');
      await page.click('.currency-option:has-text("BDT")');
      await shot(page, 'wizard-2-business-1400x900');
      await continueTo(page, 'Choose Language');
      await page.click('.language-option:has-text("Español")');
      await shot(page, 'wizard-3-language-1400x900');
      await continueTo(page, 'Product Categories');

      await page.click('button.category-btn:has-text("Electronics")');
      for (const name of ['Electronics', 'electronics', 'Cakes & "Pies"']) {
        await page.fill('#obCustomCategory', name);
        await page.press('#obCustomCategory', 'Enter');
      }
      await expectSettled(page, () => [...document.querySelectorAll('.tags-list .tag')].map((tag) => tag.firstChild.textContent), null,
        ['Electronics', 'electronics', 'Cakes & "Pies"']);
      await shot(page, 'wizard-4-categories-1400x900');
      await continueTo(page, 'Create Admin PIN');

      await page.fill('#obAdminName', 'Owner');
      await page.type('#obPin', '12ab34');
      await expectValue(page, '#obPin', '1234');
      await page.fill('#obPinConfirm', '1235');
      await page.click('#obCreatePinBtn');
      await expectText(page, '#pinSetupError', 'PINs do not match');
      await page.fill('#obPinConfirm', '1234');
      await shot(page, 'wizard-5-admin-pin-1400x900');
      await page.press('#obPinConfirm', 'Enter');
      await page.waitForSelector('.success-screen h1');
      assert.equal(await page.textContent('.success-screen h1'), "You're All Set!");
      assert.equal(await page.textContent('.success-business'), '  Corner <b>Shop</b> ');
      await shot(page, 'wizard-success-standalone-1400x900');

      const settings = await invoke(host, 'settings_get');
      assert.equal(settings.business_name, '  Corner <b>Shop</b> ');
      assert.equal(settings.currency, 'BDT');
      assert.equal(settings.language, 'es');
      assert.equal(await invoke(host, 'onboarding_is_completed'), true);
      // "electronics" differs from "Electronics" only in case, so the backend refuses it.
      assert.deepEqual(await categoryNames(), [...shippedCategories, 'Cakes & "Pies"', 'Electronics'].sort());
      const pins = await invoke(host, 'pins_get_all');
      assert.deepEqual(pins.map((pin) => [pin.name, pin.is_admin]), [['Owner', 1]]);
      assert.equal((await invoke(host, 'connection_get_config')).mode, 'standalone');

      await page.click('[data-ob-nav="reload"]');
      await unlock(page, '1234');
      assert.equal(await page.evaluate(() => document.getElementById('onboardingOverlay')), null);
      assert.equal(await page.evaluate(() => app.currentPage), 'dashboard');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe('choosing and reading the steps', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  test('after another currency is chosen only its tile looks selected, from that moment on', async () => {
    const { browser, page, errors } = await openWizard(host);
    try {
      await page.click('#obStandaloneBtn');
      // Read in the same task as the choice, so a fade of any length would show.
      await page.evaluate(() => document.addEventListener('change', () => {
        window.__tileLooks = [...document.querySelectorAll('.currency-option')].map((tile) => {
          const style = getComputedStyle(tile);
          return [tile.querySelector('.currency-code').textContent,
            [style.borderColor, style.backgroundColor, style.boxShadow, style.outlineStyle, style.opacity].join(' ')];
        });
      }));
      await page.click('.currency-option:has-text("USD")');
      const looks = await page.evaluate(() => window.__tileLooks);
      const plain = looks.find(([code]) => code === 'EUR')[1];
      assert.deepEqual(looks.filter(([, look]) => look !== plain).map(([code]) => code), ['USD']);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('at 1200 x 700 the PIN step starts at the top of its panel, its heading in view', async () => {
    const { browser, page, errors } = await openWizard(host, { width: 1200, height: 700 });
    try {
      await page.click('#obStandaloneBtn');
      await page.fill('#obBusinessName', 'Corner Shop');
      await continueTo(page, 'Choose Language');
      await continueTo(page, 'Product Categories');
      await continueTo(page, 'Create Admin PIN');
      await shot(page, 'wizard-5-admin-pin-1200x700');
      const place = await page.evaluate(() => {
        const panel = document.querySelector('#onboardingOverlay .onboarding-form');
        const heading = panel.querySelector('.step-heading');
        const box = panel.getBoundingClientRect();
        const rect = heading.getBoundingClientRect();
        const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
        return { scrolled: panel.scrollTop, inPanel: rect.top >= box.top && rect.bottom <= box.top + panel.clientHeight,
          seen: hit === heading || heading.contains(hit) };
      });
      assert.deepEqual(place, { scrolled: 0, inPanel: true, seen: true });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe('finishing again after a failure', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  test('a retry goes on to the finishing steps without a second administrator', async () => {
    const { browser, page, errors } = await openWizard(host);
    try {
      await page.click('#obStandaloneBtn');
      await page.fill('#obBusinessName', 'x'.repeat(201));
      await continueTo(page, 'Choose Language');
      await continueTo(page, 'Product Categories');
      await continueTo(page, 'Create Admin PIN');
      await page.fill('#obAdminName', 'Owner');
      await page.fill('#obPin', '4321');
      await page.fill('#obPinConfirm', '4321');
      await page.click('#obCreatePinBtn');
      await page.waitForFunction(() => !document.getElementById('obCreatePinBtn').disabled);
      assert.deepEqual(await recordedToasts(page), ['Error: Business name is too long (at most 200 characters)']);
      assert.equal(await page.textContent('#obCreatePinBtn'), 'Complete Setup');
      assert.equal(await invoke(host, 'onboarding_is_completed'), false);

      for (const title of ['Product Categories', 'Choose Language', 'Setup Your Business']) {
        await page.click('[data-ob-nav="back"]');
        assert.equal(await heading(page), title);
      }
      await page.fill('#obBusinessName', 'Corner Shop');
      await continueTo(page, 'Choose Language');
      await continueTo(page, 'Product Categories');
      await continueTo(page, 'Create Admin PIN');
      await page.click('#obCreatePinBtn');
      await page.waitForSelector('.success-screen');
      assert.equal((await invoke(host, 'pins_get_all')).length, 1);
      assert.equal((await invoke(host, 'settings_get')).business_name, 'Corner Shop');
      assert.equal(await invoke(host, 'onboarding_is_completed'), true);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe('joining a LAN server', () => {
  const hostileName = '<img src=x onerror="window.__hacked = 1">Main Till';
  let server;
  let serverUrl;
  let pairingKey;
  let client;
  before(async () => {
    server = await startHost({ serverName: hostileName, lanAddress: '127.0.0.1' });
    await invoke(server, 'server_start');
    serverUrl = `http://127.0.0.1:${(await invoke(server, 'server_status')).port}`;
    pairingKey = await invoke(server, 'server_get_pairing_key');
    client = await startHost({ lanAddress: '127.0.0.1' });
    // The server this terminal last used comes first in the scan, so the scan finds it on
    // loopback without probing any other network.
    await writeFile(join(client.dataDir, 'connection-config.json'), JSON.stringify({
      mode: 'standalone', serverUrl: null, terminalId: 'terminal-1', terminalName: 'Till 2',
      lastConnectedServer: serverUrl, discoveredServers: [],
    }));
  });
  after(async () => {
    await client.stop();
    await server.stop();
  });

  async function typeKey(page, key) {
    await page.click('#obPairingKey', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.keyboard.type(key, { delay: 5 });
    await expectValue(page, '#obPairingKey', key);
  }

  test('finds the server, shows its name as text and joins only with the key the server accepts', async () => {
    const { browser, page, errors } = await openWizard(client);
    try {
      await page.click('.setup-type-card[data-mode="client"]');
      await expectText(page, '#obConnectBtn', 'Select Server First');
      assert.equal(await page.isDisabled('#obConnectBtn'), true);
      await page.click('#obScanBtn');
      await page.waitForSelector('.found-server');
      assert.equal(await page.textContent('.found-server-name'), hostileName);
      assert.equal(await page.textContent('.found-server-url'), serverUrl);
      assert.equal(await page.locator('#onboardingOverlay img').count(), 0);
      await page.click('.found-server');
      await expectText(page, '.found-server-pick', '✓ Selected');
      await shot(page, 'wizard-1-client-found-1400x900');

      // An empty or wrong key is the server's to refuse; the terminal stays as it was.
      const refused = [['no key', ''], ['a wrong key', pairingKey.slice(1)]];
      for (const [name, key] of refused) {
        await typeKey(page, key);
        await recordToasts(page);
        await page.click('#obConnectBtn');
        await page.waitForFunction(() => window.__toasts.length > 0);
        assert.deepEqual(await recordedToasts(page), ['Connection failed: Pairing key refused by the server'], name);
        await expectText(page, '#obConnectBtn', 'Connect & Continue →');
        assert.equal(await page.isDisabled('#obConnectBtn'), false, name);
        assert.equal(await heading(page), 'Setup Type', name);
        assert.equal(await page.locator('.success-screen').count(), 0, name);
        const config = await invoke(client, 'connection_get_config');
        assert.deepEqual([config.mode, config.serverUrl, config.paired], ['standalone', null, false], name);
        assert.equal(await invoke(client, 'onboarding_is_completed'), false, name);
      }

      await typeKey(page, pairingKey);
      await page.click('#obConnectBtn');
      await page.waitForSelector('.success-screen h1');
      assert.equal(await page.textContent('.success-screen h1'), 'Connected Successfully!');
      assert.equal(await page.textContent('.success-server'), hostileName);
      assert.equal(await page.locator('#onboardingOverlay img').count(), 0);
      assert.equal(await page.evaluate(() => window.__hacked), undefined);
      await shot(page, 'wizard-success-client-1400x900');

      const config = await invoke(client, 'connection_get_config');
      assert.deepEqual([config.mode, config.serverUrl, config.lastConnectedServer, config.paired],
        ['client', serverUrl, serverUrl, true]);
      assert.equal(await invoke(client, 'onboarding_is_completed'), true);
      // A client works with the server's users and settings: the wizard made none of its own.
      assert.deepEqual(await invoke(server, 'pins_get_all'), []);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('a scan error is shown as text inside the panel', async () => {
    const offline = await startHost({ lanAddress: '127.0.0.1' });
    const { browser, page } = await openWizard(offline);
    try {
      await page.click('.setup-type-card[data-mode="client"]');
      await page.click('#obScanBtn');
      await page.waitForSelector('.scan-empty');
      assert.equal(await page.textContent('.scan-empty strong'), 'No Servers Found');
      await page.click('#obManualBtn');
      await page.fill('#obServerUrl', 'http://127.0.0.1:1');
      await page.click('#obTestBtn');
      await page.waitForFunction(() => window.__toasts.length >= 2);
      assert.deepEqual(await recordedToasts(page), ['Testing connection...',
        'Cannot connect: Server not responding at http://127.0.0.1:1. Check if server is running and reachable.']);
      assert.equal(await page.isDisabled('#obConnectBtn'), true);
    } finally {
      await browser.close();
      await offline.stop();
    }
  });
});

describe('a reset on a terminal with PIN users', () => {
  let host;
  before(async () => {
    host = await startHost();
    await invoke(host, 'pin_create_admin', { name: 'Owner', pin: '2468' });
    await invoke(host, 'pins_create', { name: 'Cashier', pin: '1357', permissions: ['items'], createdBy: 1 });
    await invoke(host, 'onboarding_reset');
  });
  after(async () => { await host.stop(); });

  test('shows the lock screen first; a cashier gets the program, an administrator the wizard without its PIN step', async () => {
    const opened = await openPage(host, { path: '/test-host/invoke.js' });
    const { browser, page } = opened;
    try {
      await page.setViewportSize({ width: 1400, height: 900 });
      await page.goto(host.url + '/index.html');
      await lockScreenShown(page);
      assert.equal(await page.evaluate(() => document.getElementById('onboardingOverlay')), null);

      await unlock(page, '1357');
      assert.equal(await page.evaluate(() => document.getElementById('onboardingOverlay')), null);
      assert.equal(await page.evaluate(() => app.currentPage), 'items');

      await page.evaluate(() => app.lock());
      await unlock(page, '2468');
      await page.waitForSelector('#onboardingOverlay.active');
      assert.deepEqual(await page.$$eval('.progress-label', (labels) => labels.map((label) => label.textContent)),
        ['Setup Type', 'Business', 'Language', 'Categories']);
      await page.click('#obStandaloneBtn');
      await page.fill('#obBusinessName', 'Corner Shop');
      await continueTo(page, 'Choose Language');
      await continueTo(page, 'Product Categories');
      assert.equal(await page.textContent('#obFinishBtn'), 'Complete Setup');
      await page.click('#obFinishBtn');
      await page.waitForSelector('.success-screen');
      assert.equal((await invoke(host, 'pins_get_all')).length, 2);
      assert.equal(await invoke(host, 'onboarding_is_completed'), true);
    } finally {
      await browser.close();
    }
  });
});

describe('importing an existing backup', () => {
  let dir;
  let shop;
  let fresh;
  let archive;
  before(async () => {
    dir = await mkdtemp(join(tmpdir(), 'tillora-import-'));
    archive = join(dir, 'import.zip');
    shop = await startHost({ env: { TILLORA_TEST_DIALOG_PATH: join(dir, 'shop.zip') } });
    fresh = await startHost({ env: { TILLORA_TEST_DIALOG_PATH: archive } });
    await invoke(shop, 'onboarding_complete');
    await invoke(shop, 'settings_update', { settings: { business_name: 'Corner Shop' } });
    await invoke(shop, 'backup_export');
  });
  after(async () => {
    await shop?.stop();
    await fresh?.stop();
    await rm(dir, { recursive: true, force: true });
  });

  test('a refused archive leaves the business step as it was, with the backend text after the prefix', async () => {
    await writeFile(archive, 'not an archive');
    const { browser, page, errors } = await openWizard(fresh);
    try {
      await page.click('#obStandaloneBtn');
      await page.waitForSelector('#obBusinessName');
      await page.fill('#obBusinessName', 'Typed Name');
      await page.click('[data-ob-nav="import-backup"]');
      await page.waitForFunction(() => window.__toasts.length >= 1);
      assert.deepEqual(await recordedToasts(page), ['Error: Not a zip archive']);
      assert.equal(await heading(page), 'Setup Your Business');
      assert.equal(await page.inputValue('#obBusinessName'), 'Typed Name');
      assert.equal(await invoke(fresh, 'onboarding_is_completed'), false);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test("loads the other shop's archive and reloads the pages into it", async () => {
    await copyFile(join(dir, 'shop.zip'), archive);
    const { browser, page, errors } = await openWizard(fresh);
    try {
      assert.deepEqual(await importFromWizard(page), ['Backup imported! Restarting...']);
      assert.equal(await page.isVisible('#onboardingOverlay.active'), false);
      assert.equal((await invoke(fresh, 'settings_get')).business_name, 'Corner Shop');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});
