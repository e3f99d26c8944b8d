// The settings page's Multi-Computer card on the real backend: a standalone terminal starts its
// LAN server from the card, which then shows the server's addresses and the pairing key that other
// terminals need; a new client terminal enters that key in the first-run wizard and is refused
// with a wrong one.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBusinessPage } from './support/catalogue_pages.mjs';
import { invoke, openPage, startHost } from './support/host.mjs';
import { recordToasts } from './support/recorded_toasts.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

async function shot(page, name) {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png`, fullPage: true });
}

async function serverInfo(url, key) {
  const answer = await fetch(url + '/api/info', { headers: key ? { Authorization: 'Bearer ' + key } : {} });
  return answer.status;
}

describe('the Multi-Computer card', () => {
  let server;
  let client;
  before(async () => {
    server = await startHost({ lanAddress: '127.0.0.1' });
    client = await startHost();
  });
  after(async () => {
    await client.stop();
    await server.stop();
  });

  test('starts the server and shows its addresses and pairing key', async () => {
    const { browser, page, errors } = await openBusinessPage(server, 'settings', '#multiComputerCard [data-lan-action="start"]');
    try {
      await page.click('#multiComputerCard [data-lan-action="start"]');
      await page.waitForSelector('#lanPairingKey');
      await page.waitForFunction(() => document.getElementById('lanPairingKey').value !== '');
      const status = await invoke(server, 'server_status');
      assert.equal(status.running, true);
      assert.equal((await invoke(server, 'connection_get_config')).mode, 'server');
      const url = `http://127.0.0.1:${status.port}`;
      assert.deepEqual(await page.$$eval('#lanAddresses code', (codes) => codes.map((code) => code.textContent)), [url]);
      assert.equal(await page.textContent('#multiComputerBadge'), 'Server running');
      const key = await page.inputValue('#lanPairingKey');
      assert.equal(key, await invoke(server, 'server_get_pairing_key'));
      assert.equal(await serverInfo(url, key), 200);
      assert.equal(await serverInfo(url), 401);
      await shot(page, 'multi-computer-server-running');

      await page.click('#multiComputerCard [data-lan-action="stop"]');
      await page.waitForSelector('#multiComputerCard [data-lan-action="start"]');
      assert.equal((await invoke(server, 'server_status')).running, false);
      assert.equal((await invoke(server, 'connection_get_config')).mode, 'standalone');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test("a new client terminal joins with the server's pairing key from the wizard", async () => {
    await invoke(server, 'server_start');
    const url = `http://127.0.0.1:${(await invoke(server, 'server_status')).port}`;
    const key = await invoke(server, 'server_get_pairing_key');
    const { browser, page } = await openPage(client, { path: '/index.html' });
    try {
      await page.setViewportSize({ width: 1400, height: 900 });
      await page.waitForSelector('#onboardingOverlay.active');
      await recordToasts(page);
      await page.click('.setup-type-card[data-mode="client"]');
      await page.click('#obManualBtn');
      await page.fill('#obServerUrl', url);
      await page.click('#obTestBtn');
      await page.waitForSelector('#obPairingKey');
      await page.fill('#obPairingKey', key.slice(1));
      await page.click('#obConnectBtn');
      await page.waitForFunction(() => window.__toasts.some((toast) => toast.includes('Pairing key refused by the server')));
      assert.equal((await invoke(client, 'connection_get_config')).mode, 'standalone');

      await page.fill('#obPairingKey', key);
      await shot(page, 'multi-computer-client-entering-key');
      await page.click('#obConnectBtn');
      await page.waitForSelector('.success-screen h1');
      const config = await invoke(client, 'connection_get_config');
      assert.deepEqual([config.mode, config.serverUrl, config.paired], ['client', url, true]);
      assert.equal(JSON.stringify(config).includes(key), false);
    } finally {
      await browser.close();
      await invoke(server, 'server_stop');
    }
  });
});
