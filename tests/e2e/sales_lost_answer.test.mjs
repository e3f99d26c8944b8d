// The point-of-sale page of a client terminal whose order got no answer from its LAN server: the
// till says in plain words that the sale may or may not be stored, asks the server under the
// checkout's key, keeps asking while the server is gone, and then finishes the stored sale or
// keeps the cart of a sale never stored. The server's address is never shown.

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { startClientBehindProxy } from './support/paired_terminals.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { addProduct, cartState, lineOf, today, withSalesPage } from './support/sales_page.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

let lan;
let proxy;
let eggs;

before(async () => {
  lan = await startClientBehindProxy();
  proxy = lan.proxy;
  eggs = await addProduct(lan.server, { name: 'Eggs', price: 3.78, stock: 50 });
});
after(async () => { await lan.stop(); });
beforeEach(() => { proxy.cutOff(null); });

const sale = (cart) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null });
const isOrderSent = (method, path) => method === 'POST' && path === '/api/orders';
// A test that accepts only the first request it is asked about.
const firstOnly = (accepts) => {
  let cut = false;
  return (method, path) => {
    if (cut || !accepts(method, path)) return false;
    cut = true;
    return true;
  };
};

// The server's books: its orders of the day with their lines, the stock of Eggs, the cash book.
async function books() {
  const orders = await invoke(lan.server, 'orders_get_by_date', { date: today() });
  const lines = await Promise.all(orders.map((order) => invoke(lan.server, 'orders_get_items', { id: order.id })));
  return {
    orders: orders.map((order, i) => ({ id: order.id, total: order.total_amount, lines: lines[i].map((line) => [line.item_name, line.quantity]) })),
    stock: (await invoke(lan.server, 'items_get_by_id', { id: eggs.id })).stock,
    cash: (await invoke(lan.server, 'cash_get_by_date', { date: today() })).map((row) => row.amount),
  };
}

const newest = (books) => books.orders.reduce((a, b) => (a.id > b.id ? a : b));

async function checkoutWithReceipt(page) {
  await page.click('#completeBtn');
  await page.click('.checkout-confirm [data-sales-action="confirmPrint"]');
}

const lostAnswer = (page, state) => page.waitForSelector(`#modalOverlay.active .checkout-lost-answer[data-state="${state}"]`);
const lostAnswerText = (page) => page.textContent('.checkout-lost-answer-text');
const checkoutEnded = (page) => page.waitForFunction(() => SalesPage.runningCheckout === null && !SalesPage.current.checkout.isProcessing);
const savedCart = (page) => page.evaluate(() => {
  const saved = JSON.parse(localStorage.getItem(`pos_cart_${localStorage.getItem('pos_device_id')}`) || 'null');
  return saved ? saved.cart.map((line) => [line.name, line.qty]) : [];
});

async function recordReceipts(page) {
  const receipts = [];
  await page.route('**/invoke/print_receipt', async (route) => {
    receipts.push(JSON.parse(route.request().postData()).data);
    await route.continue();
  });
  return receipts;
}

// No toast names the server's address or the transport's words.
async function assertNoRawError(page) {
  for (const text of await recordedToasts(page)) assert.doesNotMatch(text, /http:|Network error/, text);
}

describe('an order whose answer never came', () => {
  test('stored by the server: the check names the order, and the till finishes it once, with its receipt', async () => {
    await withSalesPage(lan.client, { sale: sale([lineOf(eggs, 2)]) }, async (page) => {
      await recordToasts(page);
      const receipts = await recordReceipts(page);
      const start = await books();
      proxy.loseNextAnswer(isOrderSent);
      await checkoutWithReceipt(page);
      await lostAnswer(page, 'stored');
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/lost-answer-stored.png` });
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);

      const now = await books();
      assert.equal(now.orders.length, start.orders.length + 1);
      const stored = newest(now);
      assert.equal(await lostAnswerText(page), `The server has the sale: it was stored as order #${stored.id}. The till finishes it now.`);
      assert.deepEqual(stored.lines, [['Eggs', 2]]);
      assert.equal(now.stock, start.stock - 2);
      assert.deepEqual(now.cash.slice().sort(), [...start.cash, 7.56].sort());
      assert.deepEqual(receipts.map((receipt) => [receipt.receiptNo, receipt.totals.total]),
        [[`ORD-${String(stored.id).padStart(6, '0')}`, 7.56]]);
      assert.deepEqual(await savedCart(page), []);
      await assertNoRawError(page);
    });
  });

  test('never reached by the server: the check says it was not stored, the cart stays, and is sold once when completed again', async () => {
    await withSalesPage(lan.client, { sale: sale([lineOf(eggs, 1)]) }, async (page) => {
      await recordToasts(page);
      const start = await books();
      proxy.cutOff(firstOnly(isOrderSent));
      await checkoutWithReceipt(page);
      await lostAnswer(page, 'notStored');
      await checkoutEnded(page);
      assert.equal(await lostAnswerText(page), 'The sale was not stored. The cart is kept: complete the sale again when ready.');
      assert.deepEqual(await books(), start);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.name, line.qty]), [['Eggs', 1]]);

      await page.click('#modalOverlay.active [data-sales-action="closeDialog"]');
      await checkoutWithReceipt(page);
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
      const now = await books();
      assert.equal(now.orders.length, start.orders.length + 1);
      assert.deepEqual(newest(now).lines, [['Eggs', 1]]);
      assert.equal(now.stock, start.stock - 1);
      await assertNoRawError(page);
    });
  });

  test('with the server gone: says it cannot be reached and nothing is known stored yet, keeps the cart, and asks until the server answers', async () => {
    await withSalesPage(lan.client, { sale: sale([lineOf(eggs, 3)]) }, async (page) => {
      await recordToasts(page);
      const start = await books();
      proxy.cutOff(() => true);
      await checkoutWithReceipt(page);
      await lostAnswer(page, 'unreachable');
      if (SHOTS) await page.screenshot({ path: `${SHOTS}/lost-answer-unreachable.png` });
      assert.equal(await lostAnswerText(page),
        'The server cannot be reached, so it is not known yet whether the sale was stored. The till keeps asking; the cart is kept.');
      // The failed order itself brings up the lost screen, without waiting for the next poll.
      await page.waitForSelector('#serverDisconnectedOverlay');
      assert.deepEqual(await savedCart(page), [['Eggs', 3]]);
      assert.deepEqual(await books(), start);

      proxy.cutOff(null);
      await lostAnswer(page, 'notStored');
      assert.deepEqual(await books(), start);
      assert.deepEqual(await savedCart(page), [['Eggs', 3]]);
      await assertNoRawError(page);
    });
  });
});
