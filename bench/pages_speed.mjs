// How long the products page, the stock page and the point-of-sale page take to be ready with a
// large catalogue, and the dashboard with its low-stock card (a quarter of them are low), against
// a small one, at each page's first visit (its lists read) and at its second with nothing changed
// (its lists kept); how fast the products page's search narrows 10,000
// products; on the point-of-sale page with 100,000 products, how fast its search narrows them and
// how fast a scroll to the middle of the product grid is drawn; and how long the sales history
// takes to show a year of 100,000 orders against a small shop's week, at the first visit and the
// second, on a standalone till and on a client terminal (sales_history_speed.mjs); and on the
// point-of-sale page with a sale of 200 lines, how long a + on one line takes to be drawn; and
// how long the dashboard takes to be ready with a year of 1,000,000 sale lines against an empty
// shop (dashboard_speed.mjs). The product window column is the backend's share of the products
// and stock pages' time: the first window of the list as the pages ask for it. The products and
// stock pages of a client terminal paired with a LAN server on loopback are timed at each
// catalogue size too. One run through the test host and headless
// Chromium; `make bench-pages` builds the test host and runs it (not part of `make test`), or by
// hand after `make build`:
//
//   node bench/pages_speed.mjs
//
// TILLORA_TEST_HOST names the test host (default build/tillora-test-host). The products are
// written straight into the host's database file with the sqlite3 command, which takes a second
// where a hundred thousand commands would take minutes.


import { closeSharedBrowser, invoke, runSql, startHost } from '../tests/e2e/support/host.mjs';
import { openBusinessPage } from '../tests/e2e/support/catalogue_pages.mjs';
import { startClient, startLanServer } from '../tests/e2e/support/paired_terminals.mjs';
import { lineOf, openSalesPage } from '../tests/e2e/support/sales_page.mjs';
import { dashboardLine, measureDashboard } from './dashboard_speed.mjs';
import { seededProductsSql } from './seeded_products.mjs';
import { goalVerdict, historyLines, measureHistory, median, seconds as ms } from './sales_history_speed.mjs';

const SEARCH_DEBOUNCE_MS = 300;
const SALES_SEARCH_DEBOUNCE_MS = 200;

// [products, goal for the ratio to 100 products]
const catalogues = [[100, null], [10_000, 3], [100_000, 6]];
// The products and stock pages read a window of the list, whatever its length, and the till a
// window of its grid: at any size they stay within this ratio of their time at 100 products, at
// both visits.
const windowedPages = ['items', 'stock'];
const windowedGoal = 2;
const searchGoalMs = 300;

