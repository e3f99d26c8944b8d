// The point-of-sale page's quantities on the real backend: a weighed product takes up to three
// decimals and goes from the quick-add preview to the cart line and the stored order line
// unchanged, a counted one takes whole numbers only, and a quantity past the stock is refused
// with the field left as typed.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { addProduct, cartState, lineOf, ordersToday, withSalesPage } from './support/sales_page.mjs';
import { expectSettled } from './support/settled.mjs';

let host;
let counter = 0;
// A product of its own for each case, so that each accepted case is a line of its own.
const product = (fields) => addProduct(host, { ...fields, name: `${fields.name} ${++counter}` });
const sale = (cart) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null });

before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function openQuickAdd(page, item) {
  await page.fill('#saleSearch', item.name);
  await page.waitForFunction((name) => SalesPage.current.products.searchQuery === name, item.name);
  await page.click(`.sale-item-card[data-item-id="${item.id}"]`);
  await page.waitForSelector('.quick-add-modal');
}

// Empties the quantity field and types TEXT as a person does.
async function typeQuantity(page, text) {
  await page.fill('#quickAddQty', '');
  await page.focus('#quickAddQty');
  await page.keyboard.type(text, { delay: 30 });
}

const previewText = (page) => page.$eval('#quickAddPreview', (preview) => preview.innerText.replace(/\s+/g, ' ').trim());

async function checkOut(page) {
  const before = new Set((await ordersToday(host)).map((order) => order.id));
  await page.keyboard.press('Control+Enter');
  await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
  const order = (await ordersToday(host)).find((candidate) => !before.has(candidate.id));
  return invoke(host, 'orders_get_with_items', { id: order.id });
}

describe('weighed quantities', () => {
  test('a kg quantity of up to three decimals is previewed, put in the cart and stored as typed', async () => {
    const cases = [
      // [price, typed, preview]
      [180, '1.5', 'PKR 270.00 1.5 × PKR 180.00'],
      [180, '0.125', 'PKR 22.50 0.125 × PKR 180.00'],
      [180, '2.375', 'PKR 427.50 2.375 × PKR 180.00'],
      [12.99, '0.125', 'PKR 1.62 0.125 × PKR 12.99'], // 1.62375
      [12.99, '2.375', 'PKR 30.85 2.375 × PKR 12.99'], // 30.85125
    ];
    const items = [];
    for (const [price] of cases) items.push(await product({ name: 'Loose Flour', price, stock: 10, unit: 'kg' }));
    const shown = [];
    let stored;
    await withSalesPage(host, {}, async (page) => {
      for (const [index, [, typed]] of cases.entries()) {
        await openQuickAdd(page, items[index]);
        await typeQuantity(page, typed);
        const preview = await previewText(page);
        await page.click('[data-sales-action="confirmQuickAdd"]');
        await page.waitForFunction((count) => !Modal.isOpen() && SalesPage.current.sale.cart.length === count, index + 1);
        const row = page.locator('#cartItems .cart-item').nth(index);
        shown.push({ preview, qty: (await cartState(page)).cart[index].qty, line: await row.locator('.cart-item-total').textContent() });
      }
      stored = await checkOut(page);
    });
    const lineOfItem = (item) => stored.items.find((line) => line.item_id === item.id);
    cases.forEach(([price, typed, preview], index) => {
      const line = lineOfItem(items[index]);
      const total = /^PKR ([\d.]+)/.exec(preview)[1];
      assert.deepEqual(shown[index], { preview, qty: Number(typed), line: `PKR ${total}` }, `${typed} x ${price}`);
      assert.deepEqual([line.quantity, line.total_amount], [Number(typed), Number(total)], `${typed} x ${price}`);
    });
  });

  test('a cart line of 1.5 kg steps by one kg and stops at the stock', async () => {
    const item = await product({ name: 'Loose Rice', price: 100, stock: 2.5, unit: 'kg' });
    await withSalesPage(host, { sale: sale([lineOf(item, 1.5, { stock: 2.5, unit: 'kg' })]) }, async (page) => {
      await recordToasts(page);
      const qty = () => page.evaluate(() => SalesPage.current.sale.cart.map((line) => line.qty));
      await page.click('#cartItems [data-sales-action="qtyUp"]');
      await expectSettled(page, () => SalesPage.current.sale.cart.map((line) => line.qty), null, [2.5]);
      await page.click('#cartItems [data-sales-action="qtyUp"]');
      await page.waitForFunction(() => window.__toasts.length === 1);
      assert.deepEqual(await recordedToasts(page), ['Maximum stock reached']);
      assert.deepEqual(await qty(), [2.5]);
      await page.click('#cartItems [data-sales-action="qtyDown"]');
      await expectSettled(page, () => SalesPage.current.sale.cart.map((line) => line.qty), null, [1.5]);
    });
  });
});

describe('refused quantities', () => {
  test('a fraction of a counted unit, a fourth decimal and a quantity past the stock are refused and the field keeps them', async () => {
    const cases = [
      // [unit, stock, typed, refusal or null when accepted]
      ['piece', 5, '1.5', 'A quantity in piece is a whole number'],
      ['box', 5, '0.5', 'A quantity in box is a whole number'],
      ['kg', 5, '1.2345', 'A quantity takes at most 3 decimals'],
      ['piece', 5, '6', 'Quantity exceeds available stock'],
      ['kg', 2.5, '2.501', 'Quantity exceeds available stock'],
      ['piece', 5, '5', null],
      ['kg', 2.5, '2.5', null],
    ];
    const items = [];
    for (const [unit, stock] of cases) items.push(await product({ name: 'Counted Cake', price: 20, stock, unit }));
    const stepped = await product({ name: 'Stepped Cake', price: 20, stock: 5 });
    let stored;
    await withSalesPage(host, {}, async (page) => {
      await recordToasts(page);
      let accepted = 0;
      for (const [index, [unit, stock, typed, refusal]] of cases.entries()) {
        const what = `${typed} ${unit} of ${stock}`;
        await openQuickAdd(page, items[index]);
        await typeQuantity(page, typed);
        const toasts = (await recordedToasts(page)).length;
        await page.click('[data-sales-action="confirmQuickAdd"]');
        if (refusal === null) {
          accepted += 1;
          await page.waitForFunction((count) => !Modal.isOpen() && SalesPage.current.sale.cart.length === count, accepted);
          continue;
        }
        await page.waitForFunction((count) => window.__toasts.length > count, toasts);
        assert.equal((await recordedToasts(page)).at(-1), refusal, what);
        assert.equal(await previewText(page), refusal, what);
        assert.equal(await page.inputValue('#quickAddQty'), typed, what);
        assert.equal((await cartState(page)).cart.length, accepted, what);
        await page.click('[data-sales-action="closeDialog"]');
        await page.waitForFunction(() => !Modal.isOpen());
      }
      // The + button at the stock is refused too, and the field keeps the stock.
      await openQuickAdd(page, stepped);
      await typeQuantity(page, '5');
      await page.click('[data-sales-action="modalQty"][data-value="1"]');
      await page.waitForFunction(() => window.__toasts.at(-1) === 'Quantity exceeds available stock');
      assert.equal(await page.inputValue('#quickAddQty'), '5');
      await page.click('[data-sales-action="closeDialog"]');
      await page.waitForFunction(() => !Modal.isOpen());
      stored = await checkOut(page);
    });
    assert.deepEqual(stored.items.map((line) => [line.item_id, line.quantity]).sort(([a], [b]) => a - b),
      [[items[5].id, 5], [items[6].id, 2.5]]);
  });
});
