// The Multi-Computer card of a till that joins and leaves LAN servers, on the real backend of two
// server terminals and one till, all on loopback: the till leaves its server and works on its
// own data, joins again from its card with the key (the scan finds the server), is refused with
// nothing stored for a key one character off or an address where no server answers, and changes
// to another server only once that server accepts its key. Every opening is at 1200 x 700, where
// a pairing key field must show all 64 characters.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { lastToast, withBusinessPage } from './support/catalogue_pages.mjs';
import { invoke, startHost } from './support/host.mjs';
import { recordToasts } from './support/recorded_toasts.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;
const VIEWPORT = { width: 1200, height: 700 };
const CARD = '#multiComputerCard';
const REFUSED_KEY = 'Pairing key refused by the server';

async function cardShot(page, name) {
  if (SHOTS) await page.locator(CARD).screenshot({ path: `${SHOTS}/${name}.png` });
}

async function startServer(serverName, product) {
  const host = await startHost({ serverName, lanAddress: '127.0.0.1' });
  await invoke(host, 'items_create', {
    item: { name: product, category: 'Shelf', cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 1 },
  });
  await invoke(host, 'server_start');
  const url = `http://127.0.0.1:${(await invoke(host, 'server_status')).port}`;
  return { host, url, key: await invoke(host, 'server_get_pairing_key') };
}

// The same key with its last character changed: the nearest miss there is.
function oneOff(key) {
  return key.slice(0, -1) + (key.endsWith('0') ? '1' : '0');
}

// Runs BODY(page) on the settings page of HOST once READY is in the card; no page error may occur.
function withCard(host, ready, body) {
  return withBusinessPage(host, 'settings', `${CARD} ${ready}`, body, { viewport: VIEWPORT });
}

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text, { delay: 2 });
}

// Every character of a key in view: the field neither scrolls sideways nor hides a line.
async function assertWholeKeyShown(page, selector) {
  const box = await page.$eval(selector, (field) => ({
    length: field.value.length,
    fits: field.scrollWidth <= field.clientWidth && field.scrollHeight <= field.clientHeight,
  }));
  assert.deepEqual(box, { length: 64, fits: true }, selector);
}

// Runs ACTION, which makes the pages start again, and waits until the shell is unlocked anew on
// the settings page.
async function restartsWith(page, action) {
  const loaded = page.waitForEvent('load');
  await action();
  await loaded;
  await page.waitForFunction(() => window.app && app.isUnlocked === true);
  await page.evaluate(() => app._firstSettingsLoad);
  await recordToasts(page);
}

// The products page lists SHOWN and not ABSENT: whose data the till works on.
async function assertItems(page, shown, absent) {
  await page.evaluate(() => app.navigateTo('items'));
  await page.waitForSelector(`#items-table :text("${shown}")`);
  const rows = await page.textContent('#items-table');
  assert.equal(rows.includes(absent), false, rows);
}

// Back on the settings page once READY is in the card: the card's badge.
async function cardBadge(page, ready) {
  await page.evaluate(() => app.navigateTo('settings'));
  await page.waitForSelector(`${CARD} ${ready}`);
  return page.textContent('#multiComputerBadge');
}

