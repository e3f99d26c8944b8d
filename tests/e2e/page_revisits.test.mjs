// A page opened again reads its list again only when the data under it changed: a second visit
// with nothing changed asks for no list, and a change made by another path (a checkout, another
// terminal) is read and shown at the next visit.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBusinessPage } from './support/catalogue_pages.mjs';
import { invoke, startHost } from './support/host.mjs';
import { startClient, startLanServer } from './support/paired_terminals.mjs';
import { countPendingCommands, pageSettled } from './support/pending_commands.mjs';
import { interceptCommands } from './support/sales_history.mjs';
import { today } from './support/sales_page.mjs';

// How many times the page's command NAME was answered.
function sent(page, name) {
  return page.evaluate((command) => window.__answered[command] || 0, name);
}

// Leaves for the cash page, then enters NAME again and waits until its rows are drawn anew.
async function revisit(page, name, readySelector) {
  await page.evaluate(() => app.navigateTo('cash'));
  await page.waitForFunction((selector) => !document.querySelector(selector), readySelector);
  await page.evaluate((pageName) => app.navigateTo(pageName), name);
  await page.waitForSelector(readySelector);
}

function checkout(host, itemId, quantity) {
  return invoke(host, 'orders_create', {
    orderData: { date: today(), items: [{ item_id: itemId, quantity, selling_price: 3 }], payment_method: 'cash' },
  });
}

// [page, its rows, the list command it reads, the text of the product's row]
const pages = [
  ['items', '#items-table tbody tr[data-item-id]', 'items_get_window',
    (page, id) => page.textContent(`#items-table tr[data-item-id="${id}"]`)],
  ['production', '#stock-overview-table tbody tr[data-item-id]', 'items_get_window',
    (page, id) => page.textContent(`#stock-overview-table tr[data-item-id="${id}"]`)],
  ['sales', '#itemsGrid .sale-item-card', 'items_get_window',
    (page, id) => page.textContent(`#itemsGrid .sale-item-card[data-item-id="${id}"]`)],
];

describe('a page opened again', () => {
  let host;
  let loaf;
  before(async () => {
    host = await startHost();
    loaf = await invoke(host, 'items_create', {
      item: { name: 'Rye Loaf', category: 'Bread', cost_price: 2, selling_price: 3, unit_type: 'piece', low_stock_threshold: 1 },
    });
    await invoke(host, 'inventory_adjust_stock', { itemId: loaf.id, quantity: 40, notes: null });
  });
  after(async () => { await host.stop(); });

  for (const [name, rows, command, productRow] of pages) {
    test(`the ${name} page reads no list when nothing changed, and reads it again after a checkout`, async () => {
      const { browser, page, errors } = await openBusinessPage(host, name, rows, { initScripts: [[interceptCommands, {}]] });
      try {
        assert.equal(await sent(page, command), 1);
        await revisit(page, name, rows);
        assert.equal(await sent(page, command), 1, 'a second visit with nothing changed');
        assert.ok((await sent(page, 'data_versions')) >= 2);

        const before = (await invoke(host, 'inventory_get_by_item', { itemId: loaf.id })).current_quantity;
        await checkout(host, loaf.id, 3);
        await revisit(page, name, rows);
        assert.equal(await sent(page, command), 2, 'a visit after the checkout');
        const shown = await productRow(page, loaf.id);
        assert.match(shown, new RegExp(`\\b${before - 3}\\b`));
        assert.doesNotMatch(shown, new RegExp(`\\b${before}\\b`));
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
      }
    });
  }

  test('the sales history reads the range again only after an order of it changed', async () => {
    const rows = '#historyTableContainer .data-table tbody tr[data-order-id], #historyTableContainer .empty-state';
    const { browser, page, errors } = await openBusinessPage(host, 'salesHistory', rows, { initScripts: [[interceptCommands, {}]] });
    try {
      const first = await sent(page, 'orders_get_window');
      await revisit(page, 'salesHistory', rows);
      assert.equal(await sent(page, 'orders_get_window'), first);
      const order = await checkout(host, loaf.id, 1);
      await revisit(page, 'salesHistory', rows);
      assert.equal(await sent(page, 'orders_get_window'), first + 1);
      await page.waitForSelector(`#historyTableContainer tr[data-order-id="${order.id}"]`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('the dashboard reads the products running low again only after the stock changed', async () => {
    const low = {};
    for (const name of ['Tea', 'Milk']) {
      low[name] = await invoke(host, 'items_create', {
        item: { name, category: 'Drinks', cost_price: 1, selling_price: 2, unit_type: 'box', low_stock_threshold: 5 },
      });
    }
    const rows = '#dashboardLowStockCard .low-stock-item';
    const shownNames = (page) => page.$$eval('#dashboardLowStockCard .low-stock-name', (nodes) => nodes.map((node) => node.textContent));
    const { browser, page, errors } = await openBusinessPage(host, 'dashboard', rows,
      { initScripts: [[countPendingCommands], [interceptCommands, {}]] });
    try {
      assert.deepEqual((await shownNames(page)).sort(), ['Milk', 'Tea']);
      // The program opens on the dashboard, so its start-up read may overlap the first visit's:
      // both are counted once every answer is in.
      assert.equal(await pageSettled(page), true);
      const first = await sent(page, 'inventory_get_low_stock_head');
      await revisit(page, 'dashboard', rows);
      assert.equal(await sent(page, 'inventory_get_low_stock_head'), first, 'a second visit with nothing changed');
      await invoke(host, 'inventory_adjust_stock', { itemId: low.Tea.id, quantity: 50, notes: null });
      await revisit(page, 'dashboard', rows);
      assert.equal(await sent(page, 'inventory_get_low_stock_head'), first + 1, 'a visit after the stock changed');
      assert.deepEqual(await shownNames(page), ['Milk']);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe('a page of a client terminal opened again', () => {
  let lan;
  let client;
  let product;
  before(async () => {
    lan = await startLanServer();
    product = await invoke(lan.server, 'items_create', {
      item: { name: 'Server Bun', category: 'Bread', cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 1 },
    });
    client = await startClient(lan.url, lan.pairingKey);
  });
  after(async () => {
    await client.stop();
    await lan.server.stop();
  });

  test('shows a change made at the server terminal, and reads nothing again without one', async () => {
    const rows = '#items-table tbody tr[data-item-id]';
    const { browser, page, errors } = await openBusinessPage(client, 'items', rows, { initScripts: [[interceptCommands, {}]] });
    try {
      await revisit(page, 'items', rows);
      assert.equal(await sent(page, 'items_get_window'), 1);
      await invoke(lan.server, 'items_update', {
        id: product.id,
        item: { name: 'Server Bun Large', category: 'Bread', cost_price: 1, selling_price: 2.5, unit_type: 'piece' },
      });
      await revisit(page, 'items', rows);
      assert.equal(await sent(page, 'items_get_window'), 2);
      assert.match(await page.textContent(`#items-table tr[data-item-id="${product.id}"]`), /Server Bun Large/);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});
