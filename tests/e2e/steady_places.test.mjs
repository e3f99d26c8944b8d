// Controls stay where the user found them: a dialog keeps its box from the moment it opens
// through the choices it offers, and a save keeps the page scrolled where the user was.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { addCustomer, addItem, placeOrder, setCredit } from './support/ledger_pages.mjs';
import { addProduct, today, withSalesPage } from './support/sales_page.mjs';
import { unlock } from './support/lock_screen.mjs';
import { recordToasts } from './support/recorded_toasts.mjs';
import { animationsDone } from './support/settled.mjs';

const dialogOpen = (page) => page.waitForFunction(() => document.getElementById('modalOverlay').classList.contains('active'));
const dialogClosed = (page) => page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));

// The dialog's box at its first frame, after each of STEPS (a function of the page, a person's
// click), and once nothing animates: one line for each that lies more than 1 px from the first.
async function dialogMoves(page, steps) {
  const box = () => page.$eval('#modal', (modal) => modal.getBoundingClientRect().toJSON());
  const first = await box();
  const moved = [];
  const compare = async (when) => {
    const now = await box();
    const off = ['top', 'left', 'width', 'height'].filter((side) => Math.abs(now[side] - first[side]) > 1);
    if (off.length > 0) moved.push(`${when}: ${off.map((side) => `${side} ${now[side] - first[side]} px`).join(', ')}`);
  };
  await animationsDone(page);
  await compare('settled');
  for (const [name, step] of steps) {
    await step(page);
    await animationsDone(page);
    await compare(`after ${name}`);
  }
  return moved;
}

describe('dialogs keep their place', () => {
  let host;
  let product;
  before(async () => {
    host = await startHost();
    await setCredit(host, true);
    product = await addProduct(host, { name: 'Steady Tea', price: 10, cost: 2, stock: 20 });
    const customer = await addCustomer(host, 'Steady Customer', '0300-7654321');
    const item = await addItem(host, 'Steady Item', 5);
    await placeOrder(host, { customerId: customer, lines: [[item, 2, 5]], date: today() });
  });
  after(async () => { await host.stop(); });

  test('the Add to Cart dialog stays put through its pricing tabs', async () => {
    await withSalesPage(host, {}, async (page) => {
      await page.click(`.sale-item-card[data-item-id="${product.id}"]`);
      await dialogOpen(page);
      const tab = (value) => (opened) => opened.click(`.pricing-tab[data-value="${value}"]`);
      assert.deepEqual(await dialogMoves(page, [
        ['Discount', tab('discount')], ['a preset', (opened) => opened.click('#modal .discount-preset[data-value="10"]')],
        ['Custom Price', tab('custom')], ['Standard Price', tab('standard')],
      ]), []);
    });
  });

  test('the credit payment dialogs of the credits page and the sales history stay put', async () => {
    await withBusinessPage(host, 'credits', '.credits-list', async (page) => {
      await page.click('.credit-customer-card');
      await page.waitForSelector('[data-credits-action="pay-partial"]');
      await page.click('[data-credits-action="pay-partial"]');
      await page.waitForSelector('#partialAmountInput');
      assert.deepEqual(await dialogMoves(page, [['typing an amount', async (opened) => {
        await opened.focus('#partialAmountInput');
        await opened.keyboard.type('3', { delay: 20 });
      }]]), []);
      await page.click('[data-modal-action="close"]');
      await dialogClosed(page);
      await page.evaluate(() => app.navigateTo('salesHistory'));
      await page.click('[data-history-action="pay-credit"]');
      await page.waitForSelector('#confirmCreditPayment');
      const choose = (value) => (opened) => opened.click(`.payment-type-option:has(input[value="${value}"])`);
      assert.deepEqual(await dialogMoves(page, [
        ['Partial Payment', choose('partial')],
        ['typing an amount', (opened) => opened.keyboard.type('3', { delay: 20 })],
        ['Pay Full', choose('full')],
      ]), []);
    });
  });
});

