// The point-of-sale page from the keyboard, on the real backend with the sample data: fast typing
// against the barcode scanner's detection.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { seededHost } from './support/catalogue_pages.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { addProduct, cartState, withSalesPage } from './support/sales_page.mjs';

let host;
let counter = 0;
const product = (fields) => addProduct(host, { ...fields, name: `${fields.name} ${++counter}` });

before(async () => { host = await seededHost(); });
after(async () => { await host.stop(); });

// The page's clock stands still from now on, so keys typed 30 ms apart on the real clock are a
// burst however busy the machine, and a burst ends only when the test moves the clock on.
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
        await page.fill(selector, '');
        await page.focus(selector);
        await stopClock(page);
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
      await stopClock(page);
      await page.keyboard.type(code, { delay: 30 });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => SalesPage.getInstance().cart.length > 0);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty]), [[item.id, 1]]);
      assert.equal(await page.inputValue('#barcodeInput'), '');
    });
  });
});
