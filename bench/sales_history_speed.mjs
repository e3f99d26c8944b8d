// How long the sales history page takes to show a year of 100,000 orders (1,000,000 sale lines)
// against a small shop's week of 300 orders, at the first visit (nothing kept) and at the second
// (the shop unchanged), on a standalone till and on a client terminal paired with a LAN server
// that holds the orders. Each figure is the median of a few runs, from "Go" until the first rows
// and the net sales card are drawn, on the page's own clock, after one more frame is painted. The
// goal: the year within twice the small shop's time, for each visit and terminal. With the year on
// the standalone till it also times a sort by total and a scroll to the middle of the list, and
// the backend's share: the first window as the page asks for it, and the range's whole list. One
// run through the test host and headless Chromium; run by hand after `make build`:
//
//   node bench/sales_history_speed.mjs
//
// TILLORA_TEST_HOST names the test host (default build/tillora-test-host). The orders are
// written straight into the database file with the sqlite3 command. pages_speed.mjs reports the
// same figures with the other pages through measureHistory().

import { pathToFileURL } from 'node:url';

import { closeSharedBrowser, invoke, runSql, startHost } from '../tests/e2e/support/host.mjs';
import { openBusinessPage } from '../tests/e2e/support/catalogue_pages.mjs';
import { startClient, startLanServer } from '../tests/e2e/support/paired_terminals.mjs';

export const historyShops = {
  small: { orders: 300, start: '2025-06-01', end: '2025-06-07' },
  year: { orders: 100_000, start: '2025-01-01', end: '2025-12-31' },
  linesPerOrder: 10,
  goalRatio: 2,
};
const runs = 3;

// ORDERS orders of ten lines spread evenly over START to END, every fifth on a customer's credit,
// every third of the others online, every fiftieth partly returned.
function seedOrders(host, { orders, start, end }) {
  const lines = historyShops.linesPerOrder;
  runSql(host, `
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %03d', value), 'Shop', 5, 10 + value % 7, 'piece', 'active', 1, printf('300%09d', value)
      FROM generate_series(1, 200);
    INSERT INTO customers (name, phone) SELECT printf('Customer %03d', value), printf('0300%07d', value) FROM generate_series(1, 200);
    INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, item_count, status, discount_percent, tax_amount, created_at)
      SELECT day, CASE WHEN value % 5 = 0 THEN value % 200 + 1 END,
             CASE WHEN value % 5 = 0 THEN 'credit' WHEN value % 3 = 0 THEN 'online' ELSE 'cash' END,
             100, 90 + value % 40, ${lines}, CASE WHEN value % 50 = 0 THEN 'partial_return' ELSE 'completed' END,
             CASE WHEN value % 7 = 0 THEN 5 ELSE 0 END, 0,
             printf('%s %02d:%02d:%02d', day, value % 12 + 8, value % 60, value % 59)
      FROM (SELECT value, DATE('${start}', printf('+%d days',
              value % CAST(julianday('${end}') - julianday('${start}') + 1 AS INTEGER))) AS day
            FROM generate_series(1, ${orders}));
    INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, cost_price, payment_method, customer_id, order_id, item_discount)
      SELECT (o.id + line.value) % 200 + 1, o.date, 1, 10, 10, 5, o.payment_method, o.customer_id, o.id, 0
      FROM orders o, generate_series(1, ${lines}) line;
    INSERT INTO returns (order_id, return_date, return_type, total_amount, reason, notes)
      SELECT id, date, 'partial', 10, 'other', '' FROM orders WHERE status = 'partial_return';
    INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, total_amount)
      SELECT r.id, 1, 'Product 001', 1, 10, 10 FROM returns r;`);
}

// In the page: waits for WHEN to hold, checking once a frame, then for one more frame, and
// answers the milliseconds since FROM; a toast of error ends it.
function pageWaits() {
  window.__historyAfter = (from, when) => new Promise((done, fail) => {
    const check = () => {
      const failure = [...document.querySelectorAll('#toastContainer .toast.error')].pop();
      if (failure) {
        fail(new Error(failure.textContent));
      } else if (when()) {
        requestAnimationFrame(() => done(performance.now() - from));
      } else {
        requestAnimationFrame(check);
      }
    };
    check();
  });
}

// Opens the page anew through the shell, shows START to END through its own "Go" and answers the
// milliseconds from the press until its first rows and its net sales are drawn. FIRST forgets
// what the pages kept before.
function timeShow(page, { start, end }, first) {
  return page.evaluate(async ([start, end, first]) => {
    if (first && typeof DataVersions !== 'undefined') DataVersions.forget();
    app.navigateTo('salesHistory');
    await window.__historyAfter(performance.now(), () => document.getElementById('historyStartDate'));
    document.getElementById('historyStartDate').value = start;
    document.getElementById('historyEndDate').value = end;
    const from = performance.now();
    document.querySelector('[data-history-action="go"]').click();
    return window.__historyAfter(from, () => {
      const shown = SalesHistoryPage.current;
      return shown.shownRange.end === end && shown.netSales !== null &&
        document.querySelector('#history-orders-table tbody tr[data-order-id]');
    });
  }, [start, end, first]);
}