function seedProducts(host, count) {
  runSql(host, seededProductsSql(count));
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

// The milliseconds the backend takes to answer the first window of the product list, seen from
// the page: the part of the page's time that the page itself cannot shorten.
function timeProductList(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    await window.api.items.getWindow('', '', '', '', 'asc', 0, ListWindow.BLOCK_ROWS);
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

const Visit = { first: 'first', again: 'again' };
const visitRounds = 3;

// The median milliseconds of each page over VISITROUNDS rounds of VISITS. A first visit forgets
// what the pages kept before it (a build without the kept lists has nothing to forget), so that
// it reads its lists; a visit again finds them kept.
async function timeVisits(page, visits, kind) {
  const samples = {};
  for (let round = 0; round < visitRounds; round += 1) {
    for (const [name, time] of Object.entries(visits)) {
      if (kind === Visit.first) {
        await page.evaluate(() => { if (typeof DataVersions !== 'undefined') DataVersions.forget(); });
      }
      (samples[name] ??= []).push(await time());
    }
  }
  return Object.fromEntries(Object.entries(samples).map(([name, values]) => [name, median(values)]));
}

// The products and stock pages of a client terminal whose server holds COUNT products, at the
// first visit and the next.
async function measureClient(count) {
  const lan = await startLanServer();
  try {
    await invoke(lan.server, 'items_get_all');
    seedProducts(lan.server, count);
    const client = await startClient(lan.url, lan.pairingKey);
    try {
      const { browser, page } = await openBusinessPage(client, 'dashboard', '.dashboard-page');
      try {
        const visit = () => ({
          items: () => timePageReady(page, 'items', '#items-table tbody tr[data-item-id]', '#itemSearch'),
          stock: () => timePageReady(page, 'production', '#stock-overview-table tbody tr[data-item-id]', '#inventorySearch'),
        });
        return { first: await timeVisits(page, visit(), Visit.first), second: await timeVisits(page, visit(), Visit.again) };
      } finally {
        await browser.close();
      }
    } finally {
      await client.stop();
    }
  } finally {
    await lan.server.stop();
  }
}

async function measure(count) {
  const host = await startHost();
  try {
    await invoke(host, 'items_get_all');
    seedProducts(host, count);
    // Opened on the dashboard, which reads no product list, so that each page's first visit
    // reads its lists; the second, with nothing changed, may reuse them.
    const { browser, page } = await openBusinessPage(host, 'dashboard', '.dashboard-page');
    try {
      // The point-of-sale page comes last: the grid's scroll and search are timed on it.
      const visit = () => ({
        dashboard: () => timePageReady(page, 'dashboard', '#dashboardLowStockCard .low-stock-item', '#dashboardDate'),
        items: () => timePageReady(page, 'items', '#items-table tbody tr[data-item-id]', '#itemSearch'),
        stock: () => timePageReady(page, 'production', '#stock-overview-table tbody tr[data-item-id]', '#inventorySearch'),
        sales: () => timePageReady(page, 'sales', '#itemsGrid .sale-item-card', '#saleSearch'),
      });
      const first = await timeVisits(page, visit(), Visit.first);
      const salesScroll = count === 100_000 ? await timeGridScroll(page) : null;
      const salesSearch = count === 100_000
        ? await timeSearch(page, 'saleSearch', '#itemsGrid .sale-item-card', SALES_SEARCH_DEBOUNCE_MS) : null;
      const second = await timeVisits(page, visit(), Visit.again);
      await timePageReady(page, 'items', '#items-table tbody tr[data-item-id]', '#itemSearch');
      const search = count === 10_000
        ? await timeSearch(page, 'itemSearch', '#items-table tbody tr:not(.table-spacer)', SEARCH_DEBOUNCE_MS) : null;
      const list = await timeProductList(page);
      return { first, second, salesScroll, salesSearch, search, list };
    } finally {
      await browser.close();
    }
  } finally {
    await host.stop();
  }
}

// A sale of LINES lines, each of a product of its own; PRESSES presses of + spread over them.
const longCart = { lines: 200, presses: 9, goalMs: 50 };

function seedCartProducts(host, count) {
  const sql = `
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Cart product %03d', value), 'Shop', 5, 10 + value % 7, 'piece', 'active', 1, printf('400%09d', value)
      FROM generate_series(1, ${count});
    INSERT INTO stock (item_id, current_quantity) SELECT id, 1000 FROM items;`;
  runSql(host, sql);
}

// Presses + on the cart line at INDEX and answers the milliseconds until the next frame is
// painted: a task posted from that frame's animation callback runs once it is drawn.
function timeCartPress(page, index) {
  return page.evaluate((index) => new Promise((resolve) => {
    const button = document.querySelector(`#cartItems [data-sales-action="qtyUp"][data-index="${index}"]`);
    const start = performance.now();
    button.click();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now() - start);
      channel.port2.postMessage(null);
    });
  }), index);
}

// The median milliseconds of the presses, on a page that opens with the long sale restored.
async function measureLongCart() {
  const host = await startHost();
  try {
    await invoke(host, 'items_get_all');
    seedCartProducts(host, longCart.lines);
    const items = await invoke(host, 'items_get_all');
    const sale = { cart: items.map((item) => lineOf(item, 1)), selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null };
    const { browser, page } = await openSalesPage(host, { sale });
    try {
      await page.waitForFunction((count) => document.querySelectorAll('#cartItems .cart-item').length === count, longCart.lines);
      const step = Math.floor(longCart.lines / longCart.presses);
      const samples = [];
      for (let press = 0; press < longCart.presses; press += 1) samples.push(await timeCartPress(page, press * step));
      return median(samples);
    } finally {
      await browser.close();
    }
  } finally {
    await host.stop();
  }
}

