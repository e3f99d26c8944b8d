// The point-of-sale page on the real backend after a checkout whose answer was lost: the order
// was stored, the till kept the cart and its key, and the cashier changed the cart before pressing
// checkout again. The till must not print or clear a sale that was never stored; it names the
// stored order and offers it in the sales history, what the order lacks as a sale of its own, or,
// asked for by name, the whole cart again.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { addProduct, cartState, lineOf, ordersToday, reopenSalesPage, today, withSalesPage } from './support/sales_page.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

let host;
let jug;
let cup;

before(async () => {
  host = await startHost();
  jug = await addProduct(host, { name: 'Jug', price: 120, stock: 50 });
  cup = await addProduct(host, { name: 'Cup', price: 40, stock: 50 });
});
after(async () => { await host.stop(); });

const sale = (cart, discountPercent = 0) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent, taxApplied: null });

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
  await page.waitForFunction(() => SalesPage.runningCheckout === null && !SalesPage.current.checkout.isProcessing);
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

// The cart changes of the cashier between the two presses.
const addCup = async (page) => {
  const lines = (await cartState(page)).cart.length;
  await page.click(`.sale-item-card[data-item-id="${cup.id}"]`);
  await page.click('#modalOverlay.active [data-sales-action="confirmQuickAdd"]');
  await page.waitForFunction((count) => SalesPage.current.sale.cart.length === count, lines + 1);
};
const pressOnLine = (action, index, times) => async (page) => {
  for (let i = 0; i < times; i += 1) {
    const qty = (await cartState(page)).cart[index].qty;
    await page.click(`#cartItems [data-sales-action="${action}"][data-index="${index}"]`);
    await page.waitForFunction(([line, before]) => SalesPage.current.sale.cart[line].qty !== before, [index, qty]);
  }
};

// A lost answer, then the cart changed (one Cup added unless told) and checkout pressed again:
// answers the stored order's id, the books as they were then and what was sent.
async function changedRetry(page, change = addCup) {
  const start = await books();
  const sent = await loseFirstAnswer(page);
  await checkoutWithReceipt(page);
  const firstCart = (await cartState(page)).cart;
  assert.equal(firstCart.length, 1);
  const stored = await books();
  assert.equal(stored.orders.length, start.orders.length + 1);
  const storedId = stored.orders.find((order) => !start.orders.some((old) => old.id === order.id)).id;
  assert.deepEqual(stored.stock, [start.stock[0] - firstCart[0].qty, start.stock[1]]);
  await change(page);
  await checkoutWithReceipt(page);
  await page.waitForSelector('#modalOverlay.active .checkout-stored-sale');
  return { sent, storedId, stored };
}

const dialogTexts = (page) => page.$$eval('.checkout-stored-sale p', (paragraphs) => paragraphs.slice(1).map((p) => p.textContent));
const dialogActions = (page) => page.$$eval('.checkout-stored-sale .modal-footer button', (buttons) => buttons.map((b) => [b.dataset.salesAction, b.textContent]));
const newOrder = (now, before) => now.orders.find((order) => !before.orders.some((old) => old.id === order.id));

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

  test('sells the whole cart again only when asked for by that name, under a key of its own', async () => {
    await withSalesPage(host, { sale: sale([lineOf(jug, 1)]) }, async (page) => {
      const { sent, stored } = await changedRetry(page);
      await page.click(`.checkout-stored-sale [data-sales-action="sellWholeCart"]:text-is("Sell the whole cart again")`);
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);

      assert.equal(sent.keys.length, 3);
      assert.notEqual(sent.keys[2], sent.keys[0]);
      const now = await books();
      assert.equal(now.orders.length, stored.orders.length + 1);
      const added = newOrder(now, stored);
      assert.deepEqual(added.lines, [['Jug', 1], ['Cup', 1]]);
      assert.equal(added.total, 160);
      assert.deepEqual(now.stock, [stored.stock[0] - 1, stored.stock[1] - 1]);
      assert.equal(now.cash.length, stored.cash.length + 1);
      assert.deepEqual(sent.receipts.map((receipt) => receipt.items.map((line) => [line.name, line.qty])), [[['Jug', 1], ['Cup', 1]]]);
    });
  });
});

