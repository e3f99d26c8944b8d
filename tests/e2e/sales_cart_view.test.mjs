// The till's cart as the cashier sees it, on the real backend: notices that stand beside the
// cart panel and the checkout dialog in both directions, so the total, the payment buttons and
// Complete stay in sight and under the pointer; and cart lines that slide in only when new.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { seededHost } from './support/catalogue_pages.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { addProduct, lineOf, withSalesPage } from './support/sales_page.mjs';

let host;
let counter = 0;
// Each test sells products of its own, each with a barcode of its own.
const product = (fields) => {
  counter += 1;
  return addProduct(host, { ...fields, name: `${fields.name} ${counter}`, barcode: `59${String(Date.now()).slice(-9)}${String(counter).padStart(2, '0')}` });
};

before(async () => { host = await seededHost(); });
after(async () => { await host.stop(); });

const smallestWindow = { width: 1200, height: 700 };
const sale = (cart) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null });
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// A scan as a hand scanner types it into the barcode field; done once the cart holds QTY of ITEM.
async function scan(page, item, qty) {
  await page.fill('#barcodeInput', item.barcode);
  await page.press('#barcodeInput', 'Enter');
  await page.waitForFunction(([id, qty]) => SalesPage.current.sale.cart.some((line) => line.id === id && line.qty === qty), [item.id, qty]);
}

// The till drawn anew in LANGUAGE.
async function switchLanguage(page, language) {
  assert.equal(await page.evaluate((code) => app.changeLanguage(code), language), true);
  await page.waitForFunction(() => SalesPage.current.cartElement && SalesPage.current.cartElement.isConnected);
}

// Once every dialog and toast has finished growing in: the toasts on screen with their boxes,
// the boxes of the cart panel and the open dialog, and whether the centre of each of SELECTORS
// reaches that element.
function screen(page, selectors) {
  return page.waitForFunction((selectors) => {
    const moving = [...document.querySelectorAll('#modal, #toastContainer .toast')].some((element) => element.getAnimations().length > 0);
    if (moving) return null;
    const box = (element) => { const { left, right, top, bottom } = element.getBoundingClientRect(); return { left, right, top, bottom }; };
    const reached = (element) => {
      const { left, right, top, bottom } = element.getBoundingClientRect();
      const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
      return hit === element || element.contains(hit);
    };
    const count = (toast) => {
      const badge = toast.querySelector('.toast-count');
      return badge && !badge.hidden ? badge.textContent : '';
    };
    return {
      dir: document.documentElement.getAttribute('dir'),
      toasts: [...document.querySelectorAll('#toastContainer .toast')].map((toast) => ({
        message: toast.querySelector('.toast-message').textContent, count: count(toast), box: box(toast),
      })),
      cart: box(document.querySelector('.sale-cart')),
      dialog: document.querySelector('#modalOverlay.active') ? box(document.getElementById('modal')) : null,
      reached: selectors.map((selector) => [...document.querySelectorAll(selector)].every(reached)),
    };
  }, selectors).then((handle) => handle.jsonValue());
}

