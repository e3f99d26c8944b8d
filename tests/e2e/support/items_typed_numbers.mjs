// Page-test support: the product form's number fields typed at any speed, as the stored product
// keeps them. Each test file names the loads it runs them under, so that the loaded runs, the
// suite's costliest, go side by side in files of their own.
//
//   describeTypedNumberFields(loads) registers the suite "number fields typed at any speed" on a
//     host of its own with the sample data: a test for each field and each load of LOADS (null:
//     none; else a load of page_load.mjs).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { seededHost, withBusinessPage } from './catalogue_pages.mjs';
import { invoke } from './host.mjs';
import { underLoad, withPageLoad } from './page_load.mjs';
import { typeNumber, typingCases, typingSpeeds } from './typed_numbers.mjs';

export function describeTypedNumberFields(loads) {
  describe('number fields typed at any speed', () => {
    let host;
    before(async () => { host = await seededHost(); });
    after(async () => { await host.stop(); });

    const withItemsPage = (body) => withBusinessPage(host, 'items', '#items-table', body);
    const field = (page, name) => page.inputValue(`#itemForm [name="${name}"]`);
    const openAddForm = async (page) => {
      await page.click('button:has-text("Add New Product")');
      await page.waitForSelector('#itemForm');
    };

    // The fields around the one typed into are not what these tests type: they are set at once,
    // as a browser's autofill sets them, with the events the form listens to. A field's own fill
    // costs several rounds to the page, which on a busy page take most of a case's time. VALUES
    // maps a field's name to its value; an undefined value leaves the field alone.
    const setFields = (page, values) => page.$eval('#itemForm', (form, entries) => {
      for (const [name, value] of entries) {
        const input = form.elements[name];
        input.value = value;
        if (input.value !== value) throw new Error(`the product form's ${name} does not take ${value}`);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }
    }, Object.entries(values).filter(([, value]) => value !== undefined));

    // Values the other fields get while one is typed into.
    const others = { cost_price: '1', selling_price: '2', low_stock_threshold: '10', initial_stock: '0' };
    const fields = [
      // [field, name, what the stored product holds of it, whether it takes whole numbers only]
      ['the cost', 'cost_price', (item) => item.cost_price, false],
      ['the selling price', 'selling_price', (item) => item.selling_price, false],
      ['the low-stock threshold', 'low_stock_threshold', (item) => item.low_stock_threshold, true],
      ['the initial stock', 'initial_stock', (item) => item.stock, true],
    ];
    // Every field refuses a number below 0, and a whole-number field one with a fraction: the
    // form is not sent and the field says why.
    const refusalOf = (text, whole) => {
      if (Number(text) < 0) return 'rangeUnderflow';
      return whole && !Number.isInteger(Number(text)) ? 'stepMismatch' : null;
    };
    for (const load of loads) for (const [what, name, storedOf, whole] of fields) {
      test(`${what} shows and stores the number as typed at ${typingSpeeds(load)}, or refuses it${underLoad(load)}`, async () => {
        await withItemsPage((page) => withPageLoad(page, load, async () => {
          await openAddForm(page);
          await page.waitForFunction(() => document.activeElement && document.activeElement.closest('#itemForm') !== null);
          await page.check('#quickAddMode');
          const input = `#itemForm [name="${name}"]`;
          for (const { text, delay } of typingCases(load)) {
            const product = `Typed ${name} ${text} at ${delay}${underLoad(load)}`;
            const when = `${text} at ${delay} ms`;
            await setFields(page, { name: product, category: 'Bread', ...others, [name]: undefined });
            await typeNumber(page, input, text, delay);
            assert.equal(await page.inputValue(input), text, when);
            await page.click('#itemSubmitBtn');
            const refusal = refusalOf(text, whole);
            if (refusal) {
              assert.equal(await page.$eval(input, (field, key) => field.validity[key], refusal), true, when);
              assert.equal(await field(page, 'name'), product, when);
            } else {
              await page.waitForFunction(() => document.querySelector('#itemForm [name="name"]').value === '');
            }
            const stored = (await invoke(host, 'items_get_all')).find((item) => item.name === product);
            assert.equal(stored && storedOf(stored), refusal ? undefined : Number(text), when);
          }
        }));
      });
    }
  });
}
