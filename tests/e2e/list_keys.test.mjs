// A page's long list from the keyboard: the products list's row 50 reached with PageDown from the
// first row, the keys counted.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { openBusinessPage } from './support/catalogue_pages.mjs';
import { addProduct } from './support/sales_page.mjs';

let host;

before(async () => {
  host = await startHost();
  for (let index = 0; index < 120; index += 1) {
    await addProduct(host, { name: `Listed ${String(index).padStart(3, '0')}`, price: 10 + index, stock: 5 });
  }
});
after(async () => { await host.stop(); });

// The focused row's place in the whole list, or -1 off the list.
const focusedRow = (page) => page.evaluate(() => {
  const row = document.activeElement.closest('#items-table tbody tr');
  const table = [...SortableTable.mounted].find((candidate) => candidate.tbody && candidate.tbody.contains(row));
  if (!row || !table) return -1;
  return table.drawn.start + SortableTable.bodyRows(table.tbody).indexOf(row);
});

test('row 50 of the products list is a few PageDowns from the first row, and End reaches the last', async () => {
  const { browser, page, errors } = await openBusinessPage(host, 'items', '#items-table');
  try {
    await page.waitForFunction(() => document.querySelectorAll('#items-table tbody tr:not(.table-spacer)').length > 20);
    await page.focus('#items-table tbody tr:first-child button');
    assert.equal(await focusedRow(page), 0);
    let presses = 0;
    while ((await focusedRow(page)) < 50 && presses < 20) {
      await page.keyboard.press('PageDown');
      presses += 1;
    }
    assert.ok(presses <= 10, `${presses} PageDowns`);
    const inView = await page.evaluate(() => {
      const rect = document.activeElement.getBoundingClientRect();
      // Within the window, give or take the fraction of a pixel the layout rounds to.
      return rect.top >= 0 && rect.bottom <= window.innerHeight + 1;
    });
    assert.equal(inView, true);
    await page.keyboard.press('End');
    assert.equal(await focusedRow(page), 119);
    await page.keyboard.press('Home');
    assert.equal(await focusedRow(page), 0);
    console.log(`row 50 of the products list: ${presses} PageDowns from the first row`);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
