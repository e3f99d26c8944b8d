// A credit order's partial payment on the sales history page, on the real backend, with amounts
// typed at any speed, on a quiet and on a loaded page: each is paid as typed, a negative one is
// refused.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { PAGE_LOADS, underLoad, withPageLoad } from './support/page_load.mjs';
import { recordedToasts, toastsSoFar } from './support/recorded_toasts.mjs';
import { typeNumber, typingCases, typingSpeeds } from './support/typed_numbers.mjs';
import {
  creditShop, dayOffset, modalClosed, modalOpen, rowButton, withHistory,
} from './support/sales_history.mjs';

const today = dayOffset(0);

describe('credit payment typed at any speed', () => {
  let shop;
  before(async () => { shop = await creditShop(); });
  after(async () => { await shop.host.stop(); });

  const creditOrder = (lines) => shop.creditOrder(lines);

  for (const load of [null, ...PAGE_LOADS]) test(`a partial amount typed at ${typingSpeeds(load)} is paid as typed; a negative one is refused${underLoad(load)}`, async () => {
    const order = await creditOrder([[shop.items.cake, 100, 60]]);
    const owed = async () => {
      const stored = await invoke(shop.host, 'orders_get_with_items', { id: order.id });
      return Math.round((stored.amount_owed ?? stored.total_amount) * 100);
    };
    await withHistory(shop.host, today, today, (page) => withPageLoad(page, load, async () => {
      for (const { text, delay } of typingCases(load)) {
        const what = `${text} at ${delay} ms`;
        const before = await owed();
        const toasts = (await recordedToasts(page)).length;
        await rowButton(page, order.id, 'Pay Credit').click();
        await modalOpen(page);
        await page.click('.payment-type-option:has(input[value="partial"])');
        await typeNumber(page, '#creditPaymentAmount', text, delay);
        assert.equal(await page.inputValue('#creditPaymentAmount'), text, what);
        await page.click('#confirmCreditPayment');
        await toastsSoFar(page, toasts + 1);
        if (Number(text) < 0) {
          assert.equal((await recordedToasts(page)).at(-1), 'Please enter a valid payment amount', what);
          await page.keyboard.press('Escape');
        } else {
          assert.match((await recordedToasts(page)).at(-1), /^Partial payment of /, what);
        }
        await modalClosed(page);
        assert.equal(before - await owed(), Number(text) < 0 ? 0 : Math.round(Number(text) * 100), what);
      }
    }));
  });
});
