// The point-of-sale page from the keyboard, on the real backend with the sample data: fast typing
// against the barcode scanner's detection, numbers typed at any speed into the cart's and the
// quick-add dialog's fields as the stored order keeps them, the customer list's keys, and F2 then
// Enter.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { seededHost } from './support/catalogue_pages.mjs';
import { addCustomer } from './support/ledger_pages.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { recordedToasts } from './support/recorded_toasts.mjs';
import { addProduct, cartState, lineOf, ordersToday, withSalesPage } from './support/sales_page.mjs';
import { typeNumber, typingCases } from './support/typed_numbers.mjs';

let host;
let counter = 0;
const product = (fields) => addProduct(host, { ...fields, name: `${fields.name} ${++counter}` });
const sale = (cart) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null });

before(async () => { host = await seededHost(); });
after(async () => { await host.stop(); });

// The page's clock stands still from now on, so keys typed 30 ms apart on the real clock are a
// burst however busy the machine, and a burst ends only when the test moves the clock on. It
// is stopped before a field is touched, so that no timer of the field's own runs meanwhile.
const stopClock = (page) => stopClockAt(page, Date.now());

describe('fast typing', () => {
  const fields = [
    // [field, selector, typed, how the burst ends, field afterwards]
    ['the product search', '#saleSearch', 'Espresso', 'a pause', 'Espresso'],
    ['the customer search', '#customerSearch', 'Espresso', 'a pause', 'Espresso'],
    ['the barcode field', '#barcodeInput', 'Espresso', 'a pause', 'Espresso'],
    ['the discount field', '#discountInput', '12.75', 'a pause', '12.75'],
    ['the discount field', '#discountInput', '12.75', 'an Enter that names no product', '12.75'],
  ];
  for (const [field, selector, typed, end, expected] of fields) {
    test(`typed fast into ${field}, ended by ${end}, every key stays in the field`, async () => {
      await withSalesPage(host, {}, async (page) => {
        await stopClock(page);
        await page.fill(selector, '');
        await page.focus(selector);
        await page.keyboard.type(typed, { delay: 30 });
        if (end === 'a pause') await page.clock.runFor(500);
        else await page.keyboard.press('Enter');
        await page.waitForFunction(([wanted, text]) => document.querySelector(wanted).value === text, [selector, expected]);
        if (selector === '#discountInput') {
          await page.clock.runFor(300);
          assert.equal((await cartState(page)).discountPercent, Number(expected));
        }
      });
    });
  }

  test('a real scan typed as fast into the barcode field still adds its product and empties the field', async () => {
    const code = `4009${String(Date.now()).slice(-9)}`;
    const item = await product({ name: 'Espresso', price: 300, barcode: code });
    await withSalesPage(host, {}, async (page) => {
      await stopClock(page);
      await page.focus('#barcodeInput');
      await page.keyboard.type(code, { delay: 30 });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => SalesPage.current.cart.length > 0);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty]), [[item.id, 1]]);
      assert.equal(await page.inputValue('#barcodeInput'), '');
    });
  });
});

