// The till's category tabs in Arabic, on the real backend, with more categories than the row
// holds: scrolled to either end, the row shows its first tab ("All Products") at one end and its
// last at the other, each whole and taking a click.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { expectSettled } from './support/settled.mjs';

let host;
before(async () => {
  host = await startHost();
  for (let number = 1; number <= 20; number += 1) {
    await invoke(host, 'categories_add', { name: `Long category name ${String(number).padStart(2, '0')}` });
  }
  await invoke(host, 'settings_update_language', { language: 'ar' });
});
after(async () => { await host.stop(); });

// Scrolls the tab row as far as it goes one way (the browser stops it at the edge) and answers
// which tabs lie whole inside the row, and the middle of each.
function scrollTabsTo(towards) {
  const row = document.getElementById('saleCategories');
  row.scrollTo({ left: towards * row.scrollWidth, behavior: 'instant' });
  const edge = row.getBoundingClientRect();
  const left = edge.left + row.clientLeft;
  return [...row.querySelectorAll('.sale-category')].map((tab, index) => {
    const rect = tab.getBoundingClientRect();
    const whole = rect.left >= left - 0.5 && rect.right <= left + row.clientWidth + 0.5;
    return { index, whole, x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  }).filter((tab) => tab.whole);
}

test('in Arabic the first and the last category tab can each be scrolled into view and clicked', async () => {
  await withBusinessPage(host, 'sales', '.sale-category', async (page) => {
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    assert.equal(await page.getAttribute('.sale-category:first-child', 'data-value'), 'all');
    const count = await page.locator('.sale-category').count();
    assert.ok(await page.$eval('#saleCategories', (row) => {
      const rects = [...row.children].map((tab) => tab.getBoundingClientRect());
      return Math.max(...rects.map((rect) => rect.right)) - Math.min(...rects.map((rect) => rect.left)) > row.clientWidth;
    }), 'the tabs are wider than the row');
    const ends = [await page.evaluate(scrollTabsTo, -1), await page.evaluate(scrollTabsTo, 1)];
    for (const index of [0, count - 1]) {
      const end = ends.findIndex((shown) => shown.some((tab) => tab.index === index));
      assert.notEqual(end, -1, `tab ${index + 1} of ${count} is whole at neither end`);
      await page.evaluate(scrollTabsTo, end === 0 ? -1 : 1);
      const tab = ends[end].find((shown) => shown.index === index);
      await page.mouse.click(tab.x, tab.y);
      await expectSettled(page, () => {
        const active = document.querySelector('.sale-category.active');
        return active ? [...active.parentElement.children].indexOf(active) : null;
      }, null, index);
    }
  });
});
