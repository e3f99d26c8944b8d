// One order on the sales history page, on the real backend: its details with what was
// returned, the return dialog's refunds and refusals, the credit payment with a Confirm button
// that stays put as an amount is typed, a double press giving one write, and the reprint and
// return receipt as printed. The amounts typed at any speed are in sales_history_credit_typing.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { recordedToasts, toastsSoFar } from './support/recorded_toasts.mjs';
import { animationsDone } from './support/settled.mjs';
import { movesWhileTyping } from './support/steady_boxes.mjs';
import {
  creditShop, dayOffset, modalClosed, modalOpen, placeOrder, printedDocument, returnLines, rowButton, shopHost, withHistory,
} from './support/sales_history.mjs';

const today = dayOffset(0);

const withToday = (host, body) => withHistory(host, today, today, body);

const modalText = (page) => page.$eval('#modalBody', (body) => body.innerText);

async function openReturn(page, id) {
  await rowButton(page, id, 'Return Order').click();
  await modalOpen(page);
  await page.waitForSelector('#returnSummary .return-refund');
}

// The summary's rows, each its label and figure, read from the row's parts rather than its
// layout, which a page still drawing on a loaded machine may not have made yet (innerText then
// runs the two together); given EXPECTED, whether they read that. Runs in the page.
function summaryState(expected) {
  const rows = [...document.querySelectorAll('#returnSummary .return-summary-row')].map((row) => {
    const parts = row.children.length > 0 ? [...row.children].map((part) => part.textContent) : [row.textContent];
    return parts.join(' ').replace(/\s+/g, ' ').trim();
  });
  return expected === undefined ? rows : JSON.stringify(rows) === JSON.stringify(expected);
}
const summaryRows = (page) => page.evaluate(summaryState);

// The summary's rows once they read EXPECTED, or as they stand after a while: the preview shows
// what the backend answered, a moment after each change.
async function summaryShows(page, expected) {
  await page.waitForFunction(summaryState, expected).catch(() => {});
  return summaryRows(page);
}

async function returnsOf(host, orderId) {
  const returns = await invoke(host, 'returns_get_by_order_id', { orderId });
  return Promise.all(returns.map((entry) => invoke(host, 'returns_get_with_items', { returnId: entry.id })));
}

