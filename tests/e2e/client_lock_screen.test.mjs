// The lock screen of a client terminal whose LAN server refuses its pairing key, on the real
// backend of both terminals: a terminal that joined without a key, and one whose server's key
// changed later, are told so at the first PIN and offered the connection options over the lock
// screen, where the server's key is entered (a wrong one is refused and stored nowhere) or the
// terminal goes back to standalone.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { startClient, startLanServer } from './support/paired_terminals.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { expectSettled, expectText } from './support/settled.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;
const NOT_PAIRED = "The server refused this terminal's pairing key. Enter the server's key under Connection Options.";
const SERVER_PIN = '2580';

const optionsButtonShown = (page) => page.evaluate(() => document.getElementById('lockConnectionBtn').hidden === false);

// Types TEXT over whatever the field holds, as a person selects it all and types anew.
async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text, { delay: 5 });
}

// A terminal that joined the server as a client: its wizard is done, its own data are empty.
async function joinedClient(pairingKey) {
  const client = pairingKey ? await startClient(lan.url, pairingKey) : await startHost();
  if (!pairingKey) await invoke(client, 'connection_set_mode', { mode: 'client', serverUrl: lan.url });
  await invoke(client, 'onboarding_complete');
  return client;
}

async function enterPin(page, pin) {
  await typeInto(page, '#pinInput', pin);
  await page.keyboard.press('Enter');
}

// The lock screen of TERMINAL after its first PIN, which the server refused for want of the key.
async function refusedAtTheLockScreen(terminal) {
  const opened = await openPage(terminal);
  const { page } = opened;
  await lockScreenShown(page);
  assert.equal(await optionsButtonShown(page), false);
  await enterPin(page, SERVER_PIN);
  await expectText(page, '#pinError', NOT_PAIRED);
  assert.equal(await optionsButtonShown(page), true);
  assert.equal(await page.textContent('#lockConnectionBtn'), '🔑 Connection Options');
  assert.equal(await page.evaluate(() => app.isUnlocked), false);
  return opened;
}

async function openOptions(page) {
  await page.click('#lockConnectionBtn');
  await page.waitForSelector('#connectionOverlay #connectionPairingKey');
  await expectSettled(page, () => document.activeElement?.id ?? null, null, 'connectionPairingKey');
  await recordToasts(page);
}

let lan;

describe('a client terminal whose server refuses its key', () => {
  before(async () => {
    lan = await startLanServer();
    await invoke(lan.server, 'pins_create', { name: 'Sara', pin: SERVER_PIN, permissions: ['items'], createdBy: null });
  });
  after(async () => { await lan.server.stop(); });

  const cases = [
    {
      name: 'joined without a key',
      start: () => joinedClient(null),
    },
    {
      name: "whose server's key changed later",
      async start() {
        const client = await joinedClient(lan.pairingKey);
        await invoke(lan.server, 'server_stop');
        const changed = 'b'.repeat(64);
        await writeFile(join(lan.server.dataDir, 'data', 'lan_pairing_key'), changed + '\n');
        await invoke(lan.server, 'server_start');
        lan.pairingKey = await invoke(lan.server, 'server_get_pairing_key');
        assert.equal(lan.pairingKey, changed);
        return client;
      },
    },
  ];

  for (const { name, start } of cases) {
    test(`takes the server's key from the lock screen and then unlocks: ${name}`, async () => {
      const client = await start();
      const before = await invoke(client, 'connection_get_config');
      const { browser, page } = await refusedAtTheLockScreen(client);
      try {
        if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-lock-not-paired.png` });
        await openOptions(page);
        if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-lock-connection-options.png` });

        await page.click('#connectionOverlay [data-action="savePairingKey"]');
        assert.deepEqual(await recordedToasts(page), ['Enter the pairing key shown on the server computer']);

        await typeInto(page, '#connectionPairingKey', lan.pairingKey.slice(1));
        await page.click('#connectionOverlay [data-action="savePairingKey"]');
        await page.waitForFunction(() => window.__toasts.length > 1);
        assert.deepEqual((await recordedToasts(page)).slice(1), ['Pairing key refused by the server']);
        await page.waitForFunction(() => !document.querySelector('#connectionOverlay [data-action="savePairingKey"]').disabled);
        assert.deepEqual(await invoke(client, 'connection_get_config'), before);

        const reloaded = page.waitForEvent('load');
        await typeInto(page, '#connectionPairingKey', lan.pairingKey);
        await page.keyboard.press('Enter');
        await reloaded;
        const config = await invoke(client, 'connection_get_config');
        assert.deepEqual([config.mode, config.serverUrl, config.paired], ['client', lan.url, true]);

        await lockScreenShown(page);
        assert.equal(await optionsButtonShown(page), false);
        await enterPin(page, SERVER_PIN);
        await page.waitForFunction(() => app.isUnlocked === true);
        assert.equal(await page.evaluate(() => app.getCurrentUser().name), 'Sara');
        assert.equal(await page.evaluate(() => document.getElementById('connectionOverlay')), null);
      } finally {
        await browser.close();
        await client.stop();
      }
    });
  }

  test('goes back to the lock screen, or leaves client mode for standalone', async () => {
    const client = await joinedClient(null);
    const { browser, page } = await refusedAtTheLockScreen(client);
    try {
      await openOptions(page);
      await page.click('#connectionOverlay [data-action="closeConnectionOptions"]');
      await page.waitForFunction(() => document.getElementById('connectionOverlay') === null);
      await expectSettled(page, () => document.activeElement?.id ?? null, null, 'pinInput');
      assert.equal(await page.evaluate(() => app.isUnlocked), false);

      await openOptions(page);
      await page.click('#connectionOverlay [data-action="confirmDisconnect"]');
      await page.waitForSelector('#connectionOverlay [data-action="executeDisconnect"]');
      await page.click('#connectionOverlay [data-action="showDisconnectOptions"]');
      await page.waitForSelector('#connectionOverlay #connectionPairingKey');
      await page.click('#connectionOverlay [data-action="confirmDisconnect"]');
      const reloaded = page.waitForEvent('load');
      await page.click('#connectionOverlay [data-action="executeDisconnect"]');
      await reloaded;
      const config = await invoke(client, 'connection_get_config');
      assert.deepEqual([config.mode, config.serverUrl], ['standalone', null]);
      // The terminal's own data has no PIN users: it opens without a lock.
      await page.waitForFunction(() => app.isUnlocked === true);
      assert.equal(await page.evaluate(() => document.getElementById('lockScreen').style.display), 'none');
    } finally {
      await browser.close();
      await client.stop();
    }
  });
});
