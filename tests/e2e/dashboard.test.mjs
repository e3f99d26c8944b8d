// The dashboard on the real backend: a day's figures as cards, the week as a chart and a table,
// low stock as a short escaped list (the head of a long one, with its count), a late answer
// dropped, a read that fails shown as such (never as 0), one report for two presses of Generate
// Report with a failed open said, the day steps, and the mirrored chart.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, runSql, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { interceptCommands, placeOrder, shopHost } from './support/sales_history.mjs';
import { afterQueuedWork } from './support/page_clock.mjs';
import { recordedToasts } from './support/recorded_toasts.mjs';
import { expectSettled, expectText } from './support/settled.mjs';

const DAY = '2026-03-01';

const withDashboard = (host, body, options) => withBusinessPage(host, 'dashboard', '.dashboard-page', body, options);

// Moves the page to DATE through its date field and waits for that day's badge.
async function showDay(page, date, badge) {
  await page.fill('#dashboardDate', date);
  await expectText(page, '.dashboard-toolbar .badge', badge);
}

const cards = (page) => page.$$eval('.stats-grid .stat-card', (nodes) => nodes.map((card) => [
  card.querySelector('.stat-label').textContent, card.querySelector('.stat-value').textContent,
  card.querySelector('.stat-change').textContent]));

describe('dashboard page', () => {
  let host;
  before(async () => {
    const shop = await shopHost();
    host = shop.host;
    const { items } = shop;
    // Net sales 80 at cost 2 * 5 + 30 = 40, without tax.
    await placeOrder(host, { date: DAY, lines: [[items.bread, 2, 10], [items.cake, 1, 60]] });
    // Online money of another day: the cash card shows it apart from the drawer's balance.
    await placeOrder(host, { date: '2026-01-15', payment: 'online', lines: [[items.bread, 1, 10]] });
    // Never stocked, so low at once; its name is markup that must stay text.
    await invoke(host, 'items_create', { item: { name: '<b>Tea</b>', category: 'Drinks', barcode: '', image_path: '',
      cost_price: 1, selling_price: 2, unit_type: 'box', low_stock_threshold: 5 } });
  });
  after(async () => { await host.stop(); });

  test('a day\'s figures are cards, the week a chart and a table, low stock an escaped list', async () => {
    await withDashboard(host, async (page) => {
      await showDay(page, DAY, 'Mar 1, 2026 (Sun)');
      const shown = await cards(page);
      assert.deepEqual(shown[0], ['Mar 1, 2026 Net Sales', 'PKR 80.00', '1 transactions | Tax: PKR 0.00']);
      assert.deepEqual(shown[3], ["Today's Sales Profit", 'PKR 40.00', 'Net Sales: PKR 80.00 - Cost: PKR 40.00']);
      assert.deepEqual(shown[2].slice(0, 2), ['Cash Balance', 'PKR 80.00']);
      assert.deepEqual(await page.$$eval('.stats-grid .stat-card:nth-child(3) .stat-change', (lines) => lines.map((line) => line.textContent)),
        ['In: PKR 80.00 | Out: PKR 0.00', 'Online: PKR 10.00 (In: PKR 0.00 | Out: PKR 0.00)']);
      assert.equal(await page.$$eval('.stat-card-error', (nodes) => nodes.length), 0);
      const trend = await invoke(host, 'dashboard_get_weekly_trend');
      assert.equal(await page.$$eval('#dashboardTrendChart svg .trend-day', (nodes) => nodes.length), 7);
      const dates = await page.$$eval('#weekly-trend-table tbody tr td:nth-child(2)', (cells) => cells.map((cell) => cell.textContent));
      assert.deepEqual(dates, await page.evaluate((days) => days.map((day) => Utils.formatDate(day.date)), trend));
      const low = await page.$$eval('#dashboardLowStockCard .low-stock-item', (rows) => rows.map((row) =>
        ['.low-stock-name', '.low-stock-category', '.low-stock-qty'].map((part) => row.querySelector(part).textContent)));
      assert.deepEqual(low, [['<b>Tea</b>', 'Drinks', '0 box']]);
      assert.equal(await page.$('#dashboardLowStockCard b'), null);
      await expectText(page, '#dashboardLowStockCard .badge', '1 Items');
    });
  });

  test('the day steps stop at today, and the chart runs from the right in a right-to-left layout', async () => {
    await withDashboard(host, async (page) => {
      assert.equal(await page.$eval('[data-dashboard-action="next"]', (button) => button.disabled), true);
      await page.click('[data-dashboard-action="previous"]');
      await expectText(page, '.stats-grid .stat-card .stat-label', 'Yesterday Net Sales');
      await page.click('[data-dashboard-action="next"]');
      await expectText(page, '.stats-grid .stat-card .stat-label', 'Today Net Sales');
      await page.evaluate(() => { document.documentElement.dir = 'rtl'; return DashboardPage.current.load(); });
      const xs = await page.$$eval('#dashboardTrendChart .trend-label', (labels) => labels.map((label) => Number(label.getAttribute('x'))));
      assert.ok(xs[0] > xs[6], `oldest day at ${xs[0]}, newest at ${xs[6]}`);
    });
  });

  // A first page object's figures, held until a second one has moved to another day, must not
  // be drawn over it. The hold delays the real command; it answers what the backend answers.
  test('an answer for a page or day no longer shown is dropped', async () => {
    await withDashboard(host, async (page) => {
      await page.evaluate(() => {
        const real = window.api.dashboard.getStats;
        let release;
        const held = new Promise((resolve) => { release = resolve; });
        window.__releaseStats = release;
        window.__heldAnswered = false;
        window.api.dashboard.getStats = (...args) => {
          window.api.dashboard.getStats = real;
          return held.then(() => real(...args)).finally(() => { window.__heldAnswered = true; });
        };
        app.navigateTo('dashboard');
      });
      await page.evaluate(() => app.navigateTo('dashboard'));
      await page.waitForSelector('.dashboard-page');
      await page.click('[data-dashboard-action="previous"]');
      await expectText(page, '.stats-grid .stat-card .stat-label', 'Yesterday Net Sales');
      await page.evaluate(() => window.__releaseStats());
      await expectSettled(page, () => window.__heldAnswered, null, true);
      await afterQueuedWork(page);
      assert.equal(await page.textContent('.stats-grid .stat-card .stat-label'), 'Yesterday Net Sales');
    });
  });

  test('two presses of Generate Report make one report, and a failed open says so', async () => {
    const before = (await invoke(host, 'reports_get_history')).length;
    await withDashboard(host, async (page) => {
      const button = '[data-dashboard-action="report"]';
      await page.click(button);
      await page.click(button, { force: true });
      assert.equal(await page.$eval(button, (node) => node.disabled), true);
      await page.evaluate(() => window.__release('reports_generate'));
      // The test host has no desktop to open the workbook with.
      await expectSettled(page, () => (window.__toasts.slice(-1)[0] ?? '').startsWith('Error: No desktop to open '), null, true);
      assert.equal(await page.$eval(button, (node) => node.disabled), false);
      assert.deepEqual(await page.evaluate(() => window.__answered.reports_generate), 1);
      assert.deepEqual((await recordedToasts(page)).slice(0, 2), ['Generating report...', 'Report generated successfully!']);
    }, { initScripts: [[interceptCommands, { hold: ['reports_generate'] }]] });
    assert.equal((await invoke(host, 'reports_get_history')).length, before + 1);
  });
});