describe('return dialog', () => {
  let shop;
  before(async () => { shop = await shopHost(); });
  after(async () => { await shop.host.stop(); });

  const examples = [
    {
      name: 'a line of 2 totalling 100 with 10 % off the order and 5 % tax refunds 94.5 at 45 a piece',
      order: (items) => ({ lines: [[items.cake, 2, 50]], discount: 10, taxes: [{ name: 'GST', rate: 5, amount: 4.5 }] }),
      summary: ['Subtotal: PKR 100.00', 'Discount (10%): -PKR 10.00', 'GST (5%): +PKR 4.50', 'Refund Amount: PKR 94.50'],
      sent: [[2, 45]],
    },
    {
      name: '2 at 60 with 10 % off the line and 5 % off the order are sent back at 51.3',
      order: (items) => ({ lines: [[items.cake, 2, 60, 10]], discount: 5 }),
      summary: ['Subtotal: PKR 108.00', 'Discount (5%): -PKR 5.40', 'Refund Amount: PKR 102.60'],
      sent: [[2, 51.3]],
    },
  ];
  for (const example of examples) {
    test(`full return: ${example.name}`, async () => {
      const order = await placeOrder(shop.host, { date: today, ...example.order(shop.items) });
      await withToday(shop.host, async (page) => {
        await openReturn(page, order.id);
        assert.deepEqual(await summaryRows(page), example.summary);
        await page.click('#processReturnBtn');
        await modalClosed(page);
        await toastsSoFar(page, 1);
        const [recorded] = await returnsOf(shop.host, order.id);
        assert.deepEqual(recorded.items.map((item) => [item.quantity, item.unit_price]), example.sent);
        assert.equal(recorded.return_type, 'full');
        assert.deepEqual(await recordedToasts(page), [`Return processed successfully! PKR ${recorded.total_amount.toFixed(2)} refunded.`]);
      });
    });
  }

  test('offers what is left of a line, refuses quantities out of bounds and sends nothing', async () => {
    const { bread, flour } = shop.items;
    const order = await placeOrder(shop.host, { date: today, lines: [[bread, 5, 10], [flour, 2.5, 2.5]] });
    await returnLines(shop.host, order.id, 'partial', [[bread, 'Bread', 2, 10]]);
    await withToday(shop.host, async (page) => {
      await openReturn(page, order.id);
      await page.check('input[name="returnType"][value="partial"]');
      const rows = page.locator('.return-item-row');
      assert.match(await rows.nth(0).innerText(), /\(2 already returned\)/);
      assert.equal(await rows.nth(0).locator('.return-qty-input').inputValue(), '3');
      const refusals = [
        ['4', 'The return quantity of Bread must be a whole number from 1 to 3'],
        ['-1', 'The return quantity of Bread must be a whole number from 1 to 3'],
      ];
      for (const [typed, message] of refusals) {
        await rows.nth(0).locator('.return-qty-input').fill(typed);
        const before = (await recordedToasts(page)).length;
        await page.click('#processReturnBtn');
        await toastsSoFar(page, before + 1);
        assert.equal((await recordedToasts(page)).at(-1), message, typed);
      }
      await rows.nth(0).locator('.return-qty-input').fill('');
      await rows.nth(1).locator('input[type="checkbox"]').uncheck();
      await page.click('#processReturnBtn');
      await toastsSoFar(page, 3);
      assert.equal((await recordedToasts(page)).at(-1), 'Please select at least one item to return');
      assert.equal((await returnsOf(shop.host, order.id)).length, 1);
      // The weighed line left at 2.5 is returned as it stands.
      await rows.nth(0).locator('input[type="checkbox"]').uncheck();
      await rows.nth(1).locator('input[type="checkbox"]').check();
      await page.click('#processReturnBtn');
      await modalClosed(page);
      const [newest] = await returnsOf(shop.host, order.id);
      assert.deepEqual(newest.items.map((item) => [item.item_name, item.quantity]), [['Flour', 2.5]]);
      assert.equal(newest.return_type, 'partial');
    });
  });

  test('a weighed line returns 0.5 kg as typed; more than is left, a fourth decimal or half a piece is refused', async () => {
    const { bread, flour } = shop.items;
    const order = await placeOrder(shop.host, { date: today, lines: [[flour, 2.5, 2.5], [bread, 3, 10]] });
    const stockBefore = (await invoke(shop.host, 'items_get_by_id', { id: flour })).stock;
    await withToday(shop.host, async (page) => {
      await openReturn(page, order.id);
      await page.check('input[name="returnType"][value="partial"]');
      const quantity = (index) => page.locator('.return-item-row .return-qty-input').nth(index);
      const cases = [
        // [flour typed, bread typed, preview]
        ['2.501', '0', ['The return quantity of Flour must be above 0 and at most 2.5']],
        ['0.1234', '0', ['A quantity takes at most 3 decimals']],
        ['0', '1.5', ['A quantity in piece is a whole number']],
        ['0.5', '0', ['Refund Amount: PKR 1.25']],
      ];
      for (const [flourTyped, breadTyped, preview] of cases) {
        for (const [index, typed] of [[0, flourTyped], [1, breadTyped]]) {
          await quantity(index).fill('');
          await quantity(index).focus();
          await page.keyboard.type(typed, { delay: 20 });
        }
        assert.deepEqual(await summaryShows(page, preview), preview, `${flourTyped} kg and ${breadTyped} pieces`);
        assert.deepEqual([await quantity(0).inputValue(), await quantity(1).inputValue()], [flourTyped, breadTyped]);
      }
      await page.click('#processReturnBtn');
      await modalClosed(page);
    });
    const [recorded] = await returnsOf(shop.host, order.id);
    assert.deepEqual(recorded.items.map((item) => [item.item_name, item.quantity]), [['Flour', 0.5]]);
    assert.equal((await invoke(shop.host, 'items_get_by_id', { id: flour })).stock, stockBefore + 0.5);
  });

  test('the refund preview refuses more units than are left of a line, as the return itself does', async () => {
    const { bread } = shop.items;
    const order = await placeOrder(shop.host, { date: today, lines: [[bread, 3, 10]] });
    await returnLines(shop.host, order.id, 'partial', [[bread, 'Bread', 2, 10]]);
    await withToday(shop.host, async (page) => {
      await openReturn(page, order.id);
      assert.deepEqual(await summaryRows(page), ['Refund Amount: PKR 10.00']);
      await page.check('input[name="returnType"][value="partial"]');
      const quantity = page.locator('.return-item-row .return-qty-input');
      // [typed, preview]
      const cases = [
        ['2', ['The return quantity of Bread must be a whole number from 1 to 1']],
        ['-1', ['The return quantity of Bread must be a whole number from 1 to 1']],
        ['1', ['Refund Amount: PKR 10.00']],
        ['0', ['Refund Amount: PKR 0.00']],
      ];
      for (const [typed, preview] of cases) {
        await quantity.fill(typed);
        assert.deepEqual(await summaryShows(page, preview), preview, typed);
      }
      await quantity.fill('2');
      await page.click('#processReturnBtn');
      await toastsSoFar(page, 1);
      assert.deepEqual(await recordedToasts(page), ['The return quantity of Bread must be a whole number from 1 to 1']);
      assert.equal((await returnsOf(shop.host, order.id)).length, 1);
    });
  });

  // Sold for 63.95 (3 x 19.99 less 10 %, GST 17 % and a levy of 1.5 %): one unit is returned as
  // typed, then the rest in full; each refund shown is the one paid, and the two refund 63.95.
  test('shows the refund that is then paid, and the last return refunds what is left', async () => {
    const { milk } = shop.items;
    const taxes = [{ name: 'GST', rate: 17 }, { name: 'Levy', rate: 1.5 }];
    const order = await placeOrder(shop.host, { date: today, lines: [[milk, 3, 19.99]], discount: 10, taxes });
    assert.equal(order.total_amount, 63.95);
    const steps = [
      { type: 'partial', typed: '1', summary: ['Subtotal: PKR 19.99', 'Discount (10%): -PKR 2.00', 'GST (17%): +PKR 3.06', 'Levy (1.5%): +PKR 0.27', 'Refund Amount: PKR 21.32'] },
      { type: 'full', summary: ['Subtotal: PKR 39.98', 'Discount (10%): -PKR 4.00', 'GST (17%): +PKR 6.11', 'Levy (1.5%): +PKR 0.54', 'Refund Amount: PKR 42.63'] },
    ];
    await withToday(shop.host, async (page) => {
      for (const [index, step] of steps.entries()) {
        await openReturn(page, order.id);
        if (step.type === 'partial') {
          await page.check('input[name="returnType"][value="partial"]');
          const quantity = page.locator('.return-item-row .return-qty-input');
          await quantity.selectText();
          await page.keyboard.type(step.typed, { delay: 40 });
        }
        assert.deepEqual(await summaryShows(page, step.summary), step.summary, step.type);
        await page.click('#processReturnBtn');
        await modalClosed(page);
        await toastsSoFar(page, index + 1);
        const recorded = (await returnsOf(shop.host, order.id)).reduce((a, b) => (b.id > a.id ? b : a));
        assert.equal(`Refund Amount: PKR ${recorded.total_amount.toFixed(2)}`, step.summary.at(-1));
      }
    });
    const returns = await returnsOf(shop.host, order.id);
    assert.equal(returns.reduce((sum, entry) => Math.round((sum + entry.total_amount) * 100) / 100, 0), 63.95);
  });

  test('refuses to open once nothing is left to return', async () => {
    const { milk } = shop.items;
    const order = await placeOrder(shop.host, { date: today, lines: [[milk, 3, 5]] });
    await returnLines(shop.host, order.id, 'partial', [[milk, 'Milk', 3, 5]]);
    await withToday(shop.host, async (page) => {
      await rowButton(page, order.id, 'Return Order').click();
      await toastsSoFar(page, 1);
      assert.deepEqual(await recordedToasts(page), ['All items in this order have already been returned']);
    });
  });

  test('a double press of "Process Return" makes one return', async () => {
    const order = await placeOrder(shop.host, { date: today, lines: [[shop.items.bread, 3, 10]] });
    await withToday(shop.host, async (page) => {
      await openReturn(page, order.id);
      await page.evaluate(() => {
        const button = document.getElementById('processReturnBtn');
        button.click();
        button.click();
      });
      await modalClosed(page);
      await toastsSoFar(page, 1);
      assert.equal((await returnsOf(shop.host, order.id)).length, 1);
      assert.deepEqual(await recordedToasts(page), ['Return processed successfully! PKR 30.00 refunded.']);
    });
  });
});

