// The point-of-sale page on the real backend after a checkout whose answer was lost: the order
// was stored, the till kept the cart and its key, and the cashier changed the cart before pressing
// checkout again. The till must not print or clear a sale that was never stored; it names the
// stored order and offers it in the sales history, or the changed cart as a sale of its own.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { addProduct, cartState, lineOf, ordersToday, today, withSalesPage } from './support/sales_page.mjs';

let host;
let jug;
let cup;

before(async () => {
  host = await startHost();
  jug = await addProduct(host, { name: 'Jug', price: 120, stock: 10 });
  cup = await addProduct(host, { name: 'Cup', price: 40, stock: 10 });
});
after(async () => { await host.stop(); });

const sale = (cart) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null });

// What the books hold: the day's orders with their lines, the two products' stock, the cash book.
async function books() {
  const orders = await ordersToday(host);
  const lines = await Promise.all(orders.map((order) => invoke(host, 'orders_get_items', { id: order.id })));
  return {
    orders: orders.map((order, i) => ({ id: order.id, total: order.total_amount, lines: lines[i].map((line) => [line.item_name, line.quantity]) })),
    stock: [(await invoke(host, 'items_get_by_id', { id: jug.id })).stock, (await invoke(host, 'items_get_by_id', { id: cup.id })).stock],
    cash: (await invoke(host, 'cash_get_by_date', { date: today() })).map((row) => [row.amount, row.description]),
  };
}

// The checkout through the confirmation dialog, asking for a receipt.
async function checkoutWithReceipt(page) {
  await page.click('#completeBtn');
  await page.click('.checkout-confirm [data-sales-action="confirmPrint"]');
  await page.waitForFunction(() => SalesPage.runningCheckout === null && !SalesPage.current._isProcessing);
}

// The first order reaches the backend, which stores it, but its answer never reaches the till;
// every receipt the till asks for is recorded.
async function loseFirstAnswer(page) {
  const sent = { keys: [], receipts: [] };
  await page.route('**/invoke/orders_create', async (route) => {
    sent.keys.push(JSON.parse(route.request().postData()).orderData.order_key);
    if (sent.keys.length === 1) {
      await route.fetch();
      await route.abort('failed');
    } else {
      await route.continue();
    }
  });
  await page.route('**/invoke/print_receipt', async (route) => {
    sent.receipts.push(JSON.parse(route.request().postData()).data);
    await route.continue();
  });
  return sent;
}

// A lost answer, then one Cup added through the quick-add dialog and checkout pressed again: answers the
// stored order's id and what was sent.
async function changedRetry(page) {
  const start = await books();
  const sent = await loseFirstAnswer(page);
  await checkoutWithReceipt(page);
  assert.equal((await cartState(page)).cart.length, 1);
  const stored = await books();
  assert.equal(stored.orders.length, start.orders.length + 1);
  const storedId = stored.orders.find((order) => !start.orders.some((old) => old.id === order.id)).id;
  assert.deepEqual(stored.stock, [start.stock[0] - (await cartState(page)).cart[0].qty, start.stock[1]]);
  await page.click(`.sale-item-card[data-item-id="${cup.id}"]`);
  await page.click('#modalOverlay.active [data-sales-action="confirmQuickAdd"]');
  await page.waitForFunction(() => SalesPage.current.cart.length === 2);
  await checkoutWithReceipt(page);
  await page.waitForSelector('#modalOverlay.active .checkout-stored-sale');
  return { sent, storedId, stored };
}

describe('a checkout sent again with a changed cart', () => {
  test('names the stored order, stores and prints nothing, and opens that order in the sales history', async () => {
    await withSalesPage(host, { sale: sale([lineOf(jug, 2)]) }, async (page) => {
      const { sent, storedId, stored } = await changedRetry(page);
      assert.equal(await page.textContent('#modalTitle'), 'Sale already stored');
      assert.equal(await page.textContent('.checkout-stored-sale p'),
        `This sale was already stored as order #${storedId}; its cart has changed since`);
      assert.equal(sent.keys.length, 2);
      assert.equal(sent.keys[1], sent.keys[0]);
      assert.deepEqual(await books(), stored);
      assert.deepEqual(stored.orders.find((order) => order.id === storedId).lines, [['Jug', 2]]);
      assert.deepEqual(sent.receipts, []);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.name, line.qty]), [['Jug', 2], ['Cup', 1]]);

      await page.click(`.checkout-stored-sale [data-sales-action="openStoredOrder"]`);
      await page.waitForFunction((id) => document.getElementById('modalTitle').textContent === `📋 Order #${id} Details`, storedId);
      assert.equal(await page.evaluate(() => app.currentPage), 'salesHistory');
      assert.match(await page.textContent('#modalBody'), /Jug/);
      assert.doesNotMatch(await page.textContent('#modalBody'), /Cup/);
      assert.deepEqual(await books(), stored);
    });
  });

  test('sells the changed cart as a new sale under a key of its own and prints its receipt', async () => {
    await withSalesPage(host, { sale: sale([lineOf(jug, 1)]) }, async (page) => {
      const { sent, storedId, stored } = await changedRetry(page);
      await page.click(`.checkout-stored-sale [data-sales-action="sellAsNewSale"]`);
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.cart.length === 0);

      assert.equal(sent.keys.length, 3);
      assert.notEqual(sent.keys[2], sent.keys[0]);
      const now = await books();
      assert.equal(now.orders.length, stored.orders.length + 1);
      const added = now.orders.find((order) => !stored.orders.some((old) => old.id === order.id));
      assert.deepEqual(added.lines, [['Jug', 1], ['Cup', 1]]);
      assert.equal(added.total, 160);
      assert.deepEqual(now.stock, [stored.stock[0] - 1, stored.stock[1] - 1]);
      assert.equal(now.cash.length, stored.cash.length + 1);
      assert.deepEqual(sent.receipts.map((receipt) => receipt.items.map((line) => [line.name, line.qty])), [[['Jug', 1], ['Cup', 1]]]);
    });
  });
});
