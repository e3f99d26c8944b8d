// The sales history list on the real backend: the summary figures net of returns, the filters
// and their net sales, the date controls, loads that answer late or fail, the sort, the CSV export
// and the printed summary.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { recordedToasts } from './support/recorded_toasts.mjs';
import { expectValue } from './support/settled.mjs';
import {
  addCustomer, dayOffset, interceptCommands, listSettled, placeOrder, printedDocument, returnLines, shopHost, showRange,
  tableIds, withHistory,
} from './support/sales_history.mjs';
import { openBusinessPage } from './support/catalogue_pages.mjs';

const text = (page, selector) => page.$eval(selector, (element) => element.textContent.trim());
// The net sales card once the backend's figures of the range and filters on screen are in.
async function netSales(page) {
  await page.waitForFunction(() => SalesHistoryPage.current.netSales !== null);
  return text(page, '#historyRevenue');
}

describe('summary figures', () => {
  let shop;
  const ids = {};
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    ids.completed = (await placeOrder(host, { date: dayOffset(-1), lines: [[items.cake, 1, 60], [items.bread, 4, 10]] })).id;
    ids.partial = (await placeOrder(host, { date: dayOffset(0), lines: [[items.bread, 5, 10]], taxes: [] })).id;
    ids.returned = (await placeOrder(host, { date: dayOffset(0), lines: [[items.milk, 6, 5]], discount: 0 })).id;
    await returnLines(host, ids.partial, 'partial', [[items.bread, 'Bread', 2, 10]]);
    await returnLines(host, ids.returned, 'full', [[items.milk, 'Milk', 6, 5]]);
  });
  after(async () => { await shop.host.stop(); });

  test('orders of 100, 50 with 20 refunded and 30 fully returned give 2 orders and a revenue of 130', async () => {
    await withHistory(shop.host, dayOffset(-1), dayOffset(0), async (page) => {
      assert.equal(await text(page, '#historyTotalOrders'), '2 (1 returned, 1 partial)');
      assert.equal(await netSales(page), 'PKR 130.00');
      assert.equal(await text(page, '#historyItemsSold'), '3');
      assert.equal(await text(page, '#historyMethods'), '2 Cash0 Online0 Credit');
    });
  });

  test('the fully returned row is dimmed with its return button disabled, the partly returned one badged', async () => {
    await withHistory(shop.host, dayOffset(-1), dayOffset(0), async (page) => {
      const row = (id) => page.locator(`#history-orders-table tr[data-order-id="${id}"]`);
      assert.match(await row(ids.returned).getAttribute('class'), /returned-order/);
      assert.equal(await row(ids.returned).locator('button[title="Already Returned"]').isDisabled(), true);
      assert.equal(await row(ids.partial).locator('.status-badge').textContent(), 'Partial Return');
      assert.equal(await row(ids.completed).locator('.status-badge').count(), 0);
      assert.equal(await row(ids.completed).locator('td:nth-child(5) .item-count-badge').textContent(), '2 items');
      const struck = await row(ids.returned).evaluate((tr) => [...tr.cells].map((cell) => getComputedStyle(cell).textDecorationLine));
      assert.deepEqual([struck[0], struck[3], struck[7]], ['none', 'line-through', 'none']);
    });
  });

  test('sorting by total holds when a filter changes', async () => {
    await withHistory(shop.host, dayOffset(-1), dayOffset(0), async (page) => {
      await page.click('#history-orders-table th[data-sort-key="total_amount"]');
      await listSettled(page);
      assert.deepEqual(await tableIds(page), [ids.returned, ids.partial, ids.completed]);
      await page.click('[data-payment-filter="cash"]');
      await listSettled(page);
      assert.equal(await text(page, '#history-orders-table th[data-sort-key="total_amount"] .sort-indicator'), '▲');
      assert.deepEqual(await tableIds(page), [ids.returned, ids.partial, ids.completed]);
      await page.click('[data-payment-filter="credit"]');
      await listSettled(page);
      assert.equal(await text(page, '#historyTableContainer .empty-state-text'), 'No orders match the selected filters');
      await page.click('#historyTableContainer .empty-state button');
      await listSettled(page);
      assert.equal(await text(page, '#history-orders-table th[data-sort-key="total_amount"] .sort-indicator'), '▲');
      assert.equal(await page.locator('[data-payment-filter="all"].active').count(), 1);
    });
  });
});

