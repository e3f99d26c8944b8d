// A client terminal paired with a LAN server: its credits, cash-flow and sales-history pages show
// the server's rows, and every day figure, profit figure and seven-day trend figure the client
// gets from the server equals what the server terminal's own commands answer on its database.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openBusinessPage } from './support/catalogue_pages.mjs';
import { invoke } from './support/host.mjs';
import { addCash, addCustomer, placeOrder, setCredit } from './support/ledger_pages.mjs';
import { startClient, startLanServer } from './support/paired_terminals.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

async function addCostedItem(host, name, { cost, price, threshold = 0 }) {
  const created = await invoke(host, 'items_create', { item: {
    name, category: 'Ledger', cost_price: cost, selling_price: price, unit_type: 'piece', low_stock_threshold: threshold,
  } });
  return created.id;
}

// Every figure of the day summary, the day's profit and the trend, by where it sits in the answers.
const dayFigures = [
  ['production count', (day) => day.stats.production.count],
  ['production quantity', (day) => day.stats.production.total_quantity],
  ['production cost', (day) => day.stats.production.total_cost],
  ['sales count', (day) => day.stats.sales.count],
  ['sales quantity', (day) => day.stats.sales.total_quantity],
  ['sales amount', (day) => day.stats.sales.total_amount],
  ['cash in', (day) => day.stats.cash.today_in],
  ['cash out', (day) => day.stats.cash.today_out],
  ['cash balance', (day) => day.stats.cash.total_balance],
  ['items added', (day) => day.stats.items_added],
  ['low stock count', (day) => day.stats.low_stock_count],
  ['profit revenue', (day) => day.profit.total_revenue],
  ['profit cost', (day) => day.profit.total_cost],
  ['profit', (day) => day.profit.profit],
  ['trend dates', (day) => day.trend.map((entry) => entry.date)],
  ['trend sales', (day) => day.trend.map((entry) => entry.sales)],
  ['trend cost', (day) => day.trend.map((entry) => entry.cost)],
  ['trend profit', (day) => day.trend.map((entry) => entry.profit)],
];

describe("a client terminal's ledgers", () => {
  let lan;
  let client;
  let today;
  let ids;
  before(async () => {
    lan = await startLanServer();
    const { server } = lan;
    await setCredit(server, true);
    const trend = await invoke(server, 'dashboard_get_weekly_trend');
    today = trend.at(-1).date;
    const threeDaysAgo = trend.at(-4).date;
    const bread = await addCostedItem(server, 'Bread', { cost: 20, price: 50 });
    await addCostedItem(server, 'Saffron', { cost: 5, price: 9, threshold: 3 });
    await invoke(server, 'production_create', { entry: { item_id: bread, date: today, quantity: 40, notes: 'morning bake' } });
    const customer = await addCustomer(server, 'Server Sadia', '0300-5000001');
    const credit = await placeOrder(server, { customerId: customer, lines: [[bread, 4, 50]], date: today });
    await invoke(server, 'credit_pay_partial', { orderId: credit, amount: 30 });
    const cash = await placeOrder(server, { method: 'cash', lines: [[bread, 2, 50]], date: today });
    const old = await placeOrder(server, { method: 'cash', lines: [[bread, 3, 50]], date: threeDaysAgo });
    // Returned today, it lowers the figures of its order's day.
    await invoke(server, 'returns_create', { orderData: { order_id: old, return_type: 'partial', reason: 'other', notes: '',
      items: [{ item_id: bread, item_name: 'Bread', quantity: 1, unit_price: 50 }] } });
    await invoke(server, 'sales_create', { entry: { item_id: bread, date: today, quantity: 1, selling_price: 45 } });
    const cashIn = await addCash(server, { date: today, type: 'IN', category: 'Other', amount: 75, description: 'Float' });
    const cashOut = await addCash(server, { date: today, type: 'OUT', category: 'Supplies', amount: 12.5, description: 'Flour' });
    ids = { customer, orders: [credit, cash], cash: [cashIn, cashOut] };
    client = await startClient(lan.url, lan.pairingKey);
  });
  after(async () => {
    await client.stop();
    await lan.server.stop();
  });

  test("the credits, cash-flow and sales-history pages show the server's rows", async () => {
    const { browser, page, errors } = await openBusinessPage(client, 'credits', '.credits-list');
    try {
      await page.waitForSelector(`.credit-customer-card[data-customer-id="${ids.customer}"] .credit-amount-value:text-is("PKR 170.00")`);
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-credits.png` });

      await page.evaluate(() => app.navigateTo('cash'));
      for (const id of ids.cash) await page.waitForSelector(`#cashTableContainer tr[data-entry-id="${id}"]`);
      const booked = await invoke(lan.server, 'cash_get_by_date', { date: today });
      assert.equal(await page.locator('#cashTableContainer tr[data-entry-id]').count(), booked.length);
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-cash.png` });

      await page.evaluate(() => app.navigateTo('salesHistory'));
      for (const id of ids.orders) await page.waitForSelector(`#historyTableContainer tr[data-order-id="${id}"]`);
      const listed = await page.$$eval('#historyTableContainer tr[data-order-id]', (rows) => rows.map((row) => Number(row.dataset.orderId)));
      assert.deepEqual(listed.sort(), [...ids.orders].sort());
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/client-sales-history.png` });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  describe("the server's figures through the client equal the server's own commands", () => {
    const figuresOf = async (host) => ({
      stats: await invoke(host, 'dashboard_get_stats', { date: today }),
      profit: await invoke(host, 'sales_get_profit', { date: today }),
      trend: await invoke(host, 'dashboard_get_weekly_trend'),
    });
    let forwarded;
    let own;
    before(async () => {
      forwarded = await figuresOf(client);
      own = await figuresOf(lan.server);
    });
    for (const [figure, read] of dayFigures) {
      test(figure, () => {
        assert.deepEqual(read(forwarded), read(own));
      });
    }
    test('the day holds every kind of row', () => {
      // Figures that are all zero would agree without showing anything.
      for (const [figure, read] of dayFigures.filter(([name]) => !name.startsWith('trend'))) {
        assert.notEqual(read(own), 0, figure);
      }
      assert.ok(own.trend.some((entry, index) => index < 6 && entry.sales !== 0), JSON.stringify(own.trend));
    });
  });
});
