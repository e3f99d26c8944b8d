// How long the sales history page takes with a month of 3,000 orders: to show them after "Go",
// to sort them by total and back, to narrow them to one payment method, and to draw the rows at
// the middle of the list after a scroll. Each figure is the median of a few runs on a page opened
// anew, measured from the page's own clock until one more frame is painted; the order list column
// is the backend's share: one orders_get_by_date_range as the page sees it. One run through the
// test host and headless Chromium; run by hand after `make build`:
//
//   node bench/sales_history_speed.mjs
//
// TILLORA_TEST_HOST names the test host (default build/tillora-test-host). The orders are
// written straight into the host's database file with the sqlite3 command. pages_speed.mjs
// reports the load and the sort with the other pages through measureHistory().

import { pathToFileURL } from 'node:url';

import { invoke, runSql, startHost } from '../tests/e2e/support/host.mjs';
import { openBusinessPage } from '../tests/e2e/support/catalogue_pages.mjs';

export const historyMonth = { orders: 3000, start: '2026-03-01', end: '2026-03-30', loadGoalMs: 1000, sortGoalMs: 200 };
const runs = 3;

// A month of orders written straight into the database: 3,000 orders of three lines over
// 2026-03-01 to 2026-03-30, every fifth on a customer's credit, every fiftieth partly returned.
function seedMonthOfOrders(host, count) {
  const sql = `
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %03d', value), 'Shop', 5, 10 + value % 7, 'piece', 'active', 1, printf('300%09d', value)
      FROM generate_series(1, 50);
    INSERT INTO customers (name, phone) SELECT printf('Customer %03d', value), printf('0300%07d', value) FROM generate_series(1, 200);
    INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, item_count, status, discount_percent, tax_amount, created_at)
      SELECT printf('2026-03-%02d', value % 30 + 1), CASE WHEN value % 5 = 0 THEN value % 200 + 1 END,
             CASE WHEN value % 5 = 0 THEN 'credit' WHEN value % 3 = 0 THEN 'online' ELSE 'cash' END,
             30 + value % 40, 30 + value % 40, 3, CASE WHEN value % 50 = 0 THEN 'partial_return' ELSE 'completed' END,
             CASE WHEN value % 7 = 0 THEN 5 ELSE 0 END, 0,
             printf('2026-03-%02d %02d:%02d:00', value % 30 + 1, value % 12 + 8, value % 60)
      FROM generate_series(1, ${count});
    INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, payment_method, order_id, item_discount)
      SELECT (o.id + line.value) % 50 + 1, o.date, 1, 10, 10, o.payment_method, o.id, CASE WHEN line.value = 1 AND o.id % 11 = 0 THEN 10 ELSE 0 END
      FROM orders o, generate_series(1, 3) line;
    INSERT INTO returns (order_id, return_date, return_type, total_amount, reason, notes)
      SELECT id, date, 'partial', 10, 'other', '' FROM orders WHERE status = 'partial_return';`;
  runSql(host, sql);
}

// Opens the page anew, shows the month through its own "Go" and answers the milliseconds until
// its first rows are drawn; then the milliseconds of a click on the "Total" header, of a second
// click (the reverse order), of the "Cash" filter, and of a scroll to the middle of the list.
function timeHistoryMonth(page, { start, end }) {
  return page.evaluate(([start, end]) => new Promise((resolve, reject) => {
    const table = '#history-orders-table tbody tr[data-order-id]';
    const painted = (from) => new Promise((done) => requestAnimationFrame(() => done(performance.now() - from)));
    // Waits for WHEN to hold, checking once a frame, then for one more frame; a throw ends it.
    const after = (from, when) => new Promise((done, fail) => {
      const check = () => {
        try {
          if (when()) painted(from).then(done);
          else requestAnimationFrame(check);
        } catch (error) {
          fail(error);
        }
      };
      check();
    });
    const firstRow = () => document.querySelector(table);
    const visibleRows = (scroller) => {
      const view = scroller.getBoundingClientRect();
      return [...document.querySelectorAll(table)].some((row) => {
        const box = row.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      });
    };
    const run = async () => {
      app.navigateTo('salesHistory');
      await after(performance.now(), () => document.getElementById('historyStartDate'));
      document.getElementById('historyStartDate').value = start;
      document.getElementById('historyEndDate').value = end;
      const loadStart = performance.now();
      document.querySelector('[data-history-action="go"]').click();
      const load = await after(loadStart, () => {
        const failure = [...document.querySelectorAll('#toastContainer .toast.error')].pop();
        if (failure) throw new Error(failure.textContent);
        return SalesHistoryPage.current.shownRange.end === end && firstRow();
      });
      const click = async (selector) => {
        const before = firstRow();
        const from = performance.now();
        document.querySelector(selector).click();
        return after(from, () => firstRow() && firstRow() !== before);
      };
      const sort = await click('#history-orders-table th[data-sort-key="total_amount"]');
      const reverse = await click('#history-orders-table th[data-sort-key="total_amount"]');
      const filter = await click('[data-payment-filter="cash"]');
      const scroller = SortableTable.scrollParent(document.getElementById('history-orders-table'));
      const scrollStart = performance.now();
      scroller.scrollTop = scroller.scrollHeight / 2;
      const scroll = await after(scrollStart, () => visibleRows(scroller));
      return { load, sort, reverse, filter, scroll };
    };
    run().then(resolve, reject);
  }), [start, end]);
}

export const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The medians over RUNS fresh openings of the page, the first opening's load alone, and the order
// list as the page sees it.
export async function measureHistory(month = historyMonth) {
  const host = await startHost();
  try {
    await invoke(host, 'items_get_all');
    seedMonthOfOrders(host, month.orders);
    const { browser, page } = await openBusinessPage(host, 'salesHistory', '#historyStartDate');
    try {
      const samples = [];
      for (let index = 0; index < runs; index += 1) samples.push(await timeHistoryMonth(page, month));
      const list = await page.evaluate(async ([start, end]) => {
        const from = performance.now();
        await window.api.orders.getByDateRange(start, end);
        return performance.now() - from;
      }, [month.start, month.end]);
      // The first run reads the month; the others find it unchanged and reuse what it read.
      const figures = { list, firstLoad: samples[0].load };
      for (const key of Object.keys(samples[0])) figures[key] = median(samples.map((sample) => sample[key]));
      return figures;
    } finally {
      await browser.close();
    }
  } finally {
    await host.stop();
  }
}

export const seconds = (value) => `${(value / 1000).toFixed(3)} s`;

export function goalVerdict(value, goal) {
  return `(goal <= ${seconds(goal)} ${value <= goal ? 'met' : 'MISSED'})`;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const month = historyMonth;
  try {
    const result = await measureHistory(month);
    console.log(`sales history, ${month.orders.toLocaleString('en-US')} orders from ${month.start} to ${month.end}, median of ${runs} runs:`);
    const line = (label, value, goal) => console.log(`  ${label.padEnd(28)} ${seconds(value).padStart(9)}   ${goal === undefined ? '' : goalVerdict(value, goal)}`);
    line('shown after "Go"', result.load, month.loadGoalMs);
    line('order list (backend)', result.list);
    line('sorted by total', result.sort, month.sortGoalMs);
    line('sorted by total, reversed', result.reverse, month.sortGoalMs);
    line('narrowed to cash', result.filter);
    line('scrolled to the middle', result.scroll);
  } catch (error) {
    console.log(`sales history: no measurement (${error.message.split('\n')[0]})`);
  }
  // The test support's browser closes in a test-runner hook that a plain run never reaches.
  process.exit(0);
}
