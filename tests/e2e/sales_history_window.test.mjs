// The sales history page over 2,000 orders, read from the backend a window at a time: a scroll to
// the middle draws the rows the backend holds at that place, a sort and a filter are the
// backend's, the summary cards count as the page once counted the whole list, and a return made
// from the middle of the list leaves the list where it was.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, runSql, startHost } from './support/host.mjs';
import {
  interceptCommands, listSettled, modalClosed, modalOpen, tableIds, withHistory,
} from './support/sales_history.mjs';

const range = { start: '2026-03-01', end: '2026-03-20' };
const orderCount = 2000;

// 2,000 orders of three lines over twenty days, every fourth on a customer's credit, every third
// of the others online, every seventh with 5 % off, every fiftieth partly returned.
function seedOrders(host) {
  runSql(host, `
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %02d', value), 'Shop', 5, 10, 'piece', 'active', 1, printf('500%09d', value)
      FROM generate_series(1, 20);
    INSERT INTO stock (item_id, current_quantity) SELECT id, 10000 FROM items;
    INSERT INTO customers (name, phone) SELECT printf('Customer %02d', value), printf('0300%07d', value) FROM generate_series(1, 50);
    INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, item_count, status, discount_percent, discount_amount, tax_amount, created_at)
      SELECT printf('2026-03-%02d', value % 20 + 1), CASE WHEN value % 4 = 0 THEN value % 50 + 1 END,
             CASE WHEN value % 4 = 0 THEN 'credit' WHEN value % 3 = 0 THEN 'online' ELSE 'cash' END,
             30, CASE WHEN value % 7 = 0 THEN 28.5 ELSE 30 END, 3,
             CASE WHEN value % 50 = 0 THEN 'partial_return' ELSE 'completed' END,
             CASE WHEN value % 7 = 0 THEN 5 ELSE 0 END, CASE WHEN value % 7 = 0 THEN 1.5 ELSE 0 END, 0,
             printf('2026-03-%02d %02d:%02d:%02d', value % 20 + 1, value % 10 + 8, value % 60, value % 37)
      FROM generate_series(1, ${orderCount});
    UPDATE orders SET amount_owed = total_amount WHERE payment_method = 'credit';
    INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, cost_price, payment_method, customer_id, order_id, item_discount)
      SELECT (o.id + line.value) % 20 + 1, o.date, 1, 10, 10, 5, o.payment_method, o.customer_id, o.id, 0
      FROM orders o, generate_series(1, 3) line;
    INSERT INTO returns (order_id, return_date, return_type, total_amount, reason, notes)
      SELECT id, date, 'partial', 10, 'other', '' FROM orders WHERE status = 'partial_return';`);
}

// The backend's order ids of the range from OFFSET, LIMIT of them, under ARGS (filters, sort).
async function backendIds(host, args, offset, limit) {
  const answer = await invoke(host, 'orders_get_window', { ...range, ...args, offset, limit });
  return answer.orders.map((order) => order.id);
}

// The counts the page once made itself from the whole filtered list.
function countedAsBefore(orders) {
  const counts = { active: 0, returned: 0, partial: 0, items: 0, byMethod: { cash: 0, online: 0, credit: 0 } };
  for (const order of orders) {
    if (order.status === 'returned') {
      counts.returned += 1;
      continue;
    }
    if (order.status === 'partial_return') counts.partial += 1;
    counts.items += Number(order.item_count);
    if (order.payment_method in counts.byMethod) counts.byMethod[order.payment_method] += 1;
  }
  counts.active = orders.length - counts.returned;
  return counts;
}

// In the page: scrolls the list to the middle of its height.
function scrollToMiddle() {
  const { scroller } = SalesHistoryPage.current.sortableTable;
  scroller.scrollTop = scroller.scrollHeight / 2;
}

// In the page: whether rows are drawn in view and none of the drawn ones still waits for its window.
function middleDrawn() {
  const table = SalesHistoryPage.current.sortableTable;
  if (!table || !table.scroller || table.drawn.start === 0) return false;
  if (table.tbody.querySelector('tr.history-pending-row')) return false;
  const view = table.scroller.getBoundingClientRect();
  return [...table.tbody.querySelectorAll('tr[data-order-id]')].some((row) => {
    const box = row.getBoundingClientRect();
    return box.bottom > view.top && box.top < view.bottom;
  });
}

// In the page: the drawn rows' first place in the list, and the ids of the rows in view.
function drawnPlace() {
  const table = SalesHistoryPage.current.sortableTable;
  const view = table.scroller.getBoundingClientRect();
  const inView = [...table.tbody.querySelectorAll('tr[data-order-id]')].filter((row) => {
    const box = row.getBoundingClientRect();
    return box.bottom > view.top && box.top < view.bottom;
  });
  return {
    start: table.drawn.start,
    scrollTop: table.scroller.scrollTop,
    inView: inView.map((row) => Number(row.dataset.orderId)),
  };
}

