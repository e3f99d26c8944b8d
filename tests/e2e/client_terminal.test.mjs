// A client terminal paired with a LAN server: its products, stock and settings pages show the
// server's data and its changes land in the server's database, each page on the real backend of
// both terminals.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { lastToast, withBusinessPage } from './support/catalogue_pages.mjs';
import { invoke, startHost } from './support/host.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

describe('a client terminal', () => {
  let server;
  let client;
  let product;
  let url;
  let pairingKey;
  before(async () => {
    server = await startHost({ lanAddress: '127.0.0.1' });
    client = await startHost();
    product = await invoke(server, 'items_create', {
      item: { name: 'Server Loaf', category: 'Bread', cost_price: 2, selling_price: 3, unit_type: 'piece', low_stock_threshold: 5 },
    });
    await invoke(server, 'inventory_adjust_stock', { itemId: product.id, quantity: 12, notes: 'Opening' });
    await invoke(server, 'settings_update', { settings: { business_name: 'Server Bakery', currency: 'PKR' } });
    await invoke(server, 'server_start');
    url = `http://127.0.0.1:${(await invoke(server, 'server_status')).port}`;
    pairingKey = await invoke(server, 'server_get_pairing_key');
    await invoke(client, 'connection_set_mode', { mode: 'client', serverUrl: url, pairingKey });
  });
  after(async () => {
    await client.stop();
    await server.stop();
  });

  test("lists the server's products and stores a new one there", async () => {
    await withBusinessPage(client, 'items', '#items-table', async (page) => {
      await page.waitForSelector('#items-table :text("Server Loaf")');
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-items.png` });
    });
    await invoke(client, 'items_create', {
      item: { name: 'Client Bun', category: 'Bread', cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 1 },
    });
    const names = (await invoke(server, 'items_get_all')).map((item) => item.name);
    assert.ok(names.includes('Client Bun'), names.join(', '));
  });

  test("shows the server's stock, and an adjustment made here moves it there", async () => {
    await invoke(client, 'inventory_adjust_stock', { itemId: product.id, quantity: -2, notes: null });
    await withBusinessPage(client, 'production', '#stockTableContainer', async (page) => {
      const row = page.locator(`#stock-overview-table tr[data-item-id="${product.id}"]`);
      await row.waitFor();
      assert.match(await row.textContent(), /\b10\b/);
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-stock.png` });
    });
    const stock = (await invoke(server, 'inventory_get_all')).find((item) => item.id === product.id);
    assert.equal(stock.current_quantity, 10);
  });

  test('its Multi-Computer card names the server it is paired with and takes only that server\'s key', async () => {
    await withBusinessPage(client, 'settings', '#multiComputerCard #lanClientKey', async (page) => {
      assert.equal(await page.textContent('#multiComputerBadge'), 'Paired');
      assert.equal(await page.textContent('#lanClientServer'), url);
      await page.fill('#lanClientKey', pairingKey.slice(0, -1) + (pairingKey.endsWith('0') ? '1' : '0'));
      await page.click('#multiComputerCard [data-lan-action="save-key"]');
      assert.equal(await lastToast(page), 'Pairing key refused by the server');
      await page.evaluate(() => { window.__toasts.length = 0; });
      await page.fill('#lanClientKey', pairingKey);
      await page.click('#multiComputerCard [data-lan-action="save-key"]');
      assert.equal(await lastToast(page), 'Pairing key saved');
    });
    const config = await invoke(client, 'connection_get_config');
    assert.deepEqual([config.mode, config.serverUrl, config.paired], ['client', url, true]);
  });

  test("shows the server's settings and its PIN users, and switches one off there", async () => {
    await withBusinessPage(client, 'settings', '#userPinsList', async (page) => {
      assert.equal(await page.inputValue('#business_name'), 'Server Bakery');
      // Made after the page was unlocked: with PINs on the server the client starts locked.
      await invoke(server, 'pin_create_admin', { name: 'Owner', pin: '2468' });
      await invoke(server, 'pins_create', { name: 'Cashier', pin: '1357', permissions: ['sales'], createdBy: null });
      await page.evaluate(() => app.navigateTo('dashboard'));
      await page.evaluate(() => app.navigateTo('settings'));
      await page.waitForSelector('#userPinsList .user-pin-name');
      const names = await page.$$eval('#userPinsList .user-pin-name', (nodes) => nodes.map((node) => node.textContent));
      assert.deepEqual(names.sort(), ['Cashier', 'Owner']);
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-settings.png`, fullPage: true });
    });
    const cashier = (await invoke(client, 'pins_get_all')).find((pin) => pin.name === 'Cashier');
    await invoke(client, 'pins_deactivate', { id: cashier.id });
    const stored = (await invoke(server, 'pins_get_all')).find((pin) => pin.id === cashier.id);
    assert.equal(stored.active, 0);
  });
});
