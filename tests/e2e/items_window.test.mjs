// The products page with 2,000 products draws from windows of the list that the backend reads,
// sorts and searches: a scroll to the middle reads the rows there, a sort or a search asks the
// backend, the keyboard reaches the last product, an edit in the middle keeps the page where the
// user was, and a sort the backend does not know is refused.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, runSql, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { centreControl, scrollToRow } from './support/list_windows.mjs';

const PRODUCTS = 2000;
const rowSelector = '#items-table tbody tr[data-item-id]';

// Product N (1 to 2,000) is in one of seven categories; the names are not in id order, so each
// sort gives its own order.
function seedProducts(host) {
  runSql(host, `
    INSERT INTO categories (name) SELECT 'Aisle ' || value FROM generate_series(1, 7);
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %04d', (value * 7919) % 2003), 'Aisle ' || (value % 7 + 1), value % 90 + 0.5,
             value % 120 + 1.25, 'piece', 'active', 5, printf('77%08d', value)
      FROM generate_series(1, ${PRODUCTS});
    INSERT INTO stock (item_id, current_quantity) SELECT id, id % 40 FROM items;`);
}

function window(args) {
  return invoke(host, 'items_get_window', {
    search: '', category: '', status: '', sort: '', direction: 'asc', offset: 0, limit: 1, ...args,
  });
}

// The id of the product at INDEX of the list in that view.
async function idAt(index, args = {}) {
  return (await window({ offset: index, ...args })).items[0].id;
}

// Wraps the page's list reads so that a test sees which it asked for.
function recordReads(page) {
  return page.evaluate(() => {
    window.__reads = [];
    for (const method of ['getAll', 'getWindow']) {
      const real = window.api.items[method];
      window.api.items[method] = (...args) => {
        window.__reads.push([method, ...args]);
        return real(...args);
      };
    }
  });
}
const reads = (page) => page.evaluate(() => window.__reads);

const firstRowId = (page) => page.$eval(rowSelector, (row) => Number(row.dataset.itemId));

let host;
before(async () => {
  host = await startHost();
  seedProducts(host);
});
after(async () => { await host.stop(); });

describe('the products page with 2,000 products', () => {
  test('draws a scroll to the middle from the backend\'s window there, never the whole list', async () => {
    await withBusinessPage(host, 'items', rowSelector, async (page) => {
      await recordReads(page);
      assert.equal(await page.textContent('#itemsTableTitle'), `📦 Products (${PRODUCTS})`);
      assert.ok(await page.locator(rowSelector).count() < 300);
      const middle = await idAt(1000);
      await scrollToRow(page, 'items-table', 1000, middle);
      const shownAround = await page.$$eval(rowSelector, (rows) => rows.map((row) => Number(row.dataset.itemId)));
      const expected = (await window({ offset: 990, limit: 21 })).items.map((item) => item.id);
      const at = shownAround.indexOf(expected[0]);
      assert.deepEqual(shownAround.slice(at, at + expected.length), expected);
      const sent = await reads(page);
      assert.ok(sent.length >= 1);
      for (const [method, , , , , , offset, limit] of sent) {
        assert.equal(method, 'getWindow');
        assert.ok(limit <= 500 && offset >= 0, `${offset} ${limit}`);
      }
    });
  });

  test('sorts by a column and searches on the backend', async () => {
    await withBusinessPage(host, 'items', rowSelector, async (page) => {
      await recordReads(page);
      const nameHeader = '#items-table th[data-sort-key="name"]';
      await page.click(nameHeader);
      const byName = await idAt(0, { sort: 'name' });
      await page.waitForFunction((id) => document.querySelector('#items-table tbody tr[data-item-id]')?.dataset.itemId === String(id), byName);
      await page.click(nameHeader);
      const byNameDown = await idAt(0, { sort: 'name', direction: 'desc' });
      await page.waitForFunction((id) => document.querySelector('#items-table tbody tr[data-item-id]')?.dataset.itemId === String(id), byNameDown);

      await page.fill('#itemSearch', 'product 012');
      const found = await window({ search: 'product 012', sort: 'name', direction: 'desc', limit: 50 });
      assert.ok(found.total > 0 && found.total < 20);
      await page.waitForFunction((total) => document.getElementById('itemsTableTitle').textContent.endsWith(`(${total})`), found.total);
      assert.deepEqual(await page.$$eval(rowSelector, (rows) => rows.map((row) => Number(row.dataset.itemId))),
        found.items.map((item) => item.id));
      const sorts = (await reads(page)).map(([, search, , , sort, direction]) => [search, sort, direction]);
      assert.deepEqual(sorts, [['', 'name', 'asc'], ['', 'name', 'desc'], ['product 012', 'name', 'desc']]);
    });
  });

  test('End moves the focus to the last product and Home back to the first', async () => {
    await withBusinessPage(host, 'items', rowSelector, async (page) => {
      const first = await firstRowId(page);
      const last = await idAt(PRODUCTS - 1);
      await page.focus(`#items-table tr[data-item-id="${first}"] [data-items-action="edit"]`);
      await page.keyboard.press('End');
      await page.waitForFunction((id) => document.activeElement?.closest('tr')?.dataset.itemId === String(id), last);
      await page.keyboard.press('Home');
      await page.waitForFunction((id) => document.activeElement?.closest('tr')?.dataset.itemId === String(id), first);
    });
  });

  test('an edit in the middle of the list keeps the page where the user was', async () => {
    await withBusinessPage(host, 'items', rowSelector, async (page) => {
      const id = await idAt(1200);
      await scrollToRow(page, 'items-table', 1200, id);
      const edit = `#items-table tr[data-item-id="${id}"] [data-items-action="edit"]`;
      const before = await centreControl(page, edit);
      assert.ok(before > 10_000, `the page scrolled ${before} px`);
      await page.click(edit);
      await page.waitForSelector('#itemForm');
      await page.fill('#itemForm [name="selling_price"]', '77.5');
      await page.click('#itemSubmitBtn');
      await page.waitForFunction((row) => /77\.50/.test(document.querySelector(`#items-table tr[data-item-id="${row}"]`)?.textContent || ''), id);
      assert.equal(await page.$eval('#pageContent', (content) => content.scrollTop), before);
      assert.equal((await invoke(host, 'items_get_by_id', { id })).selling_price, 77.5);
    });
  });

  test('a sort the backend does not know is refused with its reason', async () => {
    await withBusinessPage(host, 'items', rowSelector, async (page) => {
      const message = await page.evaluate(() => window.api.items.getWindow('', '', '', 'name; DROP TABLE items', 'asc', 0, 10)
        .then(() => 'answered', (error) => error.message));
      assert.equal(message, 'Products cannot be sorted by "name; DROP TABLE items"');
      assert.equal((await window({})).total, PRODUCTS);
    });
  });
});