// On the list shown: the milliseconds of a click on the "Total" header until the rows are drawn
// anew, and of a scroll to the middle of the list until rows are drawn in view.
function timeSortAndScroll(page) {
  return page.evaluate(async () => {
    const table = '#history-orders-table tbody tr[data-order-id]';
    const before = document.querySelector(table);
    const sortFrom = performance.now();
    document.querySelector('#history-orders-table th[data-sort-key="total_amount"]').click();
    const sort = await window.__historyAfter(sortFrom, () => {
      const first = document.querySelector(table);
      return first && first !== before;
    });
    const { scroller } = SalesHistoryPage.current.sortableTable;
    const scrollFrom = performance.now();
    scroller.scrollTop = scroller.scrollHeight / 2;
    const scroll = await window.__historyAfter(scrollFrom, () => {
      const view = scroller.getBoundingClientRect();
      return scroller.scrollTop > 0 && [...document.querySelectorAll(table)].some((row) => {
        const box = row.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      });
    });
    return { sort, scroll };
  });
}

// The backend's share, as the page sees it: the first window the page asks for (where the build
// has it) and the range's whole list.
function timeBackend(page, { start, end }) {
  return page.evaluate(async ([start, end]) => {
    const time = async (read) => {
      const from = performance.now();
      await read();
      return performance.now() - from;
    };
    const window_ = window.api.orders.getWindow
      ? await time(() => window.api.orders.getWindow(start, end, null, null, null, null, 0, 200)) : null;
    const whole = await time(() => window.api.orders.getByDateRange(start, end));
    return { window: window_, whole };
  }, [start, end]);
}

export const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The terminal that shows the orders: a standalone till holding them, or a client terminal of a
// LAN server that holds them. Answers { page host, seeded host, stop() }.
async function terminal(kind) {
  if (kind === 'standalone') {
    const host = await startHost();
    await invoke(host, 'items_get_all');
    return { shows: host, holds: host, stop: () => host.stop() };
  }
  const lan = await startLanServer();
  await invoke(lan.server, 'items_get_all');
  const client = await startClient(lan.url, lan.pairingKey);
  return { shows: client, holds: lan.server, stop: async () => { await client.stop(); await lan.server.stop(); } };
}

// The medians of the first and second visits of SHOP on a terminal of KIND, and with DETAIL the
// sort, the scroll and the backend's share.
async function measureShop(kind, shop, detail) {
  const place = await terminal(kind);
  try {
    seedOrders(place.holds, shop);
    const { browser, page } = await openBusinessPage(place.shows, 'dashboard', '.dashboard-page');
    try {
      await page.evaluate(pageWaits);
      const first = [];
      const again = [];
      for (let run = 0; run < runs; run += 1) {
        first.push(await timeShow(page, shop, true));
        again.push(await timeShow(page, shop, false));
      }
      const figures = { first: median(first), again: median(again) };
      if (detail) Object.assign(figures, await timeSortAndScroll(page), { backend: await timeBackend(page, shop) });
      return figures;
    } finally {
      await browser.close();
    }
  } finally {
    await place.stop();
  }
}

export async function measureHistory() {
  const result = {};
  for (const kind of ['standalone', 'client']) {
    result[kind] = {
      small: await measureShop(kind, historyShops.small, false),
      year: await measureShop(kind, historyShops.year, kind === 'standalone'),
    };
  }
  return result;
}

export const seconds = (value) => `${(value / 1000).toFixed(3)} s`;

export function goalVerdict(value, goal) {
  return `(goal <= ${seconds(goal)} ${value <= goal ? 'met' : 'MISSED'})`;
}

// One line per terminal and visit: the two times, their ratio and the verdict.
export function historyLines(result) {
  const lines = [];
  for (const [kind, shops] of Object.entries(result)) {
    for (const visit of ['first', 'again']) {
      const ratio = shops.year[visit] / shops.small[visit];
      lines.push(`sales history, ${kind}, ${visit === 'first' ? 'first visit' : 'second visit'}: a year of ` +
        `${historyShops.year.orders.toLocaleString('en-US')} orders ${seconds(shops.year[visit])}, a week of ` +
        `${historyShops.small.orders} ${seconds(shops.small[visit])}: ${ratio.toFixed(2)}x ` +
        `(goal <= ${historyShops.goalRatio}x ${ratio <= historyShops.goalRatio ? 'met' : 'MISSED'})`);
    }
  }
  const year = result.standalone.year;
  const backend = year.backend;
  lines.push(`sales history, standalone, the year: sorted by total ${seconds(year.sort)}, scrolled to the middle ` +
    `${seconds(year.scroll)}; backend: first window ${backend.window === null ? 'none' : seconds(backend.window)}, ` +
    `whole list ${seconds(backend.whole)}`);
  return lines;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    for (const line of historyLines(await measureHistory())) console.log(line);
  } catch (error) {
    console.log(`sales history: no measurement (${error.message.split('\n')[0]})`);
  }
  await closeSharedBrowser();
  process.exit(0);
}
