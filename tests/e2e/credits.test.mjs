// The credits page on the real backend: the cards and the average, the order counts of the list,
// the empty state, a customer's dialog with many orders, a partial payment submitted twice, partial
// amounts typed at any speed under a payment button that stays put, a payment of what is owed at the cent, Pay All when its second
// payment fails, and a payment on a client terminal pressed again after its answer was lost.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { animationsDone, expectAttribute, expectText } from './support/settled.mjs';
import { addCustomer, addItem, cashRows, dialogClosed, placeOrder, setCredit } from './support/ledger_pages.mjs';
import { movesWhileTyping } from './support/steady_boxes.mjs';
import { startClientBehindProxy } from './support/paired_terminals.mjs';
import { modalClosed, modalOpen, withHistory } from './support/sales_history.mjs';
import { PAGE_LOADS, underLoad, withPageLoad } from './support/page_load.mjs';
import { typeNumber, typingCases, typingSpeeds } from './support/typed_numbers.mjs';

const withCreditsPage = (host, body) => withBusinessPage(host, 'credits', '.credits-list', body);

const cardValues = (page) => page.$$eval('.credits-page .stat-card', (cards) => cards.map((card) =>
  [card.querySelector('.stat-value').textContent, card.querySelector('.stat-change')?.textContent ?? null]));

const rowOf = (page, customerId) => page.locator(`.credit-customer-card[data-customer-id="${customerId}"]`);

const balanceShown = (page, customerId, text) =>
  page.waitForSelector(`.credit-customer-card[data-customer-id="${customerId}"] .credit-amount-value:text-is("${text}")`);

async function creditHost() {
  const host = await startHost();
  await setCredit(host, true);
  return host;
}

// Opens the customer's credit dialog and waits for its order cards.
async function openCustomer(page, customerId) {
  await rowOf(page, customerId).click();
  await page.waitForSelector('.credit-dialog');
}

test('with nobody owing, the cards show 0 and the list its empty state without a footer', async () => {
  const host = await creditHost();
  try {
    await withCreditsPage(host, async (page) => {
      assert.deepEqual(await cardValues(page), [['PKR 0.00', '0 pending orders'], ['0', null], ['PKR 0.00', null]]);
      assert.equal(await page.textContent('.credits-list .empty-state-text'), 'No outstanding credits!');
      assert.equal(await page.$('.credit-total-footer'), null);
    });
  } finally {
    await host.stop();
  }
});

describe('credits list', () => {
  let host;
  const ids = {};
  before(async () => {
    host = await creditHost();
    const bread = await addItem(host, 'Bread', 50);
    ids.one = await addCustomer(host, 'One Order Omar', '0300-1000001');
    ids.two = await addCustomer(host, 'Two Orders Tariq', '0300-1000002');
    await placeOrder(host, { customerId: ids.one, lines: [[bread, 2, 50]] });
    await placeOrder(host, { customerId: ids.two, lines: [[bread, 3, 50]] });
    await placeOrder(host, { customerId: ids.two, lines: [[bread, 1, 50.5]] });
  });
  after(async () => { await host.stop(); });

  test('the cards hold the total, the pending orders, the customers and the average', async () => {
    await withCreditsPage(host, async (page) => {
      assert.deepEqual(await cardValues(page), [['PKR 300.50', '3 pending orders'], ['2', null], ['PKR 150.25', null]]);
      assert.equal(await page.textContent('.credit-total-footer strong'), 'PKR 300.50');
    });
  });

  test('ranks by balance and says "1 order" against "2 orders"', async () => {
    await withCreditsPage(host, async (page) => {
      const ranks = await page.$$eval('.credit-customer-card', (rows) => rows.map((row) =>
        [row.querySelector('.credit-customer-rank').textContent, Number(row.dataset.customerId)]));
      assert.deepEqual(ranks, [['#1', ids.two], ['#2', ids.one]]);
      assert.match(await rowOf(page, ids.one).locator('.credit-customer-meta').textContent(), /^1 order • Last: /);
      assert.match(await rowOf(page, ids.two).locator('.credit-customer-meta').textContent(), /^2 orders • Last: /);
    });
  });
});