describe('notices on the till', () => {
  for (const [language, dir] of [['en', 'ltr'], ['ar', 'rtl']]) {
    test(`four scans of one product leave the cart panel uncovered, Complete opens the checkout, and no notice covers its dialog (${dir})`, async () => {
      const item = await product({ name: 'Scanned tea', price: 15 });
      await withSalesPage(host, { viewport: smallestWindow }, async (page) => {
        await switchLanguage(page, language);
        try {
          await stopClockAt(page, new Date('2026-05-04T09:00:00Z'));
          for (let qty = 1; qty <= 4; qty += 1) await scan(page, item, qty);
          // A few frames on: the toasts have come in, and are still there.
          await page.clock.runFor(100);
          const till = await screen(page, ['#completeBtn', '#paymentMethods button', '#holdBtn', '#clearBtn']);
          assert.equal(till.dir, dir);
          for (const { box } of till.toasts) assert.ok(!overlaps(box, till.cart), `${JSON.stringify(box)} covers the cart ${JSON.stringify(till.cart)}`);
          assert.deepEqual(till.reached, [true, true, true, true]);
          // The first scan's notice is in the page's language.
          const added = await page.evaluate((name) => t('sales.addedItem', { name }), item.name);
          assert.deepEqual(till.toasts.map(({ message, count }) => [message, count]), [[added, ''], [`+1 ${item.name}`, '×3']]);
          if (language === 'en') assert.equal(added, `Added: ${item.name}`);

          await page.click('#completeBtn');
          await page.waitForSelector('#modalOverlay.active .checkout-confirm');
          const checkout = await screen(page, ['#modal .modal-footer button', '#modalClose']);
          assert.equal(checkout.toasts.length, 2);
          for (const { box } of checkout.toasts) assert.ok(!overlaps(box, checkout.dialog), `${JSON.stringify(box)} covers the dialog ${JSON.stringify(checkout.dialog)}`);
          assert.deepEqual(checkout.reached, [true, true]);
        } finally {
          await page.evaluate(() => Modal.close());
          await switchLanguage(page, 'en');
        }
      });
    });
  }
});

describe('cart lines', () => {
  // Records, the moment the cart lines are next drawn and before any frame can end an animation,
  // the names of the lines that slide in.
  const watchNextDrawing = (page) => page.evaluate(() => {
    window.__slidingIn = undefined;
    const lines = document.getElementById('cartItems');
    const observer = new MutationObserver(() => {
      observer.disconnect();
      window.__slidingIn = [...lines.querySelectorAll('.cart-item')]
        .filter((line) => line.getAnimations().some((animation) => animation.animationName === 'cart-item-enter'))
        .map((line) => line.querySelector('.item-name-text').textContent);
    });
    observer.observe(lines, { childList: true });
  });
  const slidingIn = async (page) => (await page.waitForFunction(() => window.__slidingIn)).jsonValue();

  test('a + on the fifth line slides no line in again, and a newly scanned product\'s line alone slides in', async () => {
    const items = [];
    for (let index = 0; index < 6; index += 1) items.push(await product({ name: 'Cart line', price: 10 }));
    const newcomer = await product({ name: 'Newcomer', price: 12 });
    await withSalesPage(host, { sale: sale(items.map((item) => lineOf(item, 1))) }, async (page) => {
      await page.waitForFunction(() => document.querySelectorAll('#cartItems .cart-item').length === 6);
      await watchNextDrawing(page);
      await page.click('#cartItems [data-sales-action="qtyUp"][data-index="4"]');
      assert.deepEqual(await slidingIn(page), []);
      assert.equal(await page.evaluate(() => SalesPage.current.sale.cart[4].qty), 2);

      await watchNextDrawing(page);
      await scan(page, newcomer, 1);
      assert.deepEqual(await slidingIn(page), [newcomer.name]);
    });
  });

  test('after a line in the middle is removed, each drawn line shows its own line and its buttons change that line', async () => {
    const items = [];
    for (let index = 0; index < 4; index += 1) items.push(await product({ name: 'Kept line', price: 10 }));
    await withSalesPage(host, { sale: sale(items.map((item) => lineOf(item, 1))) }, async (page) => {
      const drawn = () => page.$$eval('#cartItems .cart-item', (rows) => rows.map((row) => [
        row.querySelector('.item-name-text').textContent, row.querySelector('.cart-item-qty span').textContent,
      ]));
      await page.waitForFunction(() => document.querySelectorAll('#cartItems .cart-item').length === 4);
      await page.click('#cartItems .cart-item >> nth=1 >> .cart-item-remove');
      await page.click('#cartItems .cart-item >> nth=1 >> [data-sales-action="qtyUp"]');
      await page.click('#cartItems .cart-item >> nth=2 >> [data-sales-action="qtyDown"]');
      assert.deepEqual(await drawn(), [[items[0].name, '1'], [items[2].name, '2']]);
      assert.deepEqual((await page.evaluate(() => SalesPage.current.sale.cart)).map((line) => [line.name, line.qty]),
        [[items[0].name, 1], [items[2].name, 2]]);
    });
  });
});