describe('numbers typed at any speed', () => {
  // Grams, so that a quantity keeps its decimals; no cost, so that no discount is capped below 100 %.
  const looseTea = (name) => product({ name, price: 100, stock: 5000, unit: 'g' });
  let item;
  before(async () => { item = await looseTea('Loose Tea'); });

  const searchFor = async (page, text) => {
    await page.fill('#saleSearch', text);
    await page.waitForFunction((wanted) => SalesPage.current.searchQuery === wanted, text);
  };
  const checkOut = async (page) => {
    await page.keyboard.press('Control+Enter');
    await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.cart.length === 0);
    const [order] = (await ordersToday(host)).sort((a, b) => b.id - a.id);
    return invoke(host, 'orders_get_with_items', { id: order.id });
  };

  test('the order discount stores the number as typed at 10, 20 and 60 ms a key, within 0 to 100', async () => {
    const stored = { '12.50': 12.5, '99.99': 99.99, '0.05': 0.05, '1234.5': 100, '-3': 0 };
    await withSalesPage(host, {}, async (page) => {
      await searchFor(page, item.name);
      for (const { text, delay } of typingCases()) {
        await page.click(`.sale-item-card[data-item-id="${item.id}"]`);
        await page.click('[data-sales-action="confirmQuickAdd"]');
        await page.waitForFunction(() => !Modal.isOpen() && SalesPage.current.cart.length === 1);
        await typeNumber(page, '#discountInput', text, delay);
        assert.equal((await checkOut(page)).discount_percent, stored[text], `${text} at ${delay} ms`);
      }
    });
  });

  const refused = (toast) => ({ toast });
  const fields = [
    // [field, selector, its quick-add tab, what the stored line holds of it, what it holds for
    //  each typed text or the refusal's toast]
    ['quantity', '#quickAddQty', 'standard', (line) => line.quantity,
      { '12.50': 12.5, '99.99': 99.99, '0.05': 0.05, '1234.5': 1234.5, '-3': refused('Please enter a valid quantity') }],
    ['custom price', '#quickAddPrice', 'custom', (line) => line.selling_price,
      { '12.50': 12.5, '99.99': 99.99, '0.05': 0.05, '1234.5': 1234.5, '-3': refused('Please enter a valid price') }],
    ['discount', '#quickAddDiscount', 'discount', (line) => line.item_discount,
      { '12.50': 12.5, '99.99': 99.99, '0.05': 0.05, '1234.5': refused('Please enter a valid discount (0-100%)'),
        '-3': refused('Please enter a valid discount (0-100%)') }],
  ];
  for (const [field, selector, tab, storedOf, outcomes] of fields) {
    test(`the quick-add ${field} shows and stores the number as typed at 10, 20 and 60 ms a key, or refuses it`, async () => {
      // A product of its own for each case, so that every accepted case is a line of one order.
      const cases = [];
      for (const typing of typingCases()) cases.push({ ...typing, item: await looseTea(`Typed ${field}`) });
      await withSalesPage(host, {}, async (page) => {
        await searchFor(page, `Typed ${field}`);
        const kept = [];
        for (const { text, delay, item: typedItem } of cases) {
          const what = `${text} at ${delay} ms`;
          const outcome = outcomes[text];
          await page.click(`.sale-item-card[data-item-id="${typedItem.id}"]`);
          await page.waitForSelector('.quick-add-modal');
          if (tab !== 'standard') await page.click(`.pricing-tab[data-value="${tab}"]`);
          await typeNumber(page, selector, text, delay);
          assert.equal(await page.inputValue(selector), text, what);
          const toasts = (await recordedToasts(page)).length;
          await page.click('[data-sales-action="confirmQuickAdd"]');
          if (outcome.toast) {
            await page.waitForFunction((count) => window.__toasts.length > count, toasts);
            assert.equal((await recordedToasts(page)).at(-1), outcome.toast, what);
            await page.click('[data-sales-action="closeDialog"]');
          } else {
            kept.push([typedItem.id, outcome]);
          }
          await page.waitForFunction(() => !Modal.isOpen());
          assert.equal((await cartState(page)).cart.length, kept.length, what);
        }
        const order = await checkOut(page);
        assert.deepEqual(order.items.map((line) => [line.item_id, storedOf(line)]).sort(([a], [b]) => a - b), kept);
      });
    });
  }

  test('a scanner burst 5 ms a key into the order discount adds its product and leaves the discount as it was', async () => {
    const code = `4011${String(Date.now()).slice(-9)}`;
    const scanned = await product({ name: 'Scanned Scone', price: 40, barcode: code });
    await withSalesPage(host, { sale: { ...sale([lineOf(item, 2)]), discountPercent: 10 } }, async (page) => {
      await stopClock(page);
      await page.focus('#discountInput');
      await page.keyboard.type(code, { delay: 5 });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => SalesPage.current.cart.length === 2);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty]), [[item.id, 2], [scanned.id, 1]]);
      assert.equal(await page.inputValue('#discountInput'), '10');
      await page.clock.runFor(500);
      assert.equal((await cartState(page)).discountPercent, 10);
      assert.equal(await page.inputValue('#discountInput'), '10');
    });
  });
});