describe('a list of 2,000 orders', () => {
  let host;
  before(async () => {
    host = await startHost();
    await invoke(host, 'items_get_all');
    seedOrders(host);
  });
  after(async () => { await host.stop(); });

  test('a scroll to the middle draws the rows the backend holds there, read a window at a time', async () => {
    await withHistory(host, range.start, range.end, async (page) => {
      await page.evaluate(scrollToMiddle);
      await page.waitForFunction(middleDrawn);
      const place = await page.evaluate(drawnPlace);
      assert.ok(place.start > 500, `drawn from ${place.start}`);
      const drawn = await tableIds(page);
      assert.deepEqual(drawn, await backendIds(host, {}, place.start, drawn.length));
      assert.equal(drawn.length < 500, true);
      const answered = await page.evaluate(() => window.__answered);
      assert.equal(answered.orders_get_by_date_range, undefined);
      assert.ok(answered.orders_get_window <= 4, `${answered.orders_get_window} windows read`);
    }, { initScripts: [[interceptCommands, {}]] });
  });

  test('a sort both ways and the filters are the backend\'s, and the cards count as the whole list did', async () => {
    const whole = await invoke(host, 'orders_get_by_date_range', range);
    const cases = [
      ['total, lowest first', (page) => page.click('#history-orders-table th[data-sort-key="total_amount"]'),
        { sort: 'total_amount', direction: 'asc' }, whole],
      ['total, highest first', (page) => page.click('#history-orders-table th[data-sort-key="total_amount"]'),
        { sort: 'total_amount', direction: 'desc' }, whole],
      ['customer name', (page) => page.click('#history-orders-table th[data-sort-key="customer_name"]'),
        { sort: 'customer_name', direction: 'asc' }, whole],
      ['online', (page) => page.click('[data-payment-filter="online"]'),
        { sort: 'customer_name', direction: 'asc', payment_method: 'online' },
        whole.filter((order) => order.payment_method === 'online')],
      ['walk-in', async (page) => {
        await page.click('[data-payment-filter="all"]');
        await listSettled(page);
        await page.selectOption('#historyCustomerFilter', 'walk-in');
      }, { sort: 'customer_name', direction: 'asc', customer: 'walk-in' }, whole.filter((order) => !order.customer_id)],
      ['one customer on credit', async (page) => {
        await page.click('[data-payment-filter="credit"]');
        await listSettled(page);
        await page.selectOption('#historyCustomerFilter', '9');
      }, { sort: 'customer_name', direction: 'asc', payment_method: 'credit', customer: '9' },
        whole.filter((order) => order.payment_method === 'credit' && order.customer_id === 9)],
    ];
    await withHistory(host, range.start, range.end, async (page) => {
      for (const [label, choose, args, list] of cases) {
        await choose(page);
        await listSettled(page);
        const shown = await tableIds(page);
        assert.deepEqual(shown, await backendIds(host, args, 0, shown.length), label);
        assert.deepEqual(await page.evaluate(() => SalesHistoryPage.current.figures()), countedAsBefore(list), label);
        const book = await invoke(host, 'sales_get_figures', { ...range, payment_method: args.payment_method ?? null, customer: args.customer ?? null });
        assert.equal(await page.evaluate(() => SalesHistoryPage.current.netSales), book.net_sales, label);
      }
    });
  });

  test('a return made from the middle of the list leaves the list where it was', async () => {
    await withHistory(host, range.start, range.end, async (page) => {
      await page.evaluate(scrollToMiddle);
      await page.waitForFunction(middleDrawn);
      const before = await page.evaluate(drawnPlace);
      const id = before.inView[Math.floor(before.inView.length / 2)];
      await page.click(`#history-orders-table tr[data-order-id="${id}"] button[title="Return Order"]`);
      await modalOpen(page);
      await page.waitForSelector('#returnSummary .return-refund');
      await page.click('#processReturnBtn');
      await modalClosed(page);
      await page.waitForSelector(`#history-orders-table tr.returned-order[data-order-id="${id}"]`);
      await listSettled(page);
      const now = await page.evaluate(drawnPlace);
      assert.equal(now.scrollTop, before.scrollTop);
      assert.deepEqual(now.inView, before.inView);
      const [stored] = await invoke(host, 'returns_get_by_order_id', { orderId: id });
      assert.equal(stored.return_type, 'full');
    });
  });
});