describe('order details and printed documents', () => {
  let shop;
  const ids = {};
  before(async () => {
    shop = await shopHost();
    const { host, items } = shop;
    const marked = await invoke(host, 'items_create', { item: {
      name: '<b>x</b>', category: 'Shop', barcode: '', image_path: '', cost_price: 1, selling_price: 20, unit_type: 'piece', low_stock_threshold: 1,
    } });
    await invoke(host, 'production_create', { entry: { item_id: marked.id, date: today, quantity: 10, notes: '' } });
    ids.marked = marked.id;
    const taxed = await placeOrder(host, { date: today, lines: [[items.bread, 4, 10], [marked.id, 3, 20]], taxes: [{ name: 'VAT', rate: 10, amount: 10 }] });
    ids.taxed = taxed.id;
    await returnLines(host, taxed.id, 'partial', [[items.bread, 'Bread', 4, 10]], 'customer_request');
  });
  after(async () => { await shop.host.stop(); });

  test('the details strike the returned line through and refund its tax', async () => {
    await withToday(shop.host, async (page) => {
      await rowButton(page, ids.taxed, 'View Items').click();
      await modalOpen(page);
      const body = await modalText(page);
      assert.match(body, /Order Items \(2\)/i);
      assert.match(body, /↩️ Return Summary/);
      assert.match(body, /VAT \(10%\)\s+-PKR 4.00\n/);
      assert.match(body, /Total Refunded:\s+-PKR 44.00/);
      assert.match(body, /Net Total:\s+PKR 66.00/);
      assert.equal(await page.locator('.order-item-row.order-item-returned').count(), 1);
      assert.match(await page.locator('.order-item-row').nth(1).innerText(), /<b>x<\/b>/);
    });
  });

  test('the reprint and the return receipt print every stored text escaped', async () => {
    await withToday(shop.host, async (page) => {
      await rowButton(page, ids.taxed, 'Print Receipt').click();
      const receipt = await printedDocument(shop.host);
      assert.match(receipt, /Receipt: #ORD-0*\d+</);
      assert.match(receipt, /&lt;b&gt;x&lt;\/b&gt;/);
      assert.ok(!receipt.includes('<b>x</b>'));
      assert.match(receipt, /Subtotal: PKR 100.00/);
      assert.match(receipt, /VAT \(10%\): \+PKR 10.00/);
      assert.match(receipt, /TOTAL: PKR 110.00/);
      assert.match(receipt, /Customer: Walk-in/);
      assert.match(receipt, /Total refunded: -PKR 44.00/);
      assert.match(receipt, /NET TOTAL: PKR 66.00/);
      assert.ok(!receipt.includes('CREDIT BALANCE'));
      await rowButton(page, ids.taxed, 'View Items').click();
      await modalOpen(page);
      await page.click('[data-details-action="return-receipt"]');
      const returned = await printedDocument(shop.host, receipt);
      assert.match(returned, /↩️ PARTIAL RETURN/);
      assert.match(returned, /4 x PKR 10.00 = PKR 40.00/);
      assert.match(returned, /VAT \(10%\): \+PKR 4.00/);
      assert.match(returned, /REFUND: PKR 44.00/);
      assert.match(returned, /Reason: customer request/);
    });
  });
});

describe('credit payment', () => {
  let shop;
  before(async () => { shop = await creditShop(); });
  after(async () => { await shop.host.stop(); });

  const creditOrder = (lines) => shop.creditOrder(lines);

  async function payPartly(page, id, amount) {
    await rowButton(page, id, 'Pay Credit').click();
    await modalOpen(page);
    await page.click('.payment-type-option:has(input[value="partial"])');
    await page.fill('#creditPaymentAmount', amount);
  }

  test('a credit order returned in full offers no payment; one partly returned still does', async () => {
    const { bread, milk, cake } = shop.items;
    const returned = await creditOrder([[bread, 2, 10]]);
    await returnLines(shop.host, returned.id, 'full', [[bread, 'Bread', 2, 10]]);
    const partly = await creditOrder([[milk, 2, 5]]);
    await returnLines(shop.host, partly.id, 'partial', [[milk, 'Milk', 1, 5]]);
    const later = await creditOrder([[cake, 1, 60]]);
    await withToday(shop.host, async (page) => {
      assert.equal(await rowButton(page, returned.id, 'Pay Credit').count(), 0);
      assert.equal(await rowButton(page, partly.id, 'Pay Credit').count(), 1);
      // Returned in full on another till after the list was drawn.
      await returnLines(shop.host, later.id, 'full', [[cake, 'Cake', 1, 60]]);
      await rowButton(page, later.id, 'Pay Credit').click();
      await toastsSoFar(page, 1);
      assert.deepEqual(await recordedToasts(page), ['This order has already been fully returned']);
      await rowButton(page, later.id, 'Pay Credit').waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => document.getElementById('modalOverlay').classList.contains('active')), false);
    });
    const stored = await invoke(shop.host, 'orders_get_by_id', { id: later.id });
    assert.deepEqual([stored.payment_method, stored.total_amount], ['credit', 60]);
  });

  test('a credit order paid in full is badged paid and offers no payment; one paid on another till since says so', async () => {
    const { bread, milk } = shop.items;
    const paid = await creditOrder([[bread, 1, 10]]);
    await invoke(shop.host, 'credit_pay_full', { orderId: paid.id });
    const later = await creditOrder([[milk, 1, 5]]);
    await withToday(shop.host, async (page) => {
      const row = (id) => page.locator(`#history-orders-table tr[data-order-id="${id}"]`);
      assert.equal(await rowButton(page, paid.id, 'Pay Credit').count(), 0);
      assert.equal(await row(paid.id).locator('.badge-success').textContent(), 'Paid');
      assert.equal(await row(later.id).locator('.badge-success').count(), 0);
      await invoke(shop.host, 'credit_pay_full', { orderId: later.id });
      await rowButton(page, later.id, 'Pay Credit').click();
      await toastsSoFar(page, 1);
      assert.deepEqual(await recordedToasts(page), ['This order is already paid']);
      await rowButton(page, later.id, 'Pay Credit').waitFor({ state: 'detached' });
    });
  });

  test('a partial payment shows what remains, and an owed 50.199999999999996 takes 50.20', async () => {
    const order = await creditOrder([[shop.items.flour, 24.12, 2.5]]);
    await withToday(shop.host, async (page) => {
      await payPartly(page, order.id, '10.1');
      assert.match(await page.innerText('#creditRemaining'), /Remaining after payment:\s+PKR 50.20/);
      await page.click('#confirmCreditPayment');
      await modalClosed(page);
      await toastsSoFar(page, 1);
      assert.deepEqual(await recordedToasts(page), ['Partial payment of PKR 10.10 recorded. Remaining: PKR 50.20']);
      const owed = (await invoke(shop.host, 'orders_get_with_items', { id: order.id })).total_amount;
      await page.waitForSelector(`#history-orders-table tr[data-order-id="${order.id}"] .partial-payment-badge`);
      await payPartly(page, order.id, '50.20');
      await page.click('#confirmCreditPayment');
      await modalClosed(page);
      await toastsSoFar(page, 2);
      assert.equal((await recordedToasts(page)).at(-1), 'Full payment of PKR 50.20 recorded!', `owed ${owed}`);
    });
  });

  test('the Confirm button stays where it is while an amount is typed and the remainder appears', async () => {
    const order = await creditOrder([[shop.items.cake, 10, 60]]);
    await withToday(shop.host, async (page) => {
      await rowButton(page, order.id, 'Pay Credit').click();
      await modalOpen(page);
      await page.click('.payment-type-option:has(input[value="partial"])');
      await page.waitForSelector('#creditPaymentAmount', { state: 'visible' });
      await animationsDone(page);
      const moved = await movesWhileTyping(page, '#creditPaymentAmount', '#confirmCreditPayment', '250.5');
      assert.match(await page.innerText('#creditRemaining'), /Remaining after payment:\s+PKR 349.50/);
      assert.deepEqual(moved, []);
    });
  });

  test('refuses amounts the order does not owe and sends nothing', async () => {
    const order = await creditOrder([[shop.items.bread, 3, 10]]);
    await withToday(shop.host, async (page) => {
      const cases = [['', 'Please enter a valid payment amount'], ['0', 'Please enter a valid payment amount'],
        ['30.01', 'Payment amount cannot exceed credit amount']];
      await payPartly(page, order.id, '');
      for (const [typed, message] of cases) {
        await page.fill('#creditPaymentAmount', typed);
        const before = (await recordedToasts(page)).length;
        await page.click('#confirmCreditPayment');
        await toastsSoFar(page, before + 1);
        assert.equal((await recordedToasts(page)).at(-1), message, typed);
      }
      assert.equal((await invoke(shop.host, 'orders_get_with_items', { id: order.id })).total_amount, 30);
    });
  });

  test('a double press of "Confirm Payment" pays once; a refused payment keeps the dialog open', async () => {
    const once = await creditOrder([[shop.items.bread, 2, 10]]);
    const refused = await creditOrder([[shop.items.milk, 2, 5]]);
    await withToday(shop.host, async (page) => {
      await payPartly(page, once.id, '5');
      await page.evaluate(() => {
        const button = document.getElementById('confirmCreditPayment');
        button.click();
        button.click();
      });
      await modalClosed(page);
      assert.equal((await invoke(shop.host, 'orders_get_with_items', { id: once.id })).amount_owed, 15);

      await rowButton(page, refused.id, 'Pay Credit').click();
      await modalOpen(page);
      await invoke(shop.host, 'credit_pay_full', { orderId: refused.id });
      const before = (await recordedToasts(page)).length;
      await page.click('#confirmCreditPayment');
      await toastsSoFar(page, before + 1);
      assert.match((await recordedToasts(page)).at(-1), /^Payment failed: ./);
      assert.equal(await page.isEnabled('#confirmCreditPayment'), true);
      assert.equal(await page.isVisible('#confirmCreditPayment'), true);
    });
  });
});
