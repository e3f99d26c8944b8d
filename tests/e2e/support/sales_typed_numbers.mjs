// Page-test support: numbers typed at any speed into the till's order discount and the quick-add
// dialog's quantity, custom price and discount, as the stored order keeps them. Each test file
// names the loads it runs them under, so that the loaded runs, the suite's costliest, go side by
// side in files of their own.
//
//   describeTypedNumbers(loads) registers the suite "numbers typed at any speed" on a host of its
//     own with the sample data: each of its tests once for every load of LOADS (null: none; else
//     a load of page_load.mjs).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { seededHost } from './catalogue_pages.mjs';
import { underLoad, withPageLoad } from './page_load.mjs';
import { recordToasts, recordedToasts } from './recorded_toasts.mjs';
import { addProduct, cartState, checkOut, withSalesPage } from './sales_page.mjs';
import { typeNumber, typingCases, typingSpeeds } from './typed_numbers.mjs';

export function describeTypedNumbers(loads) {
  describe('numbers typed at any speed', () => {
    let host;
    let counter = 0;
    const product = (fields) => addProduct(host, { ...fields, name: `${fields.name} ${++counter}` });
    before(async () => { host = await seededHost(); });
    after(async () => { await host.stop(); });

    // Grams, so that a quantity keeps its decimals; no cost, so that no discount is capped below 100 %.
    const looseTea = (name) => product({ name, price: 100, stock: 5000, unit: 'g' });
    let item;
    before(async () => { item = await looseTea('Loose Tea'); });

    const searchFor = async (page, text) => {
      await page.fill('#saleSearch', text);
      await page.waitForFunction((wanted) => SalesPage.current.products.searchQuery === wanted, text);
    };

    // A number outside 0 to 100 is refused when the typing pauses, and the field goes back to the
    // discount it had: never cut to 100. On a busy page the typing may pause after any key, so a
    // refused number may leave a shorter one that was within the limit.
    const orderDiscounts = { '12.50': 12.5, '99.99': 99.99, '0.05': 0.05, '1234.5': null, '-3': null };
    for (const load of loads) {
      test(`the order discount stores the number as typed at ${typingSpeeds(load)}, or refuses it over 100 or under 0${underLoad(load)}`, async () => {
        await withSalesPage(host, {}, async (page) => {
          await searchFor(page, item.name);
          await withPageLoad(page, load, async () => {
            for (const { text, delay } of typingCases(load)) {
              const what = `${text} at ${delay} ms`;
              await page.click(`.sale-item-card[data-item-id="${item.id}"]`);
              await page.click('[data-sales-action="confirmQuickAdd"]');
              await page.waitForFunction(() => !Modal.isOpen() && SalesPage.current.sale.cart.length === 1);
              await recordToasts(page);
              await typeNumber(page, '#discountInput', text, delay);
              const stored = (await checkOut(host, page)).discount_percent;
              if (orderDiscounts[text] !== null) {
                assert.equal(stored, orderDiscounts[text], what);
              } else {
                assert.ok((await recordedToasts(page)).includes('Please enter a valid discount (0-100%)'), what);
                assert.ok(stored >= 0 && stored < 100, `${what}: ${stored}`);
                if (!load) assert.equal(stored, 0, what);
              }
            }
          });
        });
      });
    }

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
    for (const load of loads) for (const [field, selector, tab, storedOf, outcomes] of fields) {
      const typeEachCase = async (page, cases) => {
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
        const order = await checkOut(host, page);
        assert.deepEqual(order.items.map((line) => [line.item_id, storedOf(line)]).sort(([a], [b]) => a - b), kept);
      };
      test(`the quick-add ${field} shows and stores the number as typed at ${typingSpeeds(load)}, or refuses it${underLoad(load)}`, async () => {
        // A product of its own for each case, so that every accepted case is a line of one order.
        const name = `Typed ${field}${load ? ` ${load}` : ''}`;
        const cases = [];
        for (const typing of typingCases(load)) cases.push({ ...typing, item: await looseTea(name) });
        await withSalesPage(host, {}, async (page) => {
          await searchFor(page, name);
          await withPageLoad(page, load, () => typeEachCase(page, cases));
        });
      });
    }
  });
}