test('a customer\'s seven unpaid orders keep their height in the dialog, and the last one can be paid', async () => {
  const host = await creditHost();
  try {
    const bread = await addItem(host, 'Bread', 50);
    const customer = await addCustomer(host, 'Seven Orders Sana', '0300-3000001');
    const orders = [];
    for (let quantity = 1; quantity <= 7; quantity += 1) {
      orders.push(await placeOrder(host, { customerId: customer, lines: [[bread, quantity, 50]] }));
    }
    // Returned in full, it owes nothing and is offered for no payment.
    const returned = await placeOrder(host, { customerId: customer, lines: [[bread, 1, 50]] });
    await invoke(host, 'returns_create', { orderData: { order_id: returned, return_type: 'full', reason: 'other', notes: '',
      items: [{ item_id: bread, item_name: 'Bread', quantity: 1, unit_price: 50 }] } });
    let paid;
    await withBusinessPage(host, 'credits', '.credits-list', async (page) => {
      await openCustomer(page, customer);
      // Boxes are read once the dialog's entrance has run.
      await page.waitForFunction(() => document.getElementById('modal').getAnimations().length === 0);
      const listed = await page.$$eval('.credit-order-card', (cards) => cards.map((card) => Number(card.dataset.orderId)));
      assert.deepEqual([...listed].sort((a, b) => a - b), orders);
      const list = page.locator('.credit-orders-list');
      for (const id of listed) {
        const card = page.locator(`.credit-order-card[data-order-id="${id}"]`);
        await card.evaluate((element) => element.scrollIntoView({ block: 'nearest' }));
        const [shown, whole] = await card.evaluate((element) => [element.clientHeight, element.scrollHeight]);
        assert.equal(shown, whole, `order ${id} is cut to ${shown} of ${whole} px`);
        const [box, view] = [await card.boundingBox(), await list.boundingBox()];
        const inside = (outer) => box.y >= outer.y - 0.5 && box.y + box.height <= outer.y + outer.height + 0.5;
        assert.ok(inside(view) && inside({ y: 0, height: 700 }), `order ${id} is not wholly in view`);
      }
      paid = listed.at(-1);
      await page.click(`.credit-order-card[data-order-id="${paid}"] button:has-text("Pay Full")`);
      await page.click('#confirmBtn');
      // The confirmation closes at once and the payment runs after it: its notice says it is done.
      await page.waitForFunction(() => window.__toasts.includes(t('credits.creditPaidSuccessfully')));
    }, { viewport: { width: 1200, height: 700 } });
    // Paid in full, it stays the credit sale it was and owes nothing.
    const settled = await invoke(host, 'orders_get_by_id', { id: paid });
    assert.deepEqual([settled.payment_method, settled.amount_owed], ['credit', 0]);
  } finally {
    await host.stop();
  }
});