describe('filters', () => {
  let shop;
  const ids = {};
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    ids.obrien = await addCustomer(host, "O'Brien & Sons", '03001234567');
    ids.quoted = await addCustomer(host, 'Ann "Red" Lee', '03007654321');
    ids.walkIn = (await placeOrder(host, { date: dayOffset(-1), lines: [[items.cake, 1, 60], [items.bread, 4, 10]] })).id;
    ids.credit = (await placeOrder(host, { date: dayOffset(0), lines: [[items.bread, 4, 10]], payment: 'credit', customerId: ids.obrien })).id;
    ids.online = (await placeOrder(host, { date: dayOffset(0), lines: [[items.milk, 2, 5]], payment: 'online', customerId: ids.quoted, discount: 10 })).id;
    // An order of an earlier day, partly returned today: its refund is dated in the range.
    ids.earlier = (await placeOrder(host, { date: dayOffset(-5), lines: [[items.bread, 2, 10]] })).id;
    await returnLines(host, ids.earlier, 'partial', [[items.bread, 'Bread', 1, 10]]);
  });
  after(async () => { await shop.host.stop(); });

  test('every filter\'s revenue loses the range\'s refunds of the orders it counts, whichever day they were sold', async () => {
    const cases = [
      ['no filter', async () => {}, '3', 'PKR 139.00', [ids.online, ids.credit, ids.walkIn]],
      ['credit', (page) => page.click('[data-payment-filter="credit"]'), '1', 'PKR 40.00', [ids.credit]],
      ['online', (page) => page.click('[data-payment-filter="online"]'), '1', 'PKR 9.00', [ids.online]],
      ['cash', (page) => page.click('[data-payment-filter="cash"]'), '1', 'PKR 90.00', [ids.walkIn]],
      ['walk-in', async (page) => {
        await page.click('[data-payment-filter="all"]');
        await page.selectOption('#historyCustomerFilter', 'walk-in');
      }, '1', 'PKR 90.00', [ids.walkIn]],
      ["O'Brien", (page) => page.selectOption('#historyCustomerFilter', String(ids.obrien)), '1', 'PKR 40.00', [ids.credit]],
    ];
    await withHistory(shop.host, dayOffset(-1), dayOffset(0), async (page) => {
      const seen = new Set();
      for (const [label, choose, orders, revenue, shown] of cases) {
        await choose(page);
        await listSettled(page);
        assert.equal(await text(page, '#historyTotalOrders'), orders, label);
        assert.equal(await netSales(page), revenue, label);
        assert.deepEqual((await tableIds(page)).sort(), shown.slice().sort(), label);
        seen.add(label);
      }
      assert.equal(seen.size, cases.length);
    });
  });

  test('exports the filtered orders as CSV under a name carrying the customer and the method', async () => {
    await withHistory(shop.host, dayOffset(-1), dayOffset(0), async (page) => {
      await page.selectOption('#historyCustomerFilter', String(ids.obrien));
      await page.click('[data-payment-filter="credit"]');
      await page.click('[data-history-action="export-csv"]');
      await page.waitForFunction(() => window.__savedFiles.length === 1);
      const [saved] = await page.evaluate(() => window.__savedFiles);
      assert.equal(saved.defaultFilename, `orders_${dayOffset(-1)}_to_${dayOffset(0)}_customer_O_Brien___Sons_credit.csv`);
      const [order] = (await invoke(shop.host, 'orders_get_by_date_range', { start: dayOffset(0), end: dayOffset(0) }))
        .filter((candidate) => candidate.id === ids.credit);
      const [day, clock] = order.created_at.split(' ');
      const [year, month, date] = day.split('-').map(Number);
      const [hour, minute, second] = clock.split(':');
      const hour12 = String(Number(hour) % 12 === 0 ? 12 : Number(hour) % 12).padStart(2, '0');
      const localTime = `${hour12}:${minute}:${second} ${Number(hour) < 12 ? 'AM' : 'PM'}`;
      assert.equal(saved.content, 'Order ID,Date,Time,Customer,Items Count,Subtotal,Discount %,Discount Amount,Total,Payment Method,Status,Notes\n' +
        `"${ids.credit}","${month}/${date}/${year}","${localTime}","O'Brien & Sons","1","40.00","0","0.00","40.00","credit","Completed",""`);
      assert.deepEqual(await recordedToasts(page), ['Orders exported to CSV']);
    }, { initScripts: [[interceptCommands, { saved: true }]] });
  });

  test('writes a double quote in a cell twice, the discount with two decimals and no binary noise', async () => {
    await withHistory(shop.host, dayOffset(-1), dayOffset(0), async (page) => {
      await page.selectOption('#historyCustomerFilter', String(ids.quoted));
      await page.click('[data-history-action="export-csv"]');
      await page.waitForFunction(() => window.__savedFiles.length === 1);
      const [saved] = await page.evaluate(() => window.__savedFiles);
      const cells = saved.content.split('\n')[1].split('","');
      assert.deepEqual(cells.slice(3, 10), ['Ann ""Red"" Lee', '1', '10.00', '10', '1.00', '9.00', 'online']);
      assert.match(saved.defaultFilename, /_customer_Ann__Red__Lee\.csv$/);
      const noisy = await page.evaluate(() => SalesHistoryFigures.csvLine({
        id: 1, date: '2026-03-01', created_at: '2026-03-01 10:00:00', item_count: 1,
        subtotal: 676.4900000000002, discount_percent: 0.1 + 0.2, total_amount: 676.4900000000002,
      }).split('","'));
      assert.deepEqual(noisy.slice(5, 9), ['676.49', '0.3', '2.03', '676.49']);
    }, { initScripts: [[interceptCommands, { saved: true }]] });
  });
});