// The page is open when a table is dropped behind the program's back, so that its next load
// meets a real failing read.
describe('dashboard reads that fail', () => {
  test('figures that could not be read show an error state, never 0; the others still show', async () => {
    const host = await startHost();
    try {
      await withDashboard(host, async (page) => {
        runSql(host, 'DROP TABLE production;');
        await page.click('#dashboardRefreshBtn');
        await expectSettled(page, () => document.querySelectorAll('.stat-card-error').length, null, 3);
        const shown = await cards(page);
        assert.deepEqual(shown.slice(0, 3).map(([, value, line]) => [value, line]), Array(3).fill(['—', '⚠️ Could not be read']));
        assert.deepEqual(shown[3].slice(1), ['PKR 0.00', 'Net Sales: PKR 0.00 - Cost: PKR 0.00']);
        await expectText(page, '#dashboardSummaryCard .empty-state-text', 'Could not be read');
        assert.equal(await page.$$eval('#dashboardTrendChart .trend-day', (nodes) => nodes.length), 7);
      });
    } finally {
      await host.stop();
    }
  });
});

describe('dashboard low stock of a long list', () => {
  test('shows the eight lowest of twelve with the whole count, and reads only those eight', async () => {
    const host = await startHost();
    try {
      for (let index = 12; index >= 1; index -= 1) {
        const name = `Low ${String(index).padStart(2, '0')}`;
        const item = await invoke(host, 'items_create', { item: { name, category: 'Bread', barcode: '', image_path: '',
          cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 100 } });
        await invoke(host, 'inventory_adjust_stock', { itemId: item.id, quantity: index, notes: null });
      }
      await withDashboard(host, async (page) => {
        await expectText(page, '#dashboardLowStockCard .badge', '12 Items');
        const names = await page.$$eval('#dashboardLowStockCard .low-stock-name', (nodes) => nodes.map((node) => node.textContent));
        assert.deepEqual(names, ['Low 01', 'Low 02', 'Low 03', 'Low 04', 'Low 05', 'Low 06', 'Low 07', 'Low 08']);
        // The shell opens on the dashboard before the test enters it, so it loads more than once.
        const [whole, head] = await page.evaluate(() =>
          [window.__answered.inventory_get_low_stock, window.__answered.inventory_get_low_stock_head]);
        assert.equal(whole, undefined);
        assert.ok(head >= 1);
      }, { initScripts: [[interceptCommands, {}]] });
    } finally {
      await host.stop();
    }
  });
});