describe('payments', () => {
  let host;
  let bread;
  before(async () => {
    host = await creditHost();
    bread = await addItem(host, 'Bread', 50);
  });
  after(async () => { await host.stop(); });

  test('a partial payment submitted twice while it runs is paid once', async () => {
    const customer = await addCustomer(host, 'Double Dua', '0300-2000001');
    const order = await placeOrder(host, { customerId: customer, lines: [[bread, 4, 50]] });
    await withCreditsPage(host, async (page) => {
      await openCustomer(page, customer);
      await page.click(`.credit-order-card[data-order-id="${order}"] button:has-text("Partial")`);
      await page.fill('#partialAmountInput', '30');
      await page.evaluate(() => {
        const button = document.getElementById('processPaymentBtn');
        button.click();
        button.click();
      });
      await dialogClosed(page);
      await balanceShown(page, customer, 'PKR 170.00');
    });
    const stored = await invoke(host, 'orders_get_by_id', { id: order });
    assert.deepEqual([stored.payment_method, stored.amount_owed, stored.total_amount], ['credit', 170, 200]);
  });

  test('the payment button stays where it is while a partial amount is typed and the remainder appears', async () => {
    const customer = await addCustomer(host, 'Steady Sana', '0300-2000077');
    const order = await placeOrder(host, { customerId: customer, lines: [[bread, 4, 50]] });
    await withCreditsPage(host, async (page) => {
      await openCustomer(page, customer);
      await page.click(`.credit-order-card[data-order-id="${order}"] button:has-text("Partial")`);
      await page.waitForSelector('#partialAmountInput');
      await animationsDone(page);
      const moved = await movesWhileTyping(page, '#partialAmountInput', '#processPaymentBtn', '30.5');
      await expectText(page, '#remainingAmount', 'PKR 169.50');
      assert.deepEqual(moved, []);
    });
  });

  for (const load of [null, ...PAGE_LOADS]) test(`a partial amount typed at ${typingSpeeds(load)} is paid as typed; one below 1 is refused by the field${underLoad(load)}`, async () => {
    const customer = await addCustomer(host, `Typing Tahira${load ? ` ${load}` : ''}`, `0300-200000${{ throttled: 8, busy: 7 }[load] ?? 9}`);
    const order = await placeOrder(host, { customerId: customer, lines: [[bread, 100, 50]] });
    const owed = async () => {
      const stored = await invoke(host, 'orders_get_by_id', { id: order });
      return Math.round((stored.amount_owed ?? stored.total_amount) * 100);
    };
    await withCreditsPage(host, (page) => withPageLoad(page, load, async () => {
      for (const { text, delay } of typingCases(load)) {
        const what = `${text} at ${delay} ms`;
        const before = await owed();
        await openCustomer(page, customer);
        await page.click(`.credit-order-card[data-order-id="${order}"] button:has-text("Partial")`);
        await typeNumber(page, '#partialAmountInput', text, delay);
        assert.equal(await page.inputValue('#partialAmountInput'), text, what);
        await page.click('#processPaymentBtn');
        const refused = Number(text) < 1;
        if (refused) {
          assert.equal(await page.$eval('#partialAmountInput', (field) => field.validity.rangeUnderflow), true, what);
          await page.keyboard.press('Escape');
        }
        await dialogClosed(page);
        assert.equal(before - await owed(), refused ? 0 : Math.round(Number(text) * 100), what);
      }
    }));
  });

  test('what is owed, typed at the cent, pays the order in full', async () => {
    const customer = await addCustomer(host, 'Cent Chandni', '0300-2000002');
    const order = await placeOrder(host, { customerId: customer, lines: [[bread, 1, 100.3]] });
    await invoke(host, 'credit_pay_partial', { orderId: order, amount: 50.1 });
    await withCreditsPage(host, async (page) => {
      await openCustomer(page, customer);
      await page.click(`.credit-order-card[data-order-id="${order}"] button:has-text("Partial")`);
      await expectAttribute(page, '#partialAmountInput', 'max', '50.2');
      await page.fill('#partialAmountInput', '50.2');
      await expectText(page, '#remainingAmount', 'PKR 0.00');
      await page.click('#processPaymentBtn');
      await dialogClosed(page);
      await rowOf(page, customer).waitFor({ state: 'detached' });
    });
    const stored = await invoke(host, 'orders_get_by_id', { id: order });
    assert.deepEqual([stored.payment_method, stored.amount_owed], ['credit', 0]);
  });

  test('Pay All stops at a failing second payment and draws the page again', async () => {
    const customer = await addCustomer(host, 'Partly Paid Parisa', '0300-2000003');
    const orders = [];
    for (const quantity of [1, 2, 3]) orders.push(await placeOrder(host, { customerId: customer, lines: [[bread, quantity, 50]] }));
    await withCreditsPage(host, async (page) => {
      await recordToasts(page);
      // The second payment finds its order already settled by another till: a real refusal.
      await page.evaluate(() => {
        const payFull = window.api.credit.payFull;
        let calls = 0;
        window.api.credit.payFull = async (orderId) => {
          calls += 1;
          if (calls === 2) await window.api.orders.updatePayment(orderId, 'cash');
          return payFull(orderId);
        };
      });
      await openCustomer(page, customer);
      await page.click('#payAllCreditsBtn');
      await page.waitForSelector('#confirmBtn');
      assert.equal(await page.textContent('#modalBody .mb-2'),
        'Are you sure you want to pay all outstanding credits (PKR 300.00) for this customer?');
      await page.click('#confirmBtn');
      await page.waitForFunction(() => (window.__toasts || []).length > 0);
      const owed = await invoke(host, 'credit_get_customer_orders', { customerId: customer });
      assert.equal(owed.length, 1);
      await balanceShown(page, customer, `PKR ${owed[0].total_amount.toFixed(2)}`);
      assert.deepEqual(await recordedToasts(page), ['Error: This order is not a credit order']);
    });
    const methods = await Promise.all(orders.map(async (id) => (await invoke(host, 'orders_get_by_id', { id })).payment_method));
    assert.deepEqual(methods.sort(), ['cash', 'credit', 'credit']);
  });
});

