// The stock page with 2,000 products draws its table from windows of the active products that the
// backend reads, filters and sorts, and its figures from the backend: a scroll to the middle
// reads the rows there, a stock card and a sort ask the backend, and adding stock to a product in
// the middle keeps the page where the user was.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, runSql, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { centreControl, scrollToRow } from './support/list_windows.mjs';

const PRODUCTS = 2000;
const rowSelector = '#stock-overview-table tbody tr[data-item-id]';

// Every tenth product is inactive; the stock runs from 0 to 39 against a threshold of 5.
function seedProducts(host) {
  runSql(host, `
    INSERT INTO categories (name) SELECT 'Shelf ' || value FROM generate_series(1, 5);
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold)
      SELECT printf('Good %04d', (value * 7919) % 2003), 'Shelf ' || (value % 5 + 1), value % 30 + 0.25,
             value % 50 + 1, 'piece', CASE value % 10 WHEN 0 THEN 'inactive' ELSE 'active' END, 5
      FROM generate_series(1, ${PRODUCTS});
    INSERT INTO stock (item_id, current_quantity) SELECT id, id % 40 FROM items;`);
}

let host;
before(async () => {
  host = await startHost();
  seedProducts(host);
});
after(async () => { await host.stop(); });

function window(args) {
  return invoke(host, 'items_get_window', {
    search: '', category: '', status: 'active', sort: '', direction: 'asc', offset: 0, limit: 1, ...args,
  });
}

const shownIds = (page) => page.$$eval(rowSelector, (rows) => rows.map((row) => Number(row.dataset.itemId)));

describe('the stock page with 2,000 products', () => {
  test('shows the backend\'s figures and draws a scroll to the middle from its window there', async () => {
    await withBusinessPage(host, 'production', rowSelector, async (page) => {
      const figures = await invoke(host, 'inventory_get_figures');
      assert.equal(figures.items, 1800);
      assert.equal(await page.textContent('#itemCountBadge'), '1,800 Items');
      assert.equal(await page.textContent('[data-stock-filter="low"] .stat-value'), String(figures.low));
      assert.ok(await page.locator(rowSelector).count() < 300);
      const expected = (await window({ offset: 900, limit: 15 })).items.map((item) => item.id);
      await scrollToRow(page, 'stock-overview-table', 900, expected[0]);
      const shown = await shownIds(page);
      const at = shown.indexOf(expected[0]);
      assert.deepEqual(shown.slice(at, at + expected.length), expected);
    });
  });

  test('a stock card and a sort by stock value ask the backend', async () => {
    await withBusinessPage(host, 'production', rowSelector, async (page) => {
      await page.click('[data-stock-filter="out"]');
      await page.waitForSelector('.stock-stat-card.danger[data-stock-filter="out"]');
      const out = await window({ stock_level: 'out', limit: 100 });
      assert.equal(await page.textContent('#itemCountBadge'), `${out.total} Items`);
      assert.deepEqual(await shownIds(page), out.items.map((item) => item.id));
      await page.click('[data-stock-filter="all"]');
      await page.waitForFunction(() => document.getElementById('itemCountBadge').textContent === '1,800 Items');
      const header = '#stock-overview-table th[data-sort-key="_stockValue"]';
      await page.click(header);
      await page.click(header);
      const top = await window({ sort: 'stock_value', direction: 'desc' });
      await page.waitForFunction((id) => document.querySelector('#stock-overview-table tbody tr[data-item-id]')?.dataset.itemId === String(id), top.items[0].id);
    });
  });

  test('adding stock to a product in the middle keeps the page where the user was', async () => {
    await withBusinessPage(host, 'production', rowSelector, async (page) => {
      const item = (await window({ offset: 1100 })).items[0];
      await scrollToRow(page, 'stock-overview-table', 1100, item.id);
      const add = `#stock-overview-table tr[data-item-id="${item.id}"] [data-stock-action="add-stock"]`;
      const before = await centreControl(page, add);
      assert.ok(before > 10_000, `the page scrolled ${before} px`);
      await page.click(add);
      await page.focus('#stockFormQuantity');
      await page.keyboard.type('4', { delay: 20 });
      await page.click('#stockSubmitBtn');
      const wanted = `${item.stock + 4} piece`;
      await page.waitForFunction(([row, text]) =>
        document.querySelector(`#stock-overview-table tr[data-item-id="${row}"] .stock-level`)?.textContent === text, [item.id, wanted]);
      // Within a pixel: the rows far down stand at fractions of a pixel.
      const after = await page.$eval('#pageContent', (content) => content.scrollTop);
      assert.ok(Math.abs(after - before) <= 1, `${before} then ${after}`);
    });
  });
});