describe('revenue of each payment method', () => {
  let shop;
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    const customer = await addCustomer(host, 'Nadia', '03001112223');
    // A cash order of yesterday, one of its two cakes taken back today.
    const yesterday = await placeOrder(host, { date: dayOffset(-1), lines: [[items.cake, 2, 60]] });
    await returnLines(host, yesterday.id, 'partial', [[items.cake, 'Cake', 1, 60]]);
    await placeOrder(host, { date: dayOffset(0), lines: [[items.bread, 10, 10]] });
    await placeOrder(host, { date: dayOffset(0), lines: [[items.milk, 2, 5]], payment: 'online' });
    await placeOrder(host, { date: dayOffset(0), lines: [[items.bread, 4, 10]], payment: 'credit', customerId: customer });
  });
  after(async () => { await shop.host.stop(); });

  test('the cash, online and credit revenues add up to the revenue of all, whichever range', async () => {
    // [range, revenue under all, cash, online, credit]: a refund counts on the day it was made.
    const cases = [
      [[0, 0], 'PKR 90.00', 'PKR 40.00', 'PKR 10.00', 'PKR 40.00'],
      [[-1, -1], 'PKR 120.00', 'PKR 120.00', 'PKR 0.00', 'PKR 0.00'],
      [[-1, 0], 'PKR 210.00', 'PKR 160.00', 'PKR 10.00', 'PKR 40.00'],
    ];
    await withHistory(shop.host, dayOffset(0), dayOffset(0), async (page) => {
      for (const [[from, to], ...expected] of cases) {
        await showRange(page, dayOffset(from), dayOffset(to));
        const shown = [];
        for (const method of ['all', 'cash', 'online', 'credit']) {
          await page.click(`[data-payment-filter="${method}"]`);
          shown.push(await netSales(page));
        }
        assert.deepEqual(shown, expected, `${from}..${to}`);
        const amount = (money) => Number(money.replace(/[^0-9.-]/g, ''));
        assert.equal(amount(shown[0]), amount(shown[1]) + amount(shown[2]) + amount(shown[3]), `${from}..${to}`);
      }
    });
  });
});

