// The point-of-sale page without a mouse, on the real backend: where the focus goes after each
// cart action, and a cash sale and a credit sale made with the keyboard alone, counting the keys.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { seededHost } from './support/catalogue_pages.mjs';
import { addCustomer, setCredit } from './support/ledger_pages.mjs';
import { addProduct, cartState, lineOf, ordersToday, withSalesPage } from './support/sales_page.mjs';
import { pressKeys } from './support/device_keys.mjs';

let host;
let counter = 0;
const product = (fields) => addProduct(host, { ...fields, name: `${fields.name} ${++counter}` });

before(async () => {
  host = await seededHost();
  await setCredit(host, true);
});
after(async () => { await host.stop(); });

// The focused control, named as the cases below name it: #id, action[line, value or "card"], or
// its class. Run in the page.
function focusName() {
  const active = document.activeElement;
  if (!active || active === document.body) return 'body';
  if (active.id) return `#${active.id}`;
  const { salesAction: action, index, value, itemId } = active.dataset;
  if (!action) return active.className;
  if (index !== undefined) return `${action}[${index}]`;
  if (value !== undefined) return `${action}[${value}]`;
  return itemId !== undefined ? `${action}[card]` : action;
}

const focused = (page) => page.evaluate(focusName);
const waitForFocus = (page, name) => page.waitForFunction(`(${focusName})() === ${JSON.stringify(name)}`);

