// The settings page on the real backend: a card whose command fails says it is not available
// while the rest of the page works, and settings that cannot be read show why; stored texts shown
// as text, a currency the list lacks kept, a new business name shown at once, one tax for a double
// Save, one action per press after the page is drawn again, the logo size limits at their edges,
// and the PIN and user cards: a new user with two permissions sees exactly those pages, "Change
// PIN" changes only the signed-in user's code, and Enter in a dialog's field confirms it once.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, runSql, startHost } from './support/host.mjs';
import { unlock } from './support/lock_screen.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { interceptCommands } from './support/sales_history.mjs';
import { expectSettled, expectText, expectValue } from './support/settled.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;
const HOSTILE = '<img src=x onerror="window.__hacked = 1">';

// Opens the program on a set-up terminal, unlocks it with `pin` when given, enters the settings
// page and waits for its cards. The first call of each command in `hold` waits for
// window.__release(NAME); window.__answered counts the answers per command.
async function openSettings(host, { pin, viewport = { width: 1400, height: 900 }, hold = [] } = {}) {
  await invoke(host, 'onboarding_complete');
  const opened = await openPage(host, { path: '/test-host/invoke.js' });
  const { page } = opened;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await opened.context.addInitScript(interceptCommands, { hold });
  await page.setViewportSize(viewport);
  await page.goto(host.url + '/index.html');
  if (pin) await unlock(page, pin);
  await page.waitForFunction(() => app.isUnlocked === true);
  await page.evaluate(() => app.navigateTo('settings'));
  await page.waitForSelector('#settingsForm');
  await recordToasts(page);
  return { ...opened, errors };
}

// Clicks OPENER and waits until the dialog has moved the focus into its first field, so that
// this late move cannot take the focus from a field the test is typing into.
async function openDialog(page, opener, firstField) {
  await page.click(opener);
  await page.waitForFunction((id) => document.activeElement && document.activeElement.id === id, firstField.slice(1));
}

const toastCount = (page, count) => page.waitForFunction((n) => window.__toasts.length >= n, count);
const dialogClosed = (page) => page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));