describe('date range', () => {
  let shop;
  const ids = {};
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    ids.leap = (await placeOrder(host, { date: '2024-02-29', lines: [[items.bread, 1, 10]] })).id;
    ids.march = (await placeOrder(host, { date: '2024-03-01', lines: [[items.cake, 1, 60]] })).id;
  });
  after(async () => { await shop.host.stop(); });

  test('"← Prev" from 1 March 2024 shows 29 February, "Next →" comes back', async () => {
    await withHistory(shop.host, '2024-03-01', '2024-03-01', async (page) => {
      assert.deepEqual(await tableIds(page), [ids.march]);
      await page.click('[data-history-action="prev"]');
      await page.waitForFunction(() => SalesHistoryPage.current.shownRange.start === '2024-02-29');
      assert.deepEqual([await page.inputValue('#historyStartDate'), await page.inputValue('#historyEndDate')], ['2024-02-29', '2024-02-29']);
      assert.deepEqual(await tableIds(page), [ids.leap]);
      await page.click('[data-history-action="next"]');
      await page.waitForFunction(() => SalesHistoryPage.current.shownRange.start === '2024-03-01');
      assert.deepEqual(await tableIds(page), [ids.march]);
    });
  });

  test('an end before the start moves the start, and nothing loads until "Go"', async () => {
    await withHistory(shop.host, '2024-03-01', '2024-03-01', async (page) => {
      await page.fill('#historyEndDate', '2024-02-29');
      await expectValue(page, '#historyStartDate', '2024-02-29');
      assert.deepEqual(await page.evaluate(() => SalesHistoryPage.current.shownRange), { start: '2024-03-01', end: '2024-03-01' });
      assert.deepEqual(await tableIds(page), [ids.march]);
      await page.click('[data-history-action="go"]');
      await page.waitForFunction(() => SalesHistoryPage.current.shownRange.start === '2024-02-29');
      assert.deepEqual(await tableIds(page), [ids.leap]);
    });
  });

  test('an emptied date is refused with a message by "Go", "← Prev" and "Next →", and nothing loads', async () => {
    const cases = [
      ['#historyStartDate', 'go'], ['#historyStartDate', 'prev'], ['#historyEndDate', 'go'], ['#historyEndDate', 'next'],
    ];
    await withHistory(shop.host, '2024-03-01', '2024-03-01', async (page) => {
      const loads = () => page.evaluate(() => window.__answered.orders_get_window);
      const loaded = await loads();
      for (const [index, [field, action]] of cases.entries()) {
        await page.fill('#historyStartDate', '2024-03-01');
        await page.fill('#historyEndDate', '2024-03-01');
        await page.fill(field, '');
        await page.click(`[data-history-action="${action}"]`);
        await page.waitForFunction((n) => window.__toasts.length === n, index + 1);
        assert.equal((await recordedToasts(page)).at(-1), 'Choose a start date and an end date', `${field} ${action}`);
        assert.equal(await page.inputValue(field), '', `${field} ${action}`);
        assert.deepEqual(await tableIds(page), [ids.march], `${field} ${action}`);
      }
      assert.equal(await loads(), loaded);
      assert.deepEqual(await page.evaluate(() => SalesHistoryPage.current.shownRange), { start: '2024-03-01', end: '2024-03-01' });
    }, { initScripts: [[interceptCommands, {}]] });
  });

  test('a first load that answers after a later one is dropped', async () => {
    const { browser, page, errors } = await openBusinessPage(shop.host, 'salesHistory', '#historyStartDate',
      { timezoneId: 'UTC', locale: 'en-US', initScripts: [[interceptCommands, { hold: ['orders_get_window'] }]] });
    try {
      await showRange(page, '2024-03-01', '2024-03-01');
      await page.evaluate(() => window.__release('orders_get_window'));
      // The first load (today) has its answer now; the page keeps showing 1 March.
      await page.waitForFunction(() => window.__answered.orders_get_window === 2);
      assert.deepEqual(await page.evaluate(() => SalesHistoryPage.current.shownRange), { start: '2024-03-01', end: '2024-03-01' });
      assert.deepEqual(await tableIds(page), [ids.march]);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('a failed load keeps the list and gives the shown range back to the inputs', async () => {
    await withHistory(shop.host, '2024-03-01', '2024-03-01', async (page) => {
      await page.evaluate(() => { window.api.orders.getWindow = () => Promise.reject(new Error('database is locked')); });
      await page.click('[data-history-action="prev"]');
      await page.waitForFunction(() => window.__toasts.length > 0);
      assert.deepEqual(await recordedToasts(page), ['Failed to load order history']);
      assert.deepEqual([await page.inputValue('#historyStartDate'), await page.inputValue('#historyEndDate')], ['2024-03-01', '2024-03-01']);
      assert.deepEqual(await tableIds(page), [ids.march]);
    });
  });
});

describe('layout', () => {
  let shop;
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    const customer = await addCustomer(host, 'Nadia Khan Abdullah', '03001112223');
    // The widest rows: credit orders with their Pay button, badges of discount, tax and return.
    for (let count = 1; count <= 4; count += 1) {
      await placeOrder(host, { date: dayOffset(0), lines: [[items.bread, count, 10]], payment: 'credit', customerId: customer,
        discount: 5, taxes: [{ name: 'GST', rate: 5, amount: 0.5 }] });
    }
    const partly = await placeOrder(host, { date: dayOffset(0), lines: [[items.cake, 3, 60]], payment: 'credit', customerId: customer, discount: 10 });
    await returnLines(host, partly.id, 'partial', [[items.cake, 'Cake', 1, 54]]);
    for (const payment of ['cash', 'online', 'cash']) await placeOrder(host, { date: dayOffset(0), lines: [[items.milk, 2, 5]], payment });
  });
  after(async () => { await shop.host.stop(); });

  test('at 1200 x 700 the controls and five whole rows show without scrolling, the Actions column within the table', async () => {
    await withHistory(shop.host, dayOffset(0), dayOffset(0), async (page) => {
      const seen = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect();
        const inView = (element) => {
          const { top, bottom, left, right } = box(element);
          return top >= 0 && left >= 0 && bottom <= innerHeight && right <= innerWidth;
        };
        const table = document.querySelector('#history-orders-table').parentElement;
        const rows = [...document.querySelectorAll('#history-orders-table tbody tr[data-order-id]')].slice(0, 5);
        return {
          scrolled: document.getElementById('pageContent').scrollTop,
          controls: ['#historyStartDate', '#historyEndDate', '[data-history-action="go"]', '[data-payment-filter="credit"]',
            '#historyCustomerFilter', '#historyRevenue'].filter((selector) => !inView(document.querySelector(selector))),
          rows: rows.filter((row) => !inView(row)).map((row) => row.dataset.orderId),
          rowCount: rows.length,
          sideways: table.scrollWidth - table.clientWidth,
          actionsPastTable: rows.filter((row) => box(row.lastElementChild).right > box(table).right + 0.5).length,
        };
      });
      assert.deepEqual(seen, { scrolled: 0, controls: [], rows: [], rowCount: 5, sideways: 0, actionsPastTable: 0 });
    }, { viewport: { width: 1200, height: 700 } });
  });
});