describe('a save keeps the page where the user was', () => {
  let host;
  before(async () => {
    host = await startHost();
    for (let index = 0; index < 30; index += 1) {
      await addProduct(host, { name: `Scrolled ${String(index).padStart(2, '0')}`, price: 10, stock: 5 });
    }
  });
  after(async () => { await host.stop(); });

    // Scrolls the page content so CONTROL stands in the middle of the view, runs SAVE, waits for
  // DONE, a function run in the page as done(DONEARG) that holds once the page is drawn afresh,
  // and answers the scroll position before and after.
  async function scrollAcrossSave(page, control, save, done, doneArg) {
    const before = await page.$eval(control, (element) => {
      element.scrollIntoView({ block: 'center' });
      return document.getElementById('pageContent').scrollTop;
    });
    assert.ok(before > 100, `the page scrolled ${before} px`);
    // A click whose point something else covers for a moment (a card still fading in, a toast) is
    // tried again by the driver after scrolling the control to the view's edge, which would move
    // the page before the save: the control is pressed once it is the one under its own centre.
    await page.waitForFunction((selector) => {
      const element = document.querySelector(selector);
      const box = element.getBoundingClientRect();
      const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      return hit !== null && element.contains(hit);
    }, control);
    await save(page);
    await page.waitForFunction(done, doneArg);
    return [before, await page.$eval('#pageContent', (content) => content.scrollTop)];
  }

  test('adding stock to a product far down the stock table', async () => {
    await withBusinessPage(host, 'production', '#stock-overview-table', async (page) => {
      const id = await page.$eval('#stock-overview-table tbody tr:last-child', (row) => row.dataset.itemId);
      const add = `#stock-overview-table tr[data-item-id="${id}"] [data-stock-action="add-stock"]`;
      const [before, after] = await scrollAcrossSave(page, add, async (shown) => {
        await shown.click(add);
        await shown.focus('#stockFormQuantity');
        await shown.keyboard.type('4', { delay: 20 });
        await shown.click('#stockSubmitBtn');
      }, (row) => document.querySelector(`#stock-overview-table tr[data-item-id="${row}"] .stock-level`)?.textContent === '9 piece', id);
      assert.equal(after, before);
      assert.equal((await invoke(host, 'items_get_by_id', { id: Number(id) })).stock, 9);
    });
  });

  test('saving the receipt texts in the settings', async () => {
    await withBusinessPage(host, 'settings', '#saveReceiptBtn', async (page) => {
      const [before, after] = await scrollAcrossSave(page, '#saveReceiptBtn',
        (shown) => shown.click('#saveReceiptBtn'), () => window.__toasts.length > 0);
      assert.equal(after, before);
    });
  });

  // Last, as the PIN users lock the program for the tests before.
  test('renaming a PIN user in the settings, which draws the page afresh', async () => {
    await invoke(host, 'pin_create_admin', { name: 'Owner', pin: '2468' });
    const { id } = await invoke(host, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['sales'], createdBy: null });
    const { browser, page } = await openPage(host);
    try {
      await unlock(page, '2468');
      await page.evaluate(() => app.navigateTo('settings'));
      await page.waitForSelector('.user-pin-item');
      await recordToasts(page);
      const edit = `.user-pin-item[data-pin-id="${id}"] [data-settings-action="edit-user"]`;
      const [before, after] = await scrollAcrossSave(page, edit, async (shown) => {
        await shown.click(edit);
        await shown.waitForFunction(() => document.activeElement && document.activeElement.id === 'editUserName');
        await shown.keyboard.press('End');
        await shown.keyboard.type(' Khan', { delay: 20 });
        await shown.click('#saveUserBtn');
      }, (user) => document.querySelector(`.user-pin-item[data-pin-id="${user}"] .user-pin-name`)?.textContent === 'Sara Khan', id);
      assert.equal(after, before);
      assert.equal((await invoke(host, 'pins_get_by_id', { id })).name, 'Sara Khan');
    } finally {
      await browser.close();
    }
  });
});
