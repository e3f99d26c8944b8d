// The point-of-sale page from the keyboard, on the real backend with the sample data: fast typing
// against the barcode scanner's detection, scans into the order discount and the page's other
// fields (also on a loaded page), the customer list's keys, and F2 then Enter. The numbers typed
// at any speed are in sales_typed_numbers, sales_typed_numbers_throttled and
// sales_typed_numbers_busy.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { seededHost } from './support/catalogue_pages.mjs';
import { addCustomer } from './support/ledger_pages.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { addProduct, cartState, checkOut, lineOf, ordersToday, withSalesPage } from './support/sales_page.mjs';
import { pressKeys } from './support/device_keys.mjs';
import { PAGE_LOADS, underLoad, withPageLoad } from './support/page_load.mjs';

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
      await page.focus('#barcodeInput');
      await pressKeys(page, code, { gapMs: 30, enter: true });
      await page.waitForFunction(() => SalesPage.current.sale.cart.length > 0);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty]), [[item.id, 1]]);
      assert.equal(await page.inputValue('#barcodeInput'), '');
    });
  });
});

describe('a scan into the order discount', () => {
  // Grams, so that a quantity keeps its decimals; no cost, so that no discount is capped below 100 %.
  const looseTea = (name) => product({ name, price: 100, stock: 5000, unit: 'g' });
  let item;
  before(async () => { item = await looseTea('Loose Tea'); });

  test('a scanner burst 5 ms a key into the order discount adds its product and leaves the discount as it was', async () => {
    const code = `4011${String(Date.now()).slice(-9)}`;
    const scanned = await product({ name: 'Scanned Scone', price: 40, barcode: code });
    await withSalesPage(host, { sale: { ...sale([lineOf(item, 2)]), discountPercent: 10 } }, async (page) => {
      await stopClock(page);
      await page.focus('#discountInput');
      await pressKeys(page, code, { enter: true });
      await page.waitForFunction(() => SalesPage.current.sale.cart.length === 2);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty]), [[item.id, 2], [scanned.id, 1]]);
      assert.equal(await page.inputValue('#discountInput'), '10');
      await page.clock.runFor(500);
      assert.equal((await cartState(page)).discountPercent, 10);
      assert.equal(await page.inputValue('#discountInput'), '10');
    });
  });
});

describe('scans into the page\'s fields', () => {
  // A scan is taken back out of the field it landed in, also on a page as loaded as a busy shop's
  // computer: the scanner's keys are pressed 5 ms apart and may reach the page late and together.
  // The product search is no place for a scan: its keys stay there as typed. A scan split by a
  // pause is no scan, and what stays in the discount field is then over its limit: refused, never
  // cut to the cap that the sale's cost sets.
  const refusal = 'Please enter a valid discount (0-100%)';
  const scans = [
    // [field, selector, what it holds first, pause after the 6th key (ms), whether the product
    //  is added, what the field holds afterwards (CODE: the scanned code), the toast it waits for]
    ['the product search', '#saleSearch', 'Sc', 0, false, 'ScCODE', null],
    ['the discount field', '#discountInput', '10', 0, true, '10', null],
    ['the discount field', '#discountInput', '10', 125, false, '10', refusal],
    ['the barcode field', '#barcodeInput', '', 0, true, '', null],
  ];
  for (const load of [null, ...PAGE_LOADS]) {
    test(`a scan 5 ms a key adds its product and leaves its field as it was, but not in the search nor split by a pause${underLoad(load)}`, async () => {
      // Half the price is cost: the order takes at most 50 % off.
      const base = await product({ name: 'Half-cost Hamper', price: 100, cost: 50 });
      const stamp = String(Date.now()).slice(-6);
      const scanned = [];
      for (const index of scans.keys()) scanned.push(await product({ name: 'Scanned Sprout', price: 40, barcode: `4012${stamp}${index}00` }));
      const added = [base.id];
      await withSalesPage(host, { sale: { ...sale([lineOf(base, 1)]), discountPercent: 10 } }, async (page) => {
        await recordToasts(page);
        await withPageLoad(page, load, async () => {
          for (const [index, [field, selector, first, pause, adds, after, toast]] of scans.entries()) {
            const { id, barcode } = scanned[index];
            const what = `${field}, pause ${pause} ms`;
            await page.fill(selector, first);
            await page.waitForFunction(() => SalesPage.current.cart.discountTimer === undefined);
            await page.focus(selector);
            const toasts = (await recordedToasts(page)).length;
            await pressKeys(page, barcode, { pauses: pause ? { 6: pause } : {}, enter: true });
            if (adds) added.push(id);
            await page.waitForFunction(([wanted, text, length, count, message]) => {
              const sales = SalesPage.current;
              return document.querySelector(wanted).value === text && sales.sale.cart.length === length &&
                sales.cart.discountTimer === undefined && sales.products.searchQuery === sales.searchInput.value &&
                (message === null || window.__toasts.slice(count).includes(message));
            }, [selector, after.replace('CODE', barcode), added.length, toasts, toast]);
            assert.deepEqual((await cartState(page)).cart.map((line) => line.id), added, what);
            assert.equal((await cartState(page)).discountPercent, 10, what);
          }
        });
        const order = await checkOut(host, page);
        assert.equal(order.discount_percent, 10);
        assert.deepEqual(order.items.map((line) => line.item_id).sort((x, y) => x - y), [...added].sort((x, y) => x - y));
        assert.deepEqual((await recordedToasts(page)).filter((text) => text.startsWith('Maximum discount')), []);
      });
    });
  }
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
      assert.equal((await page.evaluate(() => SalesPage.current.sale.selectedCustomer.id)), customers[1].id);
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
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
      assert.equal((await ordersToday(host)).length, before + 1);
      assert.equal((await invoke(host, 'items_get_by_id', { id: item.id })).stock, 8);
      assert.deepEqual(await page.$$eval('.checkout-confirm [data-sales-action^="confirm"]', (buttons) => buttons.map((button) => button.disabled)),
        [true, true]);
    });
  });
});