describe('printed summary', () => {
  let shop;
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    const partial = await placeOrder(host, { date: dayOffset(0), lines: [[items.bread, 5, 10]] });
    await returnLines(host, partial.id, 'partial', [[items.bread, 'Bread', 2, 10]]);
    await placeOrder(host, { date: dayOffset(0), lines: [[items.cake, 1, 60]], payment: 'online' });
  });
  after(async () => { await shop.host.stop(); });

  test('prints the range\'s figures and orders, and warns when the filtered list is empty', async () => {
    await withHistory(shop.host, dayOffset(0), dayOffset(0), async (page) => {
      await netSales(page);
      await page.click('[data-history-action="print-summary"]');
      const html = await printedDocument(shop.host);
      assert.match(html, /<title>Orders Summary - [A-Z][a-z]{2} \d{1,2}, \d{4}<\/title>/);
      assert.match(html, /<div class="value">PKR 90.00<\/div><div class="label">Net Sales<\/div>/);
      assert.match(html, /<div class="value">1<\/div><div class="label">Returns \(PKR 20.00 refunded\)<\/div>/);
      assert.match(html, /<td class="status-partial">Partial Return<\/td>/);
      await page.click('[data-payment-filter="credit"]');
      await page.click('[data-history-action="print-summary"]');
      await page.waitForFunction(() => window.__toasts.length > 0);
      assert.deepEqual(await recordedToasts(page), ['No orders to print']);
    });
  });
});
