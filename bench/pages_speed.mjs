// How long the products page, the stock page and the point-of-sale page take to be ready with a
// large catalogue, against a small one; how fast the products page's search narrows 10,000
// products; on the point-of-sale page with 100,000 products, how fast its search narrows them and
// how fast a scroll to the middle of the product grid is drawn; and how long the sales history
// takes to show and to sort a month of 3,000 orders. The product list column is the backend's share of
// the page's time: one items_get_all as the page sees it. One run through the test host and headless
// Chromium; run by hand after `make build`:
//
//   node bench/pages_speed.mjs
//
// TILLORA_TEST_HOST names the test host (default build/tillora-test-host). The products are
// written straight into the host's database file with the sqlite3 command, which takes a second
// where a hundred thousand commands would take minutes.

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { closeSharedBrowser, invoke, startHost } from '../tests/e2e/support/host.mjs';
import { openBusinessPage } from '../tests/e2e/support/catalogue_pages.mjs';

const SEARCH_DEBOUNCE_MS = 300;
const SALES_SEARCH_DEBOUNCE_MS = 200;

// [products, goal for the ratio to 100 products]
const catalogues = [[100, null], [10_000, 3], [100_000, 6]];
const searchGoalMs = 300;

// A month of orders on the sales history page: [orders, goal for the load, goal for a sort].
const historyMonth = { orders: 3000, loadGoalMs: 1000, sortGoalMs: 200 };

function seedProducts(host, count) {
  const sql = `
    INSERT INTO categories (name) SELECT 'Category ' || value FROM generate_series(1, 20);
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %06d', value), 'Category ' || (value % 20 + 1), value % 500 + 0.25, value % 500 + 10.5,
             CASE value % 3 WHEN 0 THEN 'kg' ELSE 'piece' END, CASE value % 10 WHEN 0 THEN 'inactive' ELSE 'active' END,
             10, printf('200%09d', value)
      FROM generate_series(1, ${count});
    INSERT INTO stock (item_id, current_quantity) SELECT id, id % 40 FROM items;`;
  execFileSync('sqlite3', [join(host.dataDir, 'data', 'business.db')], { input: sql });
}

// Opens the page anew through the shell and answers, from the page's own clock, the milliseconds
// until its rows are drawn and the search field takes input, after one more frame is painted.
// A loading error the page reports ends the measurement.
function timePageReady(page, name, rowSelector, searchSelector) {
  return page.evaluate(([name, rowSelector, searchSelector]) => new Promise((resolve, reject) => {
    const start = performance.now();
    app.navigateTo(name);
    const check = () => {
      const search = document.querySelector(searchSelector);
      const failure = [...document.querySelectorAll('#toastContainer .toast.error')].pop();
      if (failure) {
        reject(new Error(failure.textContent));
      } else if (document.querySelector(rowSelector) && search && !search.disabled) {
        requestAnimationFrame(() => resolve(performance.now() - start));
      } else {
        requestAnimationFrame(check);
      }
    };
    check();
  }), [name, rowSelector, searchSelector]);
}

// The milliseconds the backend takes to answer the product list, seen from the page: the part
// of the page's time that the page itself cannot shorten.
function timeProductList(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    await window.api.items.getAll();
    return performance.now() - start;
  });
}

// Types a name that only one product has into FIELDID and answers the milliseconds after the
// debounce until ROWSELECTOR matches that product alone.
function timeSearch(page, fieldId, rowSelector, debounceMs) {
  return page.evaluate(([fieldId, rowSelector, debounceMs]) => new Promise((resolve) => {
    const field = document.getElementById(fieldId);
    const start = performance.now();
    field.value = 'Product 004321';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    const check = () => {
      if (document.querySelectorAll(rowSelector).length === 1) requestAnimationFrame(() => resolve(performance.now() - start - debounceMs));
      else requestAnimationFrame(check);
    };
    check();
  }), [fieldId, rowSelector, debounceMs]);
}

// Scrolls the point-of-sale grid to its middle and answers the milliseconds until the cards
// there are drawn, after one more frame is painted.
function timeGridScroll(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const grid = document.getElementById('itemsGrid');
    const start = performance.now();
    grid.scrollTop = grid.scrollHeight / 2;
    const check = () => {
      const view = grid.getBoundingClientRect();
      const shown = [...grid.querySelectorAll('.sale-item-card')].some((card) => {
        const box = card.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      });
      if (shown) requestAnimationFrame(() => resolve(performance.now() - start));
      else requestAnimationFrame(check);
    };
    check();
  }));
}

async function measure(count) {
  const host = await startHost();
  try {
    await invoke(host, 'items_get_all');
    seedProducts(host, count);
    // The customers family may not be in the backend yet; the till then sells to walk-ins only.
    const { browser, page } = await openBusinessPage(host, 'items', '#items-table', { standIns: { customers_get_active: [] } });
    try {
      const items = await timePageReady(page, 'items', '#items-table tbody tr[data-item-id]', '#itemSearch');
      const stock = await timePageReady(page, 'production', '#stock-overview-table tbody tr[data-item-id]', '#inventorySearch');
      const sales = await timePageReady(page, 'sales', '#itemsGrid .sale-item-card', '#saleSearch');
      const salesScroll = count === 100_000 ? await timeGridScroll(page) : null;
      const salesSearch = count === 100_000
        ? await timeSearch(page, 'saleSearch', '#itemsGrid .sale-item-card', SALES_SEARCH_DEBOUNCE_MS) : null;
      await timePageReady(page, 'items', '#items-table tbody tr[data-item-id]', '#itemSearch');
      const search = count === 10_000
        ? await timeSearch(page, 'itemSearch', '#items-table tbody tr:not(.table-spacer)', SEARCH_DEBOUNCE_MS) : null;
      const list = await timeProductList(page);
      return { items, stock, sales, salesScroll, salesSearch, search, list };
    } finally {
      await browser.close();
    }
  } finally {
    await host.stop();
  }
}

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
  execFileSync('sqlite3', [join(host.dataDir, 'data', 'business.db')], { input: sql });
}

