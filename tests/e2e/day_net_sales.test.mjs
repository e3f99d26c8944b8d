// One day's net sales on the real backend as the dashboard's card and the sales history's card
// show it: the same figure, without tax, and the same again after a return made the next day,
// which counts on its own day.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBusinessPage } from './support/catalogue_pages.mjs';
import { dayOffset, placeOrder, returnLines, shopHost } from './support/sales_history.mjs';
import { expectText } from './support/settled.mjs';

// The first stat card of the dashboard on the day before today.
async function dashboardYesterday(host) {
  const { browser, page, errors } = await openBusinessPage(host, 'dashboard', '.dashboard-page .stats-grid .stat-card',
    { timezoneId: 'UTC', locale: 'en-US' });
  try {
    await page.click('[data-dashboard-action="previous"]');
    await expectText(page, '.stats-grid .stat-card .stat-label', 'Yesterday Net Sales');
    const shown = await page.$eval('.stats-grid .stat-card .stat-value', (element) => element.textContent.trim());
    assert.deepEqual(errors, []);
    return shown;
  } finally {
    await browser.close();
  }
}

// The sales history's net sales card for the day before today.
async function historyYesterday(host) {
  const { browser, page, errors } = await openBusinessPage(host, 'salesHistory',
    '#historyTableContainer .data-table tbody tr[data-order-id], #historyTableContainer .empty-state',
    { timezoneId: 'UTC', locale: 'en-US' });
  try {
    await page.click('[data-history-action="prev"]');
    await page.waitForFunction((day) => {
      const shown = SalesHistoryPage.current;
      return shown.shownRange.start === day && shown.shownRange.end === day && shown.netSales !== null;
    }, dayOffset(-1));
    const shown = await page.$eval('#historyRevenue', (element) => element.textContent.trim());
    assert.deepEqual(errors, []);
    return shown;
  } finally {
    await browser.close();
  }
}

describe('a day\'s net sales', () => {
  let shop;
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    // Yesterday: 3 Bread at 10 with 17 % tax (5.10), and a Cake at 60 paid online.
    await placeOrder(host, { date: dayOffset(-1), lines: [[items.bread, 3, 10]], taxes: [{ name: 'GST', rate: 17 }] });
    const cake = await placeOrder(host, { date: dayOffset(-1), lines: [[items.cake, 1, 60]], payment: 'online' });
    shop.cakeOrder = cake.id;
  });
  after(async () => { await shop.host.stop(); });

  test('the dashboard and the sales history show the same figure, before and after a later full return', async () => {
    const before = [await dashboardYesterday(shop.host), await historyYesterday(shop.host)];
    assert.deepEqual(before, ['PKR 90.00', 'PKR 90.00']);
    await returnLines(shop.host, shop.cakeOrder, 'full', [[shop.items.cake, 'Cake', 1, 60]]);
    const afterReturn = [await dashboardYesterday(shop.host), await historyYesterday(shop.host)];
    assert.deepEqual(afterReturn, before, 'a return made today leaves yesterday as it was');
  });
});
