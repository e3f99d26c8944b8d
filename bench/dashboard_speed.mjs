// How long the dashboard takes to be ready with a year of 1,000,000 sale lines, against an empty
// shop: from the shell's navigation until its figures, chart and lists are drawn and one more
// frame is painted, the median of a few runs on the page's own clock. The goal: within three
// times the empty shop's time plus 0.3 s. pages_speed.mjs reports it with the other pages
// through measureDashboard(); run alone by hand after `make build`:
//
//   node bench/dashboard_speed.mjs
//
// TILLORA_TEST_HOST names the test host (default build/tillora-test-host). The year is written
// straight into the host's database file with the sqlite3 command.

import { pathToFileURL } from 'node:url';

import { closeSharedBrowser, invoke, runSql, startHost } from '../tests/e2e/support/host.mjs';
import { openBusinessPage } from '../tests/e2e/support/catalogue_pages.mjs';

export const dashboardYear = { lines: 1_000_000, linesPerOrder: 5, days: 365, factor: 3, slackMs: 300 };
const runs = 3;

// 200,000 orders of five lines spread over the last year up to today (local dates), every
// hundredth partly returned, with their cash-book rows.
function seedYearOfSales(host, { lines, linesPerOrder, days }) {
  const orders = lines / linesPerOrder;
  const sql = `
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %03d', value), 'Shop', 5, 10 + value % 7, 'piece', 'active', 1, printf('300%09d', value)
      FROM generate_series(1, 200);
    INSERT INTO stock (item_id, current_quantity) SELECT id, id % 40 FROM items;
    INSERT INTO orders (date, payment_method, subtotal, total_amount, item_count, status)
      SELECT DATE('now', 'localtime', printf('-%d days', value % ${days})), 'cash', 50, 50, ${linesPerOrder},
             CASE WHEN value % 100 = 0 THEN 'partial_return' ELSE 'completed' END
      FROM generate_series(1, ${orders});
    INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, payment_method, order_id)
      SELECT (o.id + line.value) % 200 + 1, o.date, 1, 10, 10, 'cash', o.id
      FROM orders o, generate_series(1, ${linesPerOrder}) line;
    INSERT INTO returns (order_id, return_date, return_type, total_amount, reason, notes)
      SELECT id, date, 'partial', 10, 'other', '' FROM orders WHERE status = 'partial_return';
    INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, total_amount)
      SELECT r.id, 1, 'Product 001', 1, 10, 10 FROM returns r;
    INSERT INTO cash_flow (date, type, category, amount, description)
      SELECT date, 'IN', 'Sales', total_amount, printf('Order #%d', id) FROM orders;`;
  runSql(host, sql);
}

// Opens the dashboard anew through the shell and answers the milliseconds until its content is
// drawn, after one more frame is painted.
function timeDashboardReady(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const start = performance.now();
    app.navigateTo('dashboard');
    const check = () => {
      if (document.querySelector('#pageContent .dashboard-page')) requestAnimationFrame(() => resolve(performance.now() - start));
      else requestAnimationFrame(check);
    };
    check();
  }));
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function measureShop(seed) {
  const host = await startHost();
  try {
    await invoke(host, 'items_get_all');
    if (seed) seedYearOfSales(host, dashboardYear);
    const { browser, page } = await openBusinessPage(host, 'dashboard', '.dashboard-page');
    try {
      const samples = [];
      for (let run = 0; run < runs; run += 1) samples.push(await timeDashboardReady(page));
      return median(samples);
    } finally {
      await browser.close();
    }
  } finally {
    await host.stop();
  }
}

// { empty, full, goal } in milliseconds.
export async function measureDashboard() {
  const empty = await measureShop(false);
  const full = await measureShop(true);
  return { empty, full, goal: dashboardYear.factor * empty + dashboardYear.slackMs };
}

export function dashboardLine({ empty, full, goal }) {
  const seconds = (value) => `${(value / 1000).toFixed(3)} s`;
  return `dashboard, ${dashboardYear.lines.toLocaleString('en-US')} sale lines over a year: ready in ${seconds(full)}, ` +
    `empty shop ${seconds(empty)} (goal <= ${dashboardYear.factor}x + ${seconds(dashboardYear.slackMs)} = ${seconds(goal)} ` +
    `${full <= goal ? 'met' : 'MISSED'})`;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  console.log(dashboardLine(await measureDashboard()));
  await closeSharedBrowser();
}