describe('general, appearance and receipt cards', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  test('opens with every card working, the Drive card saying it is not connected', async () => {
    const { browser, page, errors } = await openSettings(host);
    try {
      assert.equal(await page.textContent('#gdriveCard .card-header .badge'), 'Not Connected');
      assert.equal(await page.textContent('#pinSecurityCard .card-header .badge'), 'Disabled');
      assert.ok(await page.isVisible('[data-settings-action="setup-pin"]'));
      assert.ok(await page.isVisible('#userManagementCard .settings-warning-box'));
      // The backup copies and the multi-computer card fill in after the form: each spinner goes.
      await expectSettled(page, () => document.querySelectorAll('#pageContent .spinner, #toastContainer .toast.error').length, null, 0);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('saving a new business name shows it in the About card and the sidebar at once', async () => {
    await invoke(host, 'settings_update', { settings: { business_name: 'Old Bakery' } });
    const { browser, page, errors } = await openSettings(host);
    try {
      assert.equal(await page.textContent('#aboutBusinessName'), 'Old Bakery Manager');
      await page.fill('#business_name', 'Corner Bakery');
      await page.click('#saveSettingsBtn');
      await toastCount(page, 1);
      await page.waitForFunction(() => !document.getElementById('saveSettingsBtn').disabled);
      assert.equal(await page.textContent('#aboutBusinessName'), 'Corner Bakery Manager');
      assert.equal(await page.textContent('.sidebar .logo-text'), 'Corner Bakery');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('stored texts are shown as text, and a currency the list lacks stays selected when saving', async () => {
    await invoke(host, 'settings_update', { settings: { business_name: HOSTILE, currency: 'BDT' } });
    await invoke(host, 'settings_update_receipt', { header: HOSTILE, footer: '', footerDescription: '</textarea><b>x</b>' });
    const { browser, page, errors } = await openSettings(host);
    try {
      assert.equal(await page.inputValue('#business_name'), HOSTILE);
      assert.equal(await page.inputValue('#receipt_header'), HOSTILE);
      assert.equal(await page.inputValue('#receipt_footer'), 'Thank you for your purchase!');
      assert.equal(await page.inputValue('#receipt_footer_description'), '</textarea><b>x</b>');
      assert.equal(await page.textContent('#aboutBusinessName'), `${HOSTILE} Manager`);
      assert.equal(await page.locator('#pageContent img, #pageContent b').count(), 0);
      assert.equal(await page.inputValue('#currencySelect'), 'BDT');

      await page.click('#saveSettingsBtn');
      await toastCount(page, 1);
      assert.deepEqual(await recordedToasts(page), ['Settings saved successfully!']);
      const settings = await invoke(host, 'settings_get');
      assert.equal(settings.currency, 'BDT');
      assert.equal(settings.business_name, HOSTILE);
      assert.equal(await page.evaluate(() => window.__hacked), undefined);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('a double press of Save stores the new tax once, and a second save adds none', async () => {
    const { browser, page, errors } = await openSettings(host);
    try {
      await page.check('#taxEnabledCheckbox');
      await page.click('[data-settings-action="add-tax"]');
      await page.fill('.tax-row .tax-name', ' GST ');
      await page.fill('.tax-row .tax-rate', '17');
      await page.dblclick('#saveSettingsBtn');
      await toastCount(page, 1);
      await page.waitForFunction(() => !document.getElementById('saveSettingsBtn').disabled);
      await page.click('#saveSettingsBtn');
      await toastCount(page, 2);
      const taxes = await invoke(host, 'taxes_get_all');
      assert.deepEqual(taxes.map((tax) => [tax.name, tax.rate, tax.enabled]), [['GST', 17, 1]]);
      assert.equal(await page.getAttribute('.tax-row', 'data-tax-id'), String(taxes[0].id));
      assert.equal((await invoke(host, 'settings_get')).tax_enabled, 1);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('after the page is drawn again, one press of a card\'s button acts once', async () => {
    const { browser, page, errors } = await openSettings(host);
    try {
      await page.evaluate(() => app.navigateTo('sales'));
      await page.waitForFunction(() => !document.getElementById('settingsForm'));
      await page.evaluate(() => app.navigateTo('settings'));
      await page.waitForSelector('#settingsForm');
      await page.evaluate(() => SettingsPage.redraw());
      await page.waitForSelector('#settingsForm');
      await page.check('#taxEnabledCheckbox');
      const before = await page.locator('.tax-row').count();
      await page.click('[data-settings-action="add-tax"]');
      await page.waitForFunction((n) => document.querySelectorAll('.tax-row').length > n, before);
      assert.equal(await page.locator('.tax-row').count(), before + 1);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  const png = (bytes) => {
    const buffer = Buffer.alloc(bytes);
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(buffer);
    return buffer;
  };
  const logoCases = [
    ['company logo of exactly 2 MB', '#logoFileInput', 2 * 1024 * 1024, 'Logo uploaded successfully!'],
    ['company logo one byte over 2 MB', '#logoFileInput', 2 * 1024 * 1024 + 1, 'Image size must be less than 2MB'],
    ['receipt logo of exactly 500 KB', '#receiptLogoInput', 500 * 1024, 'Receipt logo uploaded successfully!'],
    ['receipt logo one byte over 500 KB', '#receiptLogoInput', 500 * 1024 + 1, 'Image must be under 500KB for optimal printing'],
  ];
  for (const [name, input, bytes, message] of logoCases) {
    test(`a ${name} gives "${message}"`, async () => {
      await invoke(host, 'settings_update_logo', { logoDataUrl: null });
      await invoke(host, 'settings_remove_receipt_logo');
      const { browser, page, errors } = await openSettings(host);
      try {
        await page.setInputFiles(input, { name: 'logo.png', mimeType: 'image/png', buffer: png(bytes) });
        await toastCount(page, 1);
        assert.deepEqual(await recordedToasts(page), [message]);
        const stored = input === '#logoFileInput'
          ? await invoke(host, 'settings_get_logo') : await invoke(host, 'settings_get_receipt_logo');
        assert.equal(stored !== null, message.includes('uploaded'));
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
      }
    });
  }

  test('a GIF is refused as receipt logo before anything is sent', async () => {
    const { browser, page } = await openSettings(host);
    try {
      await page.setInputFiles('#receiptLogoInput', { name: 'a.gif', mimeType: 'image/gif', buffer: Buffer.from('GIF89a') });
      await toastCount(page, 1);
      assert.deepEqual(await recordedToasts(page), ['Please select a PNG or JPEG image']);
      assert.equal(await page.inputValue('#receiptLogoInput'), '');
    } finally {
      await browser.close();
    }
  });

  for (const viewport of [{ width: 1400, height: 900 }, { width: 1200, height: 700 }]) {
    test(`draws every card at ${viewport.width} x ${viewport.height}`, async () => {
      const { browser, page } = await openSettings(host, { viewport });
      try {
        const titles = await page.$$eval('#pageContent .card-title', (nodes) => nodes.map((node) => node.textContent));
        assert.deepEqual(titles, ['⚙️ General Settings', '🎨 Appearance', '🌐 Language', '🔐 PIN Security',
          '👥 User Management', '🧾 Receipt Settings', '☁️ Google Drive Backup', '💾 Backup & Restore',
          '🖥️ Multi-Computer Setup', 'ℹ️ About']);
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
        assert.equal(overflow, false);
        if (SHOTS) {
          await page.screenshot({ path: join(SHOTS, `settings-${viewport.width}x${viewport.height}.png`) });
          await page.screenshot({ path: join(SHOTS, `settings-full-${viewport.width}x${viewport.height}.png`), fullPage: true });
          const content = page.locator('#pageContent');
          await content.screenshot({ path: join(SHOTS, `settings-cards-${viewport.width}x${viewport.height}.png`) });
        }
      } finally {
        await browser.close();
      }
    });
  }
});

describe('PIN and user cards', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  test('sets up the administrator PIN from the card; its fields take digits only', async () => {
    const { browser, page, errors } = await openSettings(host);
    try {
      assert.ok(await page.isVisible('.settings-warning-box'));
      await openDialog(page, '[data-settings-action="setup-pin"]', '#adminName');
      await page.fill('#adminName', '');
      await page.type('#newPin', '24x68');
      await expectValue(page, '#newPin', '2468');
      await page.fill('#confirmPin', '2469');
      await page.click('#setPinBtn');
      await expectText(page, '#setPinError', 'PINs do not match');
      await page.fill('#confirmPin', '2468');
      await page.click('#setPinBtn');
      await dialogClosed(page);
      await page.waitForSelector('[data-settings-action="add-user"]');
      assert.deepEqual((await invoke(host, 'pins_get_all')).map((pin) => [pin.name, pin.is_admin]), [['Admin', 1]]);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('a user added with two permissions sees exactly those pages after locking and unlocking', async () => {
    const { browser, page, errors } = await openSettings(host, { pin: '2468' });
    try {
      await openDialog(page, '[data-settings-action="add-user"]', '#newUserName');
      assert.deepEqual(await page.$$eval('.permission-checkbox', (boxes) => boxes
        .filter((box) => !box.querySelector('input').checked).map((box) => box.textContent)), ['Settings']);
      await page.fill('#newUserName', `  ${HOSTILE}Sara `);
      await page.fill('#newUserPin', '2580');
      await page.fill('#confirmUserPin', '2580');
      for (const box of await page.$$('.permission-checkbox input')) {
        const value = await box.getAttribute('value');
        if ((await box.isChecked()) !== ['items', 'production'].includes(value)) await box.click();
      }
      await page.dblclick('#addUserBtn');
      await dialogClosed(page);
      await page.waitForSelector('.user-pin-item:nth-child(2)');
      assert.equal(await page.textContent('.user-pin-item:nth-child(2) .user-pin-name'), `${HOSTILE}Sara`);
      const pins = await invoke(host, 'pins_get_all');
      assert.equal(pins.length, 2);
      assert.deepEqual((await invoke(host, 'pins_get_by_id', { id: pins[1].id })).permissions.sort(), ['items', 'production']);

      await page.click('[data-settings-action="lock-now"]');
      await unlock(page, '2580');
      const shown = await page.$$eval('.nav-item[data-page]', (items) => items
        .filter((item) => getComputedStyle(item).display !== 'none').map((item) => item.dataset.page));
      assert.deepEqual(shown, ['items', 'production']);
      assert.equal(await page.evaluate(() => app.currentPage), 'items');
      assert.equal(await page.evaluate(() => window.__hacked), undefined);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('"Change PIN" changes the signed-in user\'s code only, never that of the user whose PIN was typed', async () => {
    const { browser, page, errors } = await openSettings(host, { pin: '2468' });
    try {
      await openDialog(page, '[data-settings-action="change-pin"]', '#currentPin');
      await page.fill('#currentPin', '2580');
      await page.type('#newPinChange', '99a99');
      await expectValue(page, '#newPinChange', '9999');
      await page.fill('#confirmPinChange', '9999');
      await page.click('#changePinBtn');
      await page.waitForFunction(() => document.getElementById('changePinError').textContent !== '');
      assert.equal(await page.textContent('#changePinError'), 'Current PIN is incorrect');
      assert.equal((await invoke(host, 'pin_verify', { pin: '2580' })).success, true);

      await page.fill('#currentPin', '2468');
      await page.click('#changePinBtn');
      await dialogClosed(page);
      assert.equal((await invoke(host, 'pin_verify', { pin: '9999' })).user.name, 'Admin');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});

// The page is open when a table is dropped behind the program's back, so that its next drawing
// meets a real failing read.
describe('reads that fail', () => {
  async function reopenWithout(table, body) {
    const host = await startHost();
    try {
      const { browser, page, errors } = await openSettings(host);
      try {
        runSql(host, `DROP TABLE ${table};`);
        await page.evaluate(() => app.navigateTo('settings'));
        await body(page);
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
      }
    } finally {
      await host.stop();
    }
  }

  test('without the PIN users the PIN and user cards say they are not available, and the settings still save', async () => {
    await reopenWithout('pins', async (page) => {
      await page.waitForFunction(() => document.querySelector('#pinSecurityCard .card-header .badge')?.textContent === 'Not available');
      assert.equal(await page.textContent('#userManagementCard .card-header .badge'), 'Not available');
      assert.equal(await page.locator('#pinSecurityCard button, #userManagementCard button').count(), 0);
      await page.click('#saveSettingsBtn');
      await toastCount(page, 1);
      assert.deepEqual(await recordedToasts(page), ['Settings saved successfully!']);
    });
  });

  test('settings that cannot be read show the error with its text in place of the page, and no spinner is left', async () => {
    await reopenWithout('settings', async (page) => {
      await page.waitForSelector('#settingsLoadError');
      assert.match(await page.textContent('#settingsLoadError'), /^⚠️Error loading settings: .*no such table: settings/);
      // The Multi-Computer card drawn beside the error reads its own state, then drops its spinner.
      await expectSettled(page, () => document.querySelectorAll('#pageContent .spinner').length, null, 0);
      assert.deepEqual(await recordedToasts(page), [await page.textContent('#settingsLoadError .empty-state-text')]);
    });
  });
});

// Each dialog in turn, on what the ones before it made: the fields are filled, Enter is pressed
// twice in the last one while the command is held, and the dialog is confirmed exactly once.
describe('Enter in a PIN or user dialog', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  const secondUser = '.user-pin-item:nth-child(2)';
  const verified = async (pin) => (await invoke(host, 'pin_verify', { pin })).user.name;
  const cases = [
    { dialog: 'set up PIN', opener: '[data-settings-action="setup-pin"]', first: '#adminName',
      fields: [['#newPin', '2468'], ['#confirmPin', '2468']], command: 'pin_create_admin',
      stored: async () => assert.equal(await verified('2468'), 'Admin') },
    { dialog: 'add user', pin: '2468', opener: '[data-settings-action="add-user"]', first: '#newUserName',
      fields: [['#newUserName', 'Sara'], ['#newUserPin', '2580'], ['#confirmUserPin', '2580']], command: 'pins_create',
      stored: async () => assert.equal(await verified('2580'), 'Sara') },
    { dialog: 'edit user', pin: '2468', opener: `${secondUser} [data-settings-action="edit-user"]`, first: '#editUserName',
      fields: [['#editUserName', 'Sara Khan']], command: 'pins_update',
      stored: async () => assert.equal(await verified('2580'), 'Sara Khan') },
    { dialog: 'change a user\'s PIN', pin: '2468', opener: `${secondUser} [data-settings-action="user-code"]`, first: '#newPinCode',
      fields: [['#newPinCode', '3690'], ['#confirmNewPinCode', '3690']], command: 'pins_change_pin',
      stored: async () => assert.equal(await verified('3690'), 'Sara Khan') },
    { dialog: 'change PIN', pin: '2468', opener: '[data-settings-action="change-pin"]', first: '#currentPin',
      fields: [['#currentPin', '2468'], ['#newPinChange', '1357'], ['#confirmPinChange', '1357']], command: 'pin_change',
      stored: async () => assert.equal(await verified('1357'), 'Admin') },
  ];
  for (const { dialog, pin, opener, command, first, fields, stored } of cases) {
    test(`Enter in the "${dialog}" dialog confirms it, and a second Enter sends nothing more`, async () => {
      const { browser, page, errors } = await openSettings(host, { pin, hold: [command] });
      try {
        await openDialog(page, opener, first);
        for (const [field, value] of fields) await page.fill(field, value);
        const last = fields[fields.length - 1][0];
        await page.press(last, 'Enter');
        await page.waitForFunction(() => document.querySelector('#modalBody .btn-primary').disabled);
        await page.press(last, 'Enter');
        await page.evaluate((name) => window.__release(name), command);
        await dialogClosed(page);
        assert.equal(await page.evaluate((name) => window.__answered[name], command), 1);
        await stored();
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
      }
    });
  }
});