describe("the stored-sale dialog's first choice", () => {
  // [case, cart first sent, order discount, change, what the dialog says beyond the order's
  //  lines (with ID for the stored order), what the new order sells, its total]
  const cases = [
    ['a line added, at the order discount of the cart', [['jug', 2]], 10, addCup,
      ['Order #ID lacks: Cup × 1. Only these can be sold as a new sale.'], [['Cup', 1]], 36],
    ['a quantity raised by two', [['jug', 1]], 0, pressOnLine('qtyUp', 0, 2),
      ['Order #ID lacks: Jug × 2. Only these can be sold as a new sale.'], [['Jug', 2]], 240],
    ['a line added and a quantity lowered by one', [['jug', 3]], 0, async (page) => { await pressOnLine('qtyDown', 0, 1)(page); await addCup(page); },
      ['Order #ID lacks: Cup × 1. Only these can be sold as a new sale.',
        'The cart holds less than order #ID: Jug (3 in the order, 2 in the cart). A sale cannot take goods back: make a return of order #ID in the sales history.'],
      [['Cup', 1]], 40],
  ];
  for (const [name, first, discount, change, texts, sold, total] of cases) {
    test(`sells only what the stored order lacks: ${name}`, async () => {
      const products = { jug, cup };
      const cart = first.map(([key, qty]) => lineOf(products[key], qty));
      await withSalesPage(host, { sale: sale(cart, discount) }, async (page) => {
        const { sent, storedId, stored } = await changedRetry(page, change);
        const holds = `Order #${storedId} holds: ${first.map(([key, qty]) => `${products[key].name} × ${qty}`).join(', ')}.`;
        assert.deepEqual(await dialogTexts(page), [holds, ...texts.map((text) => text.replaceAll('#ID', `#${storedId}`))]);
        if (SHOTS) await page.screenshot({ path: `${SHOTS}/stored-sale-${cases.findIndex((row) => row[0] === name)}.png` });
        assert.deepEqual((await dialogActions(page)).at(-1), ['sellAddedGoods', 'Sell only the added goods']);
        await page.click('.checkout-stored-sale [data-sales-action="sellAddedGoods"]');
        await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);

        const now = await books();
        const added = newOrder(now, stored);
        assert.deepEqual(now.orders.length, stored.orders.length + 1);
        assert.deepEqual(added.lines, sold);
        assert.equal(added.total, total);
        const soldOf = (product) => sold.filter(([line]) => line === product.name).reduce((sum, [, qty]) => sum + qty, 0);
        assert.deepEqual(now.stock, [stored.stock[0] - soldOf(jug), stored.stock[1] - soldOf(cup)]);
        // Each cash-book row names its order, so the rows of the books before stay as they were.
        const booked = now.cash.filter(([, text]) => !stored.cash.some(([, old]) => old === text));
        assert.deepEqual(booked.map(([amount]) => amount), [total]);
        assert.equal(now.cash.length, stored.cash.length + 1);
        assert.equal(new Set(sent.keys).size, 2);
        assert.deepEqual(sent.receipts.map((receipt) => receipt.items.map((line) => [line.name, line.qty])), [sold]);
        assert.deepEqual(await cartState(page).then((state) => state.cart), []);
      });
    });
  }

  test("counts the added goods as stored when that sale's answer was lost too and the page was opened again", async () => {
    await withSalesPage(host, { sale: sale([lineOf(jug, 1)]) }, async (page) => {
      const { sent, storedId, stored } = await changedRetry(page);
      // The answer of the added goods' sale is lost as the first one was.
      await page.unroute('**/invoke/orders_create');
      await page.route('**/invoke/orders_create', async (route) => {
        sent.keys.push(JSON.parse(route.request().postData()).orderData.order_key);
        await route.fetch();
        await route.abort('failed');
      });
      await page.click('.checkout-stored-sale [data-sales-action="sellAddedGoods"]');
      await page.waitForFunction(() => SalesPage.runningCheckout === null && !SalesPage.current.checkout.isProcessing);
      const sold = await books();
      const added = newOrder(sold, stored);
      assert.deepEqual(added.lines, [['Cup', 1]]);

      await page.unroute('**/invoke/orders_create');
      await reopenSalesPage(page);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.name, line.qty]), [['Jug', 1], ['Cup', 1]]);
      await checkoutWithReceipt(page);
      await page.waitForSelector('#modalOverlay.active .checkout-stored-sale');
      const ids = `${storedId}, #${added.id}`;
      assert.deepEqual(await dialogTexts(page), [
        `Order #${ids} holds: Jug × 1, Cup × 1.`,
        `The cart holds the same goods as order #${ids}: there is nothing more to sell.`,
      ]);
      assert.ok(!(await dialogActions(page)).some(([action]) => action === 'sellAddedGoods'));
      assert.deepEqual(await books(), sold);
      assert.equal(new Set(sent.keys).size, 2);
    });
  });

  test('a lowered quantity sells nothing and points to a return of the stored order', async () => {
    await withSalesPage(host, { sale: sale([lineOf(jug, 3)]) }, async (page) => {
      const { storedId, stored } = await changedRetry(page, pressOnLine('qtyDown', 0, 1));
      assert.deepEqual(await dialogTexts(page), [
        `Order #${storedId} holds: Jug × 3.`,
        `The cart holds less than order #${storedId}: Jug (3 in the order, 2 in the cart). A sale cannot take goods back: make a return of order #${storedId} in the sales history.`,
      ]);
      assert.deepEqual(await dialogActions(page), [
        ['closeDialog', 'Cancel'], ['openStoredOrder', `Open order #${storedId}`], ['sellWholeCart', 'Sell the whole cart again'],
      ]);
      await page.click('.checkout-stored-sale [data-sales-action="closeDialog"]');
      assert.deepEqual(await books(), stored);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.name, line.qty]), [['Jug', 2]]);
    });
  });
});