describe('the focus after a cart action', () => {
  let tea;
  let cake;
  let customerId;
  before(async () => {
    tea = await product({ name: 'Focus Tea', price: 100 });
    cake = await product({ name: 'Focus Cake', price: 250 });
    customerId = await addCustomer(host, `Focus Customer ${Date.now()}`, '0300-1112223');
  });

  test('stays on the control drawn again, goes to the line that took a gone line\'s place, or to the search', async () => {
    const line = (item, qty) => lineOf(item, qty, { stock: 50 });
    const customer = () => ({ id: customerId, name: 'Focus Customer', phone: '0300-1112223' });
    // [what, lines [item, qty], customer chosen, control focused first, keys, focus afterwards,
    //  quantities afterwards]
    const cases = [
      ['+ by Enter', [['tea', 1], ['cake', 1]], false, '[data-sales-action="qtyUp"][data-index="0"]', ['Enter'], 'qtyUp[0]', [2, 1]],
      ['+ by Enter twice', [['tea', 1], ['cake', 1]], false, '[data-sales-action="qtyUp"][data-index="1"]', ['Enter', 'Enter'], 'qtyUp[1]', [1, 3]],
      ['− by Space', [['tea', 1], ['cake', 2]], false, '[data-sales-action="qtyDown"][data-index="1"]', [' '], 'qtyDown[1]', [1, 1]],
      ['− to nothing on the first line', [['tea', 1], ['cake', 2]], false, '[data-sales-action="qtyDown"][data-index="0"]', ['Enter'], 'qtyDown[0]', [2]],
      ['remove on the first line', [['tea', 1], ['cake', 2]], false, '[data-sales-action="removeLine"][data-index="0"]', ['Enter'], 'removeLine[0]', [2]],
      ['remove on the last line', [['tea', 3], ['cake', 2]], false, '[data-sales-action="removeLine"][data-index="1"]', ['Enter'], 'removeLine[0]', [3]],
      ['remove on the only line', [['tea', 1]], false, '[data-sales-action="removeLine"][data-index="0"]', ['Enter'], '#saleSearch', []],
      ['a payment method', [['tea', 1]], false, '[data-sales-action="payment"][data-value="online"]', ['Enter'], 'payment[online]', [1]],
      ['the credit payment by Space', [['tea', 1]], false, '[data-sales-action="payment"][data-value="credit"]', [' '], 'payment[credit]', [1]],
      ['a customer taken from the list', [['tea', 1]], false, '#customerSearch', ['ArrowDown', 'ArrowDown', 'Enter'], 'clearCustomer', [1]],
      ['the walk-in customer taken from the list', [['tea', 1]], false, '#customerSearch', ['ArrowDown', 'Enter'], '#saleSearch', [1]],
      ['the customer let go', [['tea', 1]], true, '.btn-change-customer', ['Enter'], '#saleSearch', [1]],
      ['a discount preset, which draws no control again', [['tea', 1]], false, '[data-sales-action="presetDiscount"][data-value="10"]', ['Enter'], 'presetDiscount[10]', [1]],
      ['Space on the card of a product in the cart', [['tea', 1]], false, `[data-item-id="${tea.id}"]`, [' '], 'addToCart[card]', [2]],
      ['Enter on the card of a product in the cart', [['tea', 1]], false, `[data-item-id="${tea.id}"]`, ['Enter'], 'addToCart[card]', [2]],
      ['Space on a new product\'s card, then Enter in its dialog', [['tea', 1]], false, `[data-item-id="${cake.id}"]`, [' ', 'dialog', 'Enter'], 'addToCart[card]', [1, 1]],
      ['Enter on a new product\'s card, then Escape', [['tea', 1]], false, `[data-item-id="${cake.id}"]`, ['Enter', 'dialog', 'Escape'], 'addToCart[card]', [1]],
    ];
    await withSalesPage(host, {}, async (page) => {
      // The search names both products, so that their cards are drawn.
      await page.focus('#saleSearch');
      await page.keyboard.type('Focus ', { delay: 20 });
      await page.waitForFunction(([a, b]) => document.querySelector(`[data-item-id="${a}"]`) && document.querySelector(`[data-item-id="${b}"]`), [tea.id, cake.id]);
      for (const [what, lines, chosen, start, keys, wanted, quantities] of cases) {
        const items = { tea, cake };
        await page.evaluate(([cart, chosenCustomer]) => {
          const sale = SalesPage.current.sale;
          sale.cart = cart;
          sale.selectedCustomer = chosenCustomer;
          sale.paymentMethod = 'cash';
          sale.discountPercent = 0;
          SalesPage.current.redrawSale();
        }, [lines.map(([name, qty]) => line(items[name], qty)), chosen ? customer() : null]);
        await page.waitForSelector(`[data-item-id="${tea.id}"]`);
        await page.focus(start);
        for (const key of keys) {
          if (key === 'dialog') await page.waitForFunction(() => document.activeElement.id === 'quickAddQty');
          else await page.keyboard.press(key);
        }
        await waitForFocus(page, wanted).catch(async () => assert.fail(`${what}: focus on ${await focused(page)}, not ${wanted}`));
        assert.deepEqual((await cartState(page)).cart.map((entry) => entry.qty), quantities, what);
      }
    });
  });
});

// Counts the keys pressed and types as a person does, a key at a time.
function keyboardOf(page) {
  const keys = {
    count: 0,
    async press(key, times = 1) {
      for (let step = 0; step < times; step += 1) {
        await page.keyboard.press(key);
        keys.count += 1;
      }
    },
    async type(text) {
      await page.keyboard.type(text, { delay: 40 });
      keys.count += text.length;
    },
    // Tab (Shift+Tab when BACK) until the focused control is NAME; answers the presses.
    async tabTo(name, { back = false } = {}) {
      for (let presses = 1; presses <= 60; presses += 1) {
        await keys.press(back ? 'Shift+Tab' : 'Tab');
        if (await focused(page) === name) return presses;
      }
      throw new Error(`no ${name} within 60 presses; focus on ${await focused(page)}`);
    },
  };
  return keys;
}