// Shows the month through the page's own "Go" and answers the milliseconds until its first rows
// are drawn, then the milliseconds a click on the "Total" header takes to draw the sorted rows,
// each after one more frame is painted.
function timeHistoryMonth(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const shown = () => SalesHistoryPage.getInstance();
    document.getElementById('historyStartDate').value = '2026-03-01';
    document.getElementById('historyEndDate').value = '2026-03-30';
    const start = performance.now();
    document.querySelector('[data-history-action="go"]').click();
    const loaded = () => {
      const failure = [...document.querySelectorAll('#toastContainer .toast.error')].pop();
      if (failure) {
        reject(new Error(failure.textContent));
      } else if (shown().shownRange.end === '2026-03-30' && document.querySelector('#history-orders-table tbody tr[data-order-id]')) {
        requestAnimationFrame(() => {
          const load = performance.now() - start;
          const first = document.querySelector('#history-orders-table tbody tr[data-order-id]');
          const sortStart = performance.now();
          document.querySelector('#history-orders-table th[data-sort-key="total_amount"]').click();
          const sorted = () => {
            const top = document.querySelector('#history-orders-table tbody tr[data-order-id]');
            if (top && top !== first) requestAnimationFrame(() => resolve({ load, sort: performance.now() - sortStart }));
            else requestAnimationFrame(sorted);
          };
          sorted();
        });
      } else {
        requestAnimationFrame(loaded);
      }
    };
    loaded();
  }));
}

async function measureHistory(count) {
  const host = await startHost();
  try {
    await invoke(host, 'items_get_all');
    seedMonthOfOrders(host, count);
    const { browser, page } = await openBusinessPage(host, 'salesHistory', '#historyStartDate');
    try {
      const list = await page.evaluate(async () => {
        const start = performance.now();
        await window.api.orders.getByDateRange('2026-03-01', '2026-03-30');
        return performance.now() - start;
      });
      return { ...(await timeHistoryMonth(page)), list };
    } finally {
      await browser.close();
    }
  } finally {
    await host.stop();
  }
}

const ms = (value) => `${(value / 1000).toFixed(3)} s`;
const results = new Map();
for (const [count] of catalogues) {
  try {
    results.set(count, await measure(count));
  } catch (error) {
    console.log(`${count} products: no measurement (${error.message.split('\n')[0]})`);
  }
}

const base = results.get(100);
console.log('products   products page   stock page   sale page   product list   ratio to 100   sale ratio   goal');
for (const [count, goal] of catalogues) {
  const result = results.get(count);
  if (!result || !base) continue;
  const ratio = result.items / base.items;
  const salesRatio = result.sales / base.sales;
  const verdict = goal === null ? '' : `<= ${goal}x ${Math.max(ratio, salesRatio) <= goal ? 'met' : 'MISSED'}`;
  console.log(`${String(count).padStart(8)}   ${ms(result.items).padStart(13)}   ${ms(result.stock).padStart(10)}` +
    `   ${ms(result.sales).padStart(9)}   ${ms(result.list).padStart(12)}   ${ratio.toFixed(2).padStart(11)}x` +
    `   ${salesRatio.toFixed(2).padStart(9)}x   ${verdict}`);
}
const large = results.get(100_000);
if (large) {
  console.log(`sale page, 100,000 products: search narrows them ${ms(large.salesSearch)} after the debounce ` +
    `(goal <= ${ms(searchGoalMs)} ${large.salesSearch <= searchGoalMs ? 'met' : 'MISSED'}); ` +
    `a scroll to the middle of the grid is drawn in ${ms(large.salesScroll)}`);
}
const search = results.get(10_000)?.search ?? NaN;
console.log(`search narrows 10,000 products ${ms(search)} after the debounce ` +
  `(goal <= ${ms(searchGoalMs)} ${search <= searchGoalMs ? 'met' : 'MISSED'})`);

try {
  const month = await measureHistory(historyMonth.orders);
  const verdict = (value, goal) => `(goal <= ${ms(goal)} ${value <= goal ? 'met' : 'MISSED'})`;
  console.log(`sales history, a month of ${historyMonth.orders.toLocaleString('en-US')} orders: shown ${ms(month.load)} ` +
    `${verdict(month.load, historyMonth.loadGoalMs)}, order list ${ms(month.list)}, ` +
    `sorted by total ${ms(month.sort)} ${verdict(month.sort, historyMonth.sortGoalMs)}`);
} catch (error) {
  console.log(`sales history: no measurement (${error.message.split('\n')[0]})`);
}
await closeSharedBrowser();