describe('a payment on a client terminal whose answer is lost', () => {
  let lan;
  let bread;
  before(async () => {
    lan = await startClientBehindProxy();
    await setCredit(lan.server, true);
    bread = await addItem(lan.server, 'Bread', 50);
  });
  after(async () => { await lan.stop(); });

  test('a part payment pressed again is paid once', async () => {
    const customer = await addCustomer(lan.server, 'Lost Answer Laila', '0300-4000001');
    const order = await placeOrder(lan.server, { customerId: customer, lines: [[bread, 4, 50]] });
    await withCreditsPage(lan.client, async (page) => {
      await openCustomer(page, customer);
      await page.click(`.credit-order-card[data-order-id="${order}"] button:has-text("Partial")`);
      await page.fill('#partialAmountInput', '30');
      lan.proxy.loseNextAnswer((method, path) => method === 'POST' && path.endsWith('/pay-partial'));
      await page.click('#processPaymentBtn');
      await page.waitForFunction(() => window.__toasts.some((text) => text.startsWith('Error: Network error')));
      // The dialog stays open with its amount, and is pressed again.
      await page.click('#processPaymentBtn:enabled');
      await dialogClosed(page);
      await balanceShown(page, customer, 'PKR 170.00');
      assert.deepEqual(await recordedToasts(page), [
        `Error: Network error: error sending request for url (${lan.proxy.url}/api/credit/orders/${order}/pay-partial)`,
        'Payment processed successfully!']);
    });
    await paidOnce(order);
  });

  test('a part payment from the sales history pressed again is paid once', async () => {
    const customer = await addCustomer(lan.server, 'Lost Answer Lubna', '0300-4000002');
    const day = '2026-03-02';
    const order = await placeOrder(lan.server, { customerId: customer, lines: [[bread, 4, 50]], date: day });
    await withHistory(lan.client, day, day, async (page) => {
      await page.click(`#history-orders-table tr[data-order-id="${order}"] button[title="Pay Credit"]`);
      await modalOpen(page);
      await page.click('.payment-type-option:has(input[value="partial"])');
      await page.fill('#creditPaymentAmount', '30');
      lan.proxy.loseNextAnswer((method, path) => method === 'POST' && path.endsWith('/pay-partial'));
      await page.click('#confirmCreditPayment');
      await page.waitForFunction(() => window.__toasts.some((text) => text.startsWith('Payment failed: Network error')));
      // The dialog stays open with its amount, and is pressed again.
      await page.click('#confirmCreditPayment:enabled');
      await modalClosed(page);
      await page.waitForFunction(() => window.__toasts.length === 2);
      assert.equal((await recordedToasts(page)).at(-1), 'Partial payment of PKR 30.00 recorded. Remaining: PKR 170.00');
    });
    await paidOnce(order);
  });

  // The order owes 170 of its 200 and the cash book holds one payment row for it.
  async function paidOnce(order) {
    const paid = await invoke(lan.server, 'orders_get_by_id', { id: order });
    assert.deepEqual([paid.payment_method, paid.amount_owed, paid.total_amount], ['credit', 170, 200]);
    const booked = (await cashRows(lan.server)).filter((row) => row.description.includes(`Order #${order}:`));
    assert.equal(booked.length, 1, JSON.stringify(booked));
  }
});