describe('joining and leaving a server from the Multi-Computer card', () => {
  let main;
  let office;
  let till;
  let configFile;
  before(async () => {
    [main, office, till] = await Promise.all([
      startServer('Main Till', 'Server Loaf'), startServer('Back Office', 'Office Pen'), startHost({ lanAddress: '127.0.0.1' }),
    ]);
    configFile = join(till.dataDir, 'connection-config.json');
    await invoke(till, 'items_create', {
      item: { name: 'Till Own Item', category: 'Shelf', cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 1 },
    });
    await invoke(till, 'connection_set_mode', { mode: 'client', serverUrl: main.url, pairingKey: main.key });
  });
  after(async () => {
    await Promise.all([till.stop(), main.host.stop(), office.host.stop()]);
  });

  async function tillConfig() {
    const config = await invoke(till, 'connection_get_config');
    return [config.mode, config.serverUrl, config.paired];
  }

  // Joining with KEY (and URL, when given) typed is refused with MESSAGE; the key stays as
  // typed and the settings file is as it was.
  async function assertJoinRefused(page, name, { url, key, message }) {
    const stored = await readFile(configFile, 'utf8');
    if (url) await typeInto(page, '#lanJoinUrl', url);
    await typeInto(page, '#lanJoinKey', key);
    await recordToasts(page);
    await page.click(`${CARD} [data-lan-action="join"]`);
    assert.equal(await lastToast(page), message, name);
    await page.waitForFunction(() => !document.querySelector('[data-lan-action="join"]').disabled);
    assert.equal(await readFile(configFile, 'utf8'), stored, name);
    assert.equal(await page.inputValue('#lanJoinKey'), key, name);
  }

  test("the server's card shows its whole key", async () => {
    await withCard(main.host, '#lanPairingKey', async (page) => {
      await page.waitForFunction(() => document.getElementById('lanPairingKey').value !== '');
      await assertWholeKeyShown(page, '#lanPairingKey');
    });
  });

  test('a client leaves its server after the warning and works on its own data', async () => {
    await withCard(till, '[data-lan-action="leave"]', async (page) => {
      await typeInto(page, '#lanClientKey', main.key);
      await assertWholeKeyShown(page, '#lanClientKey');
      await cardShot(page, 'card-1-before-leaving');
      await page.click(`${CARD} [data-lan-action="leave"]`);
      await page.waitForSelector('#modalOverlay.active #confirmBtn');
      const warning = await page.textContent('#modalBody');
      for (const text of ['with the data it held before it joined the server', 'Its pairing key is removed']) {
        assert.ok(warning.includes(text), warning);
      }
      assert.deepEqual(await tillConfig(), ['client', main.url, true]);

      await restartsWith(page, () => page.click('#confirmBtn'));
      assert.deepEqual(await tillConfig(), ['standalone', null, false]);
      await assertItems(page, 'Till Own Item', 'Server Loaf');
      assert.equal(await cardBadge(page, '[data-lan-action="join"]'), 'Server stopped');
      await cardShot(page, 'card-2-after-leaving');
    });
  });

  test('a standalone till joins again with the found server and its key, and only with that key', async () => {
    await withCard(till, '[data-lan-action="join"]', async (page) => {
      await page.click(`${CARD} [data-lan-action="scan"]`);
      const found = page.locator(`${CARD} .lan-found-server`, { hasText: main.url });
      await found.waitFor();
      assert.ok((await found.textContent()).includes('Main Till'));
      await found.click();
      assert.equal(await page.inputValue('#lanJoinUrl'), main.url);

      const refusals = [
        ['a key one character off', { url: main.url, key: oneOff(main.key), message: REFUSED_KEY }],
        ['the key without its last character', { url: main.url, key: main.key.slice(0, -1), message: REFUSED_KEY }],
        ['an address where no server answers', { url: 'http://127.0.0.1:1', key: main.key,
          message: 'Server not responding at http://127.0.0.1:1. Check if server is running and reachable.' }],
      ];
      for (const [name, refusal] of refusals) await assertJoinRefused(page, name, refusal);

      await typeInto(page, '#lanJoinUrl', main.url);
      await typeInto(page, '#lanJoinKey', main.key);
      await assertWholeKeyShown(page, '#lanJoinKey');
      await restartsWith(page, () => page.click(`${CARD} [data-lan-action="join"]`));
      assert.deepEqual(await tillConfig(), ['client', main.url, true]);
      await assertItems(page, 'Server Loaf', 'Till Own Item');
      assert.equal(await cardBadge(page, '#lanClientServer'), 'Paired');
      await cardShot(page, 'card-3-after-rejoining');
    });
  });

  test('a client changes to another server only once that server accepts its key', async () => {
    await withCard(till, '[data-lan-action="change"]', async (page) => {
      await page.click(`${CARD} [data-lan-action="change"]`);
      await page.waitForSelector('#lanServerChange #lanJoinUrl');
      await typeInto(page, '#lanJoinUrl', office.url);
      // The old server's key is a near miss here: a real key, of the wrong server.
      const refusals = [['the old server\'s key', main.key], ['a key one character off', oneOff(office.key)]];
      for (const [name, key] of refusals) await assertJoinRefused(page, name, { key, message: REFUSED_KEY });
      assert.deepEqual(await tillConfig(), ['client', main.url, true]);

      await typeInto(page, '#lanJoinKey', office.key);
      await restartsWith(page, () => page.click(`${CARD} [data-lan-action="join"]`));
      const config = await invoke(till, 'connection_get_config');
      assert.deepEqual([config.mode, config.serverUrl, config.lastConnectedServer, config.paired],
        ['client', office.url, office.url, true]);
      await assertItems(page, 'Office Pen', 'Server Loaf');
    });
  });
});