describe('a sale made with the keyboard alone', () => {
  // F2 and Enter on the dialog's focused confirm; answers the stored order once the focus is
  // back on FIELD.
  const completeWithKeys = async (page, keys, field) => {
    await keys.press('F2');
    await page.waitForSelector('.checkout-confirm');
    await keys.press('Enter');
    await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
    await waitForFocus(page, field);
    const [order] = (await ordersToday(host)).sort((a, b) => b.id - a.id);
    return invoke(host, 'orders_get_with_items', { id: order.id });
  };

  test('a cash sale: search, add, change the quantity, complete, and the focus back on the search', async () => {
    const item = await product({ name: 'Keyed Kettle', price: 120, stock: 20 });
    await withSalesPage(host, {}, async (page) => {
      const keys = keyboardOf(page);
      const orders = (await ordersToday(host)).length;
      await keys.press('/');
      assert.equal(await focused(page), '#saleSearch');
      await keys.type(item.name);
      await page.waitForFunction((id) => document.querySelectorAll('.sale-item-card').length === 1 &&
        document.querySelector(`[data-item-id="${id}"]`), item.id);
      const toCard = await keys.tabTo('addToCart[card]');
      await keys.press(' ');
      await page.waitForFunction(() => document.activeElement.id === 'quickAddQty');
      await keys.press('Enter');
      await waitForFocus(page, 'addToCart[card]');
      const toPlus = await keys.tabTo('qtyUp[0]');
      await keys.press('Enter', 2);
      await waitForFocus(page, 'qtyUp[0]');
      await page.waitForFunction(() => SalesPage.current.sale.cart[0].qty === 3);
      const toCash = await keys.tabTo('payment[cash]');
      await keys.press('Enter');
      await waitForFocus(page, 'payment[cash]');
      const order = await completeWithKeys(page, keys, '#saleSearch');
      assert.equal((await ordersToday(host)).length, orders + 1);
      assert.equal(order.payment_method, 'cash');
      assert.deepEqual(order.items.map((line) => [line.item_id, line.quantity]), [[item.id, 3]]);
      console.log(`cash sale: ${keys.count} keys (${item.name.length} typed; Tabs: ${toCard} to the card, ${toPlus} to +, ${toCash} to cash)`);
    });
  });

  test('a credit sale: a scan into the barcode field, change the quantity, credit, the customer, complete, and the focus back on the barcode field', async () => {
    const code = `4020${String(Date.now()).slice(-9)}`;
    const item = await product({ name: 'Keyed Kettle', price: 150, stock: 20, barcode: code });
    const name = `Keyed Customer ${Date.now()}`;
    const customerId = await addCustomer(host, name, '0300-4445556');
    await withSalesPage(host, {}, async (page) => {
      const keys = keyboardOf(page);
      await keys.press('/');
      await keys.press('Tab');
      assert.equal(await focused(page), '#barcodeInput');
      // The scanner's keys, 5 ms apart, and its Enter.
      await pressKeys(page, code, { enter: true });
      keys.count += code.length + 1;
      await page.waitForFunction(() => SalesPage.current.sale.cart.length === 1);
      const toPlus = await keys.tabTo('qtyUp[0]');
      await keys.press('Enter');
      await page.waitForFunction(() => SalesPage.current.sale.cart[0].qty === 2);
      const toCredit = await keys.tabTo('payment[credit]');
      await keys.press('Enter');
      await waitForFocus(page, 'payment[credit]');
      const toCustomer = await keys.tabTo('#customerSearch', { back: true });
      await keys.type(name);
      await page.waitForFunction(() => document.querySelectorAll('#customerDropdown [role="option"]').length === 2);
      await keys.press('ArrowDown', 2);
      await keys.press('Enter');
      await waitForFocus(page, 'clearCustomer');
      const order = await completeWithKeys(page, keys, '#barcodeInput');
      assert.equal(order.payment_method, 'credit');
      assert.equal(order.customer_id, customerId);
      assert.deepEqual(order.items.map((line) => [line.item_id, line.quantity]), [[item.id, 2]]);
      console.log(`credit sale: ${keys.count} keys (${code.length + 1} scanned, ${name.length} typed; Tabs: ${toPlus} to +, ${toCredit} to credit, ` +
        `${toCustomer} back to the customer)`);
    });
  });
});