const results = new Map();
const clientResults = new Map();
for (const [count] of catalogues) {
  try {
    results.set(count, await measure(count));
    clientResults.set(count, await measureClient(count));
  } catch (error) {
    console.log(`${count} products: no measurement (${error.message.split('\n')[0]})`);
  }
}

// [visit, goal for the ratio to 100 products at 100,000]
const visits = [['first', 6], ['second', 3]];
const base = results.get(100);
const pageNames = ['items', 'stock', 'sales', 'dashboard'];
console.log('visit    products   products page   stock page   sale page   dashboard   product window' +
  '   ratios to 100 (products, stock, sale, dashboard)   goal (products and stock; sale and dashboard)');
for (const [visit, goal] of visits) {
  for (const [count, smallGoal] of catalogues) {
    const result = results.get(count);
    if (!result || !base) continue;
    const ratios = pageNames.map((name) => result[visit][name] / base[visit][name]);
    const windowed = ratios.filter((ratio, index) => windowedPages.includes(pageNames[index]));
    const others = ratios.filter((ratio, index) => !windowedPages.includes(pageNames[index]));
    const limit = count === 100_000 ? goal : smallGoal;
    const verdict = limit === null ? ''
      : `<= ${windowedGoal}x ${Math.max(...windowed) <= windowedGoal ? 'met' : 'MISSED'}; ` +
        `<= ${limit}x ${Math.max(...others) <= limit ? 'met' : 'MISSED'}`;
    console.log(`${visit.padEnd(6)}   ${String(count).padStart(8)}   ${ms(result[visit].items).padStart(13)}` +
      `   ${ms(result[visit].stock).padStart(10)}   ${ms(result[visit].sales).padStart(9)}` +
      `   ${ms(result[visit].dashboard).padStart(9)}   ${ms(result.list).padStart(14)}` +
      `   ${ratios.map((ratio) => `${ratio.toFixed(2)}x`).join(', ').padStart(48)}   ${verdict}`);
  }
}
for (const [visit] of visits) {
  for (const [count] of catalogues.slice(1)) {
    const result = results.get(count);
    if (!result || !base) continue;
    const ratio = result[visit].sales / base[visit].sales;
    console.log(`sale page, ${visit} visit, ${count.toLocaleString('en-US')} products: ${ratio.toFixed(2)}x its time at 100 ` +
      `(goal <= ${windowedGoal}x ${ratio <= windowedGoal ? 'met' : 'MISSED'})`);
  }
}
const clientBase = clientResults.get(100);
console.log('client terminal   products   products page   stock page   ratios to 100 (products, stock)   goal');
for (const [visit] of visits) {
  for (const [count] of catalogues) {
    const result = clientResults.get(count);
    if (!result || !clientBase) continue;
    const ratios = windowedPages.map((name) => result[visit][name] / clientBase[visit][name]);
    const verdict = count === 100 ? '' : `<= ${windowedGoal}x ${Math.max(...ratios) <= windowedGoal ? 'met' : 'MISSED'}`;
    console.log(`${visit.padEnd(6)}            ${String(count).padStart(8)}   ${ms(result[visit].items).padStart(13)}` +
      `   ${ms(result[visit].stock).padStart(10)}   ${ratios.map((ratio) => `${ratio.toFixed(2)}x`).join(', ').padStart(31)}   ${verdict}`);
  }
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
  for (const line of historyLines(await measureHistory())) console.log(line);
} catch (error) {
  console.log(`sales history: no measurement (${error.message.split('\n')[0]})`);
}
try {
  const press = await measureLongCart();
  console.log(`sale page, a sale of ${longCart.lines} lines: a + on a line is drawn in ${ms(press)}, ` +
    `median of ${longCart.presses} ${goalVerdict(press, longCart.goalMs)}`);
} catch (error) {
  console.log(`sale page, a sale of ${longCart.lines} lines: no measurement (${error.message.split('\n')[0]})`);
}
try {
  console.log(dashboardLine(await measureDashboard()));
} catch (error) {
  console.log(`dashboard: no measurement (${error.message.split('\n')[0]})`);
}
await closeSharedBrowser();