describe('customer list', () => {
  let customers;
  before(async () => {
    customers = [];
    for (const [index, name] of ['Quill Ames', 'Quill Barros', 'Quill Chen'].entries()) {
      customers.push({ name, id: await addCustomer(host, name, `030012345${index}`) });
    }
  });

  const optionState = (page) => page.evaluate(() => {
    const input = document.getElementById('customerSearch');
    const highlighted = [...document.querySelectorAll('#customerDropdown [role="option"][aria-selected="true"]')];
    return {
      highlighted: highlighted.map((option) => option.querySelector('.customer-dropdown-name').textContent),
      activeDescendant: input.getAttribute('aria-activedescendant') === (highlighted[0] && highlighted[0].id),
      expanded: input.getAttribute('aria-expanded'),
    };
  });

  test('the arrows move the highlight through the list and Enter chooses the highlighted customer', async () => {
    await withSalesPage(host, {}, async (page) => {
      await page.fill('#customerSearch', 'Quill');
      const moves = [
        // [key, option highlighted afterwards]
        ['ArrowDown', 'Walk-in Customer'],
        ['ArrowDown', 'Quill Ames'],
        ['ArrowDown', 'Quill Barros'],
        ['ArrowUp', 'Quill Ames'],
        ['ArrowUp', 'Walk-in Customer'],
        ['ArrowUp', 'Quill Chen'],
        ['ArrowUp', 'Quill Barros'],
      ];
      for (const [key, option] of moves) {
        await page.keyboard.press(key);
        assert.deepEqual(await optionState(page), { highlighted: [option], activeDescendant: true, expanded: 'true' }, `${key} to ${option}`);
      }
      await page.keyboard.press('Enter');
      await page.waitForSelector('.selected-customer-name');
      assert.equal(await page.textContent('.selected-customer-name'), 'Quill Barros');
      assert.equal((await page.evaluate(() => SalesPage.current.selectedCustomer.id)), customers[1].id);
    });
  });

  test('Escape closes the list and keeps the search; ArrowDown opens it again', async () => {
    await withSalesPage(host, {}, async (page) => {
      await page.fill('#customerSearch', 'Quill');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#customerDropdown', { state: 'hidden' });
      assert.deepEqual(await page.$eval('#customerSearch', (input) => [input.getAttribute('aria-expanded'), input.hasAttribute('aria-activedescendant')]),
        ['false', false]);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'customerSearch');
      assert.equal(await page.inputValue('#customerSearch'), 'Quill');
      await page.keyboard.press('ArrowDown');
      await page.waitForSelector('#customerDropdown', { state: 'visible' });
      assert.deepEqual((await optionState(page)).highlighted, ['Walk-in Customer']);
    });
  });
});

describe('F2', () => {
  test('F2 focuses the dialog\'s confirm and Enter pressed twice completes the sale once', async () => {
    const item = await product({ name: 'Cup', price: 120, stock: 10 });
    await withSalesPage(host, { sale: sale([lineOf(item, 2)]) }, async (page) => {
      const before = (await ordersToday(host)).length;
      await page.keyboard.press('F2');
      await page.waitForSelector('.checkout-confirm');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.salesAction), 'confirmPrint');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.cart.length === 0);
      assert.equal((await ordersToday(host)).length, before + 1);
      assert.equal((await invoke(host, 'items_get_by_id', { id: item.id })).stock, 8);
      assert.deepEqual(await page.$$eval('.checkout-confirm [data-sales-action^="confirm"]', (buttons) => buttons.map((button) => button.disabled)),
        [true, true]);
    });
  });
});
