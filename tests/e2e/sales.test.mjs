// The point-of-sale page on the real backend with the sample data and a 16 % tax: its figures
// and discount caps, a product card's price and stock, the cost guard, the tax switch, checkout
// with its refusals, the receipt's figures and its reprint from the sales history, held sales,
// the saved sale and the barcode scanner against a person typing.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { pressKeys } from './support/device_keys.mjs';
import { invoke } from './support/host.mjs';
import { seededHost } from './support/catalogue_pages.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { printedDocument, showRange } from './support/sales_history.mjs';
import { addProduct, cartState, checkOut, lineOf, ordersToday, reopenSalesPage, today, withSalesPage } from './support/sales_page.mjs';

let host;
let counter = 0;
// Each test sells products of its own, so the stock one test sells never bothers another.
const product = (fields) => addProduct(host, { ...fields, name: `${fields.name} ${++counter}` });

before(async () => {
  host = await seededHost();
  await invoke(host, 'taxes_create', { data: { name: 'GST', rate: 16, enabled: true } });
  await invoke(host, 'settings_update', {
    settings: { business_name: 'Till Test', currency: 'PKR', auto_excel_generation: true, low_stock_alert: true, credit_enabled: true, tax_enabled: true },
  });
});
after(async () => { await host.stop(); });

const totalsText = (page) => page.textContent('#cartTotals');
const sale = (cart, extra = {}) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null, ...extra });

async function newToasts(page, action) {
  await recordToasts(page);
  await action();
}

// The toasts recorded since newToasts, once the last one is there.
async function toastsAfter(page, count = 1) {
  await page.waitForFunction((wanted) => window.__toasts.length >= wanted, count);
  return recordedToasts(page);
}

async function typeDiscount(page, value) {
  await page.fill('#discountInput', String(value));
  await page.dispatchEvent('#discountInput', 'change');
  await page.waitForFunction(() => SalesPage.current.cart.discountTimer === undefined);
}

describe('figures and discount caps', () => {
  test('a line of 3 at 100 less 10 %, 5 % off the order and 16 % tax comes to 297.54', async () => {
    const item = await product({ name: 'Lamp', price: 100 });
    await withSalesPage(host, { sale: sale([lineOf(item, 3, { itemDiscount: 10 })]) }, async (page) => {
      await typeDiscount(page, 5);
      const totals = await totalsText(page);
      for (const part of ['PKR 270.00', 'Discount (5%):-PKR 13.50', 'GST (16%):+PKR 41.04', 'Total:PKR 297.54']) {
        assert.ok(totals.replace(/\s+/g, '').includes(part.replace(/\s+/g, '')), `${part} in ${totals}`);
      }
    });
  });

  // A discount over the cap is refused, never cut to it: the field and the sale keep the 5 %
  // they had.
  const DISCOUNT_TYPING_PAUSE_MS = 300;
  const caps = [
    // [price, cost, typed, cap]
    [1000, 850, 20, 15],
    [1000, 850, 16, 15],
    [1000, 850, 15, 15],
    [100, 71, 30, 29],
    [100, 71, 29, 29],
  ];
  for (const [price, cost, typed, cap] of caps) {
    const accepted = typed <= cap;
    test(`an order of ${price} costing ${cost} takes at most ${cap} % off: typing ${typed} is ${accepted ? 'accepted' : 'refused with a warning'}`, async () => {
      const item = await product({ name: 'Capped', price, cost });
      await withSalesPage(host, { sale: { ...sale([lineOf(item, 1)]), discountPercent: 5 } }, async (page) => {
        await newToasts(page, async () => {
          // Typed over the whole field, so that no pause leaves it empty, while the page's clock
          // stands still: two busy cores once held the second key back longer than the typing
          // pause, and the first digit alone was taken as the discount before the number was
          // refused. The pause is then let pass.
          await stopClockAt(page, Date.now());
          await page.focus('#discountInput');
          await page.keyboard.press('Control+A');
          await page.keyboard.type(String(typed), { delay: 20 });
          await page.clock.runFor(DISCOUNT_TYPING_PAUSE_MS);
          await page.waitForFunction(() => SalesPage.current.cart.discountTimer === undefined);
        });
        const kept = accepted ? typed : 5;
        assert.equal(await page.inputValue('#discountInput'), String(kept));
        assert.equal((await cartState(page)).discountPercent, kept);
        if (!accepted) assert.deepEqual(await toastsAfter(page), [`Maximum discount is ${cap}% (limited by cost price)`]);
        else assert.deepEqual(await recordedToasts(page), []);
      });
    });
  }

  // The grid is drawn again when the debounced search applies; a click before that could land
  // on a card that is about to move.
  const searchFor = async (page, item) => {
    await page.fill('#saleSearch', item.name);
    await page.waitForFunction((name) => SalesPage.current.products.searchQuery === name, item.name);
  };

  const lineCaps = [
    // [price, cost, discount, accepted]
    [100, 80, 20, true],
    [100, 80, 21, false],
    [100, 71, 29, true],
  ];
  for (const [price, cost, discount, accepted] of lineCaps) {
    test(`quick add of a product at ${price} costing ${cost} ${accepted ? 'accepts' : 'refuses'} ${discount} % off`, async () => {
      const item = await product({ name: 'Discounted', price, cost });
      await withSalesPage(host, {}, async (page) => {
        await searchFor(page, item);
        await page.click(`.sale-item-card[data-item-id="${item.id}"]`);
        await page.click('.pricing-tab[data-value="discount"]');
        await page.fill('#quickAddDiscount', String(discount));
        await newToasts(page, () => page.click('[data-sales-action="confirmQuickAdd"]'));
        const { cart } = await cartState(page);
        if (accepted) {
          assert.deepEqual(cart.map((line) => [line.id, line.itemDiscount]), [[item.id, discount]]);
        } else {
          assert.deepEqual(cart, []);
          assert.deepEqual(await toastsAfter(page), [`Discount makes price fall below cost. Maximum discount: ${discount - 1}%`]);
        }
      });
    });
  }

  test('a product card shows its price as money with two decimals and its stock as a quantity', async () => {
    const item = await product({ name: 'Flour', price: 90.5, stock: 12.5, unit: 'kg' });
    await withSalesPage(host, {}, async (page) => {
      await searchFor(page, item);
      const card = page.locator(`.sale-item-card[data-item-id="${item.id}"]`);
      assert.equal(await card.locator('.sale-item-price').textContent(), 'PKR 90.50');
      assert.equal(await card.locator('.sale-item-stock').textContent(), 'Stock: 12.5 kg');
    });
  });

  test('quick add with a custom price below the cost is refused and adds nothing', async () => {
    const item = await product({ name: 'Kettle', price: 100, cost: 80 });
    await withSalesPage(host, {}, async (page) => {
      await searchFor(page, item);
      await page.click(`.sale-item-card[data-item-id="${item.id}"]`);
      await page.click('.pricing-tab[data-value="custom"]');
      await page.fill('#quickAddPrice', '79.5');
      await newToasts(page, () => page.click('[data-sales-action="confirmQuickAdd"]'));
      assert.deepEqual(await toastsAfter(page), ['Price (PKR 79.50) cannot be less than cost price (PKR 80.00)']);
      assert.deepEqual((await cartState(page)).cart, []);
    });
  });

  const emptiedPrices = [
    // [dialog, how it is opened and its price emptied, its confirm]
    ['quick add', async (page, item) => {
      await searchFor(page, item);
      await page.click(`.sale-item-card[data-item-id="${item.id}"]`);
      await page.click('.pricing-tab[data-value="custom"]');
      await page.fill('#quickAddPrice', '');
    }, 'confirmQuickAdd'],
    ['line edit', async (page) => {
      await page.click('.editable-price');
      await page.fill('#editPrice', '');
    }, 'confirmEdit'],
  ];
  for (const [dialog, emptyPrice, confirm] of emptiedPrices) {
    test(`the ${dialog} dialog refuses an emptied price and the cart stays as it was`, async () => {
      const item = await product({ name: 'Teapot', price: 100 });
      const cart = dialog === 'quick add' ? [] : [lineOf(item, 1)];
      await withSalesPage(host, { sale: sale(cart) }, async (page) => {
        const before = (await cartState(page)).cart;
        await emptyPrice(page, item);
        await newToasts(page, () => page.click(`[data-sales-action="${confirm}"]`));
        assert.deepEqual(await toastsAfter(page), ['Please enter a valid price']);
        assert.deepEqual((await cartState(page)).cart, before);
        assert.equal(await page.evaluate(() => Modal.isOpen()), true);
      });
    });
  }
});

describe('checkout', () => {
  test('a cash sale is stored once for two quick Ctrl+Enter presses and the till is cleared', async () => {
    const item = await product({ name: 'Mug', price: 250, stock: 10 });
    await withSalesPage(host, { sale: sale([lineOf(item, 2)]) }, async (page) => {
      const before = (await ordersToday(host)).length;
      await page.keyboard.press('Control+Enter');
      await page.keyboard.press('Control+Enter');
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
      const orders = await ordersToday(host);
      assert.equal(orders.length, before + 1);
      const stored = orders.find((order) => order.total_amount === 580);
      assert.ok(stored, 'an order of 2 x 250 with 16 % tax');
      assert.equal(stored.payment_method, 'cash');
      assert.equal((await invoke(host, 'items_get_by_id', { id: item.id })).stock, 8);
      assert.match(await page.textContent('#cartItems'), /Cart is empty/);
      assert.equal(await page.evaluate(() => localStorage.getItem('pos_cart_device_test_till')).then((text) => JSON.parse(text).cart.length), 0);
    });
  });

  test('a checkout whose answer was lost, pressed again after a reload, stores one order', async () => {
    const item = await product({ name: 'Jug', price: 120, stock: 10 });
    await withSalesPage(host, { sale: sale([lineOf(item, 2)]) }, async (page) => {
      const before = (await ordersToday(host)).length;
      const sentKeys = [];
      // The first order reaches the backend, which stores it, but its answer never reaches the till.
      await page.route('**/invoke/orders_create', async (route) => {
        sentKeys.push(JSON.parse(route.request().postData()).orderData.order_key);
        if (sentKeys.length === 1) {
          await route.fetch();
          await route.abort('failed');
        } else {
          await route.continue();
        }
      });
      await newToasts(page, () => page.keyboard.press('Control+Enter'));
      await page.waitForFunction(() => SalesPage.runningCheckout === null && window.__toasts.some((text) => text.startsWith('Error')));
      assert.equal((await cartState(page)).cart.length, 1);

      await page.reload();
      await page.waitForFunction(() => window.app && app.isUnlocked === true);
      await page.evaluate(() => app.navigateTo('sales'));
      await page.waitForSelector('#cartItems .cart-item');
      await page.keyboard.press('Control+Enter');
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);

      assert.equal(sentKeys.length, 2);
      assert.match(sentKeys[0], /^[0-9a-f-]{36}$/);
      assert.equal(sentKeys[1], sentKeys[0]);
      assert.equal((await ordersToday(host)).length, before + 1);
      assert.equal((await invoke(host, 'items_get_by_id', { id: item.id })).stock, 8);
    });
  });

  test('the tax switch lasts one sale: the order is stored without tax and the next sale has it again', async () => {
    const item = await product({ name: 'Vase', price: 50 });
    await withSalesPage(host, { sale: sale([lineOf(item, 1)]) }, async (page) => {
      await page.click('#taxToggle');
      assert.doesNotMatch(await totalsText(page), /GST/);
      const before = (await ordersToday(host)).length;
      await page.keyboard.press('Control+Enter');
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
      const orders = await ordersToday(host);
      assert.equal(orders.length, before + 1);
      assert.ok(orders.some((order) => order.total_amount === 50 && order.tax_amount === 0));
      assert.equal((await cartState(page)).taxApplied, null);
      assert.equal(await page.isChecked('#taxToggle'), true);
    });
  });

  test('credit without a customer is refused by the button and by Ctrl+Enter, and nothing is stored', async () => {
    const item = await product({ name: 'Rug', price: 400 });
    await withSalesPage(host, { sale: sale([lineOf(item, 1)], { paymentMethod: 'credit' }) }, async (page) => {
      const before = (await ordersToday(host)).length;
      await newToasts(page, async () => {
        await page.click('#completeBtn');
        await page.keyboard.press('Control+Enter');
      });
      assert.deepEqual(await toastsAfter(page, 2), ['⚠️ Please select a customer for credit sales', '⚠️ Please select a customer for credit sales']);
      assert.equal(await page.evaluate(() => Modal.isOpen()), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'customerSearch');
      assert.equal((await ordersToday(host)).length, before);
    });
  });

  test('a stock refusal from the backend shows its message and keeps the cart', async () => {
    const item = await product({ name: 'Chair', price: 900, stock: 5 });
    await withSalesPage(host, { sale: sale([lineOf(item, 3)], { discountPercent: 0 }) }, async (page) => {
      await invoke(host, 'inventory_adjust_stock', { itemId: item.id, quantity: -4, notes: null });
      await newToasts(page, () => page.keyboard.press('Control+Enter'));
      await page.waitForFunction(() => SalesPage.runningCheckout === null);
      assert.deepEqual((await toastsAfter(page, 2)).slice(-1), [`Error: Insufficient stock for ${item.name}. Available: 1`]);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty]), [[item.id, 3]]);
    });
  });

  // The page's clock stands still, so a notice that merely times out would still be there.
  const answers = [
    // [answer, the stock left when the sale is sent, the notice that follows]
    ['stored', 5, 'Sale completed successfully!'],
    ['refused', 1, null],
  ];
  for (const [answer, stock, notice] of answers) {
    test(`the processing notice goes as soon as the order is ${answer}`, async () => {
      const item = await product({ name: 'Spoon', price: 10, stock: 5 });
      await withSalesPage(host, { sale: sale([lineOf(item, 3)]) }, async (page) => {
        if (stock !== 5) await invoke(host, 'inventory_adjust_stock', { itemId: item.id, quantity: stock - 5, notes: null });
        const shown = notice ?? `Error: Insufficient stock for ${item.name}. Available: ${stock}`;
        await stopClockAt(page, Date.now());
        await page.keyboard.press('Control+Enter');
        await page.waitForFunction((text) => [...document.querySelectorAll('.toast-message')].some((node) => node.textContent === text), shown);
        await page.clock.runFor(300);
        const texts = await page.$$eval('#toastContainer .toast-message', (nodes) => nodes.map((node) => node.textContent));
        assert.ok(texts.includes(shown), texts.join(' | '));
        assert.ok(!texts.includes('Processing sale...'), texts.join(' | '));
      });
    });
  }

  test('a line of a scanned product that is not in the catalogue blocks the sale before anything is sent', async () => {
    const item = await product({ name: 'Plate', price: 30 });
    await withSalesPage(host, { sale: sale([lineOf(item, 1)]) }, async (page) => {
      await page.fill('#barcodeInput', 'Bread|2.5|3');
      await page.press('#barcodeInput', 'Enter');
      await page.waitForFunction(() => SalesPage.current.sale.cart.length === 2);
      const before = (await ordersToday(host)).length;
      await newToasts(page, async () => {
        await page.keyboard.press('Control+Enter');
        await page.click('#completeBtn');
      });
      const refusal = '"Bread" is not a product of the catalogue and cannot be sold; remove it from the cart';
      assert.deepEqual(await toastsAfter(page, 2), [refusal, refusal]);
      assert.equal(await page.evaluate(() => Modal.isOpen()), false);
      assert.equal((await ordersToday(host)).length, before);
    });
  });

  test('the receipt and the success overlay carry the stored order\'s totals, which the page showed', async () => {
    // Ten lines of 12.99 x 0.3: each rounds to 3.90, and the page and the order alike sum the
    // rounded lines (39.00, where the unrounded 3.897s would sum to 38.97).
    const items = [];
    for (let index = 0; index < 10; index += 1) items.push(await product({ name: 'Saffron', price: 12.99, unit: 'g', stock: 5 }));
    await withSalesPage(host, { sale: sale(items.map((item) => lineOf(item, 0.3))) }, async (page) => {
      assert.match(await totalsText(page), /Subtotal:\s*PKR 39.00(?![\d.])/);
      const earlier = await readFile(join(host.dataDir, 'temp', 'print_preview.html'), 'utf8').catch(() => null);
      await page.click('#completeBtn');
      await page.click('[data-sales-action="confirmPrint"]');
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
      const printed = await printedDocument(host, earlier);
      const receiptNo = /Receipt: #ORD-0*(\d+)</.exec(printed);
      assert.ok(receiptNo, 'the receipt names its order');
      const stored = (await ordersToday(host)).find((order) => order.id === Number(receiptNo[1]));
      assert.equal(stored.total_amount, 45.24);
      assert.match(printed, /Items \(10\)/);
      assert.match(printed, /Subtotal: PKR 39.00</);
      assert.match(printed, /GST \(16%\): \+PKR 6.24</);
      assert.match(printed, /TOTAL: PKR 45.24</);
      assert.equal(await page.textContent('#saleSuccessAmount'), 'PKR 45.24');
    });
  });

  test('the sales history reprints a sale with the first print\'s data, and after a partial return with the return too', async () => {
    const loaf = await product({ name: 'Loaf', price: 10, stock: 20 });
    const jam = await product({ name: 'Jam', price: 25, stock: 20 });
    const customer = await invoke(host, 'customers_create', { customer: { name: 'Reprint Rana', phone: '03001234567', address: '' } });
    const cart = [lineOf(loaf, 4), lineOf(jam, 2, { itemDiscount: 10 })];
    const selectedCustomer = { id: customer.id, name: 'Reprint Rana', phone: '03001234567' };
    await withSalesPage(host, { sale: sale(cart, { selectedCustomer, discountPercent: 5 }) }, async (page) => {
      // Each receipt record the page hands to the printing is printed as ever, and kept once its
      // document is written, so the document read next is that print's.
      await page.evaluate(() => {
        const print = window.api.print.receipt;
        window.__receipts = [];
        window.api.print.receipt = async (data) => {
          const record = JSON.parse(JSON.stringify(data));
          const result = await print(data);
          window.__receipts.push(record);
          return result;
        };
      });
      const nextReceipt = async (count) => {
        await page.waitForFunction((wanted) => window.__receipts.length === wanted, count);
        return page.evaluate((at) => window.__receipts[at], count - 1);
      };
      await page.click('#completeBtn');
      await page.click('[data-sales-action="confirmPrint"]');
      const first = await nextReceipt(1);
      await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
      const orderId = Number(/^ORD-0*(\d+)$/.exec(first.receiptNo)[1]);
      // 40 of loaves and 45 of jam after its 10 %, less 5 %, with 16 % tax.
      assert.deepEqual(first.totals, {
        subtotal: 85, discountPercent: 5, discountAmount: 4.25, taxes: [{ name: 'GST', rate: 16, amount: 12.92 }], taxAmount: 12.92, total: 93.67,
      });

      await page.evaluate(() => app.navigateTo('salesHistory'));
      await page.waitForSelector('#historyTableContainer');
      await showRange(page, today(), today());
      const reprint = async (count) => {
        await page.click(`#history-orders-table tr[data-order-id="${orderId}"] button[title="Print Receipt"]`);
        return nextReceipt(count);
      };
      assert.deepEqual(await reprint(2), first);

      const earlier = await readFile(join(host.dataDir, 'temp', 'print_preview.html'), 'utf8');
      await invoke(host, 'returns_create', { orderData: {
        order_id: orderId, return_type: 'partial', reason: 'damaged', notes: '',
        items: [{ item_id: loaf.id, item_name: loaf.name, quantity: 3, unit_price: 9.5 }],
      } });
      const returned = await reprint(3);
      const [loafLine, jamLine] = first.items;
      assert.deepEqual(returned, {
        ...first,
        items: [{ ...loafLine, returnedQty: 3 }, jamLine],
        returns: {
          items: [{ name: loaf.name, qty: 3, amount: 28.5 }],
          taxes: [{ name: 'GST', rate: 16, amount: 4.56 }],
          totalRefunded: 33.06,
          netTotal: 60.61,
        },
      });
      const printed = await printedDocument(host, earlier);
      for (const line of ['Returned: 3</div>', `${loaf.name} x 3: -PKR 28.50</div>`, 'Tax refund GST (16%): -PKR 4.56</div>',
        'Total refunded: -PKR 33.06</div>', 'TOTAL: PKR 93.67</div>', 'NET TOTAL: PKR 60.61</div>']) {
        assert.ok(printed.includes(line), line);
      }
    });
  });
});

describe('held sales and the saved sale', () => {
  const heldSale = (item, index) => ({
    id: `draft_${index}`, createdAt: Date.now(), label: `Walk-in Customer · 10:0${index % 10}`, ...sale([lineOf(item, 1)]),
  });

  test('the eleventh hold is refused and the cart stays', async () => {
    const item = await product({ name: 'Bowl', price: 20 });
    const drafts = Array.from({ length: 10 }, (_, index) => heldSale(item, index));
    await withSalesPage(host, { sale: sale([lineOf(item, 2)]), drafts }, async (page) => {
      assert.equal(await page.textContent('#draftCountBadge'), '10');
      await newToasts(page, () => page.keyboard.press('F3'));
      assert.deepEqual(await toastsAfter(page), ['Maximum held sales reached (10)']);
      assert.deepEqual((await cartState(page)).cart.map((line) => line.qty), [2]);
    });
  });

  test('a hold whose write fails shows an error and keeps the cart; the held list is unchanged', async () => {
    const item = await product({ name: 'Jug', price: 20 });
    await withSalesPage(host, { sale: sale([lineOf(item, 1)]) }, async (page) => {
      await page.evaluate(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (key.startsWith('pos_drafts_')) throw new DOMException('full', 'QuotaExceededError');
          return setItem.call(this, key, value);
        };
      });
      await newToasts(page, () => page.click('#holdBtn'));
      assert.deepEqual(await toastsAfter(page), ['The sale could not be held: this terminal could not store it. The cart is kept.']);
      assert.deepEqual((await cartState(page)).cart.map((line) => line.id), [item.id]);
      assert.equal(await page.evaluate(() => SalesPage.current.drafts.held.length), 0);
      assert.equal(await page.isHidden('#draftCountBadge'), true);
    });
  });

  for (const [way, hold] of [['the hold button', (page) => page.click('#holdBtn')], ['F3', (page) => page.keyboard.press('F3')]]) {
    test(`after a credit sale a walk-in cart with credit still chosen is held by ${way}; completing it later asks for a customer`, async () => {
      const code = `4009${String(Date.now()).slice(-9)}`;
      const [owed, next] = [await product({ name: 'Sack', price: 30 }), await product({ name: 'Pail', price: 45, barcode: code })];
      const customer = await invoke(host, 'customers_create', { customer: { name: `Held Buyer ${counter}`, phone: `0300111223${counter}` } });
      await withSalesPage(host, { sale: sale([lineOf(owed, 1)], { selectedCustomer: customer, paymentMethod: 'credit' }) }, async (page) => {
        assert.equal((await checkOut(host, page)).payment_method, 'credit');
        await page.fill('#barcodeInput', code);
        await page.press('#barcodeInput', 'Enter');
        await page.click('.payment-method[data-value="credit"]');
        await page.waitForFunction(() => SalesPage.current.sale.cart.length === 1 && SalesPage.current.sale.selectedCustomer === null);
        await newToasts(page, () => hold(page));
        assert.deepEqual(await toastsAfter(page), ['Sale held']);
        const held = await page.evaluate(() => JSON.parse(localStorage.getItem('pos_drafts_device_test_till')));
        assert.deepEqual(held.map((draft) => [draft.cart.map((line) => line.id), draft.paymentMethod, draft.selectedCustomer]),
          [[[next.id], 'credit', null]]);
        assert.deepEqual((await cartState(page)).cart, []);
        const stored = (await ordersToday(host)).length;
        await page.click('#draftsBtn');
        await page.click('[data-sales-action="resumeDraft"]');
        await page.waitForFunction(() => SalesPage.current.sale.cart.length === 1);
        await newToasts(page, () => page.keyboard.press('Control+Enter'));
        assert.deepEqual(await toastsAfter(page), ['⚠️ Please select a customer for credit sales']);
        assert.equal((await ordersToday(host)).length, stored);
      });
    });
  }

  test('a held line whose stock fell is cut to the stock on resume, with a notice', async () => {
    const item = await product({ name: 'Tray', price: 20, stock: 3 });
    await withSalesPage(host, { drafts: [{ ...heldSale(item, 0), cart: [lineOf(item, 5)] }] }, async (page) => {
      await page.click('#draftsBtn');
      await newToasts(page, () => page.click('[data-sales-action="resumeDraft"]'));
      assert.deepEqual(await toastsAfter(page, 2), ['Some cart items were updated due to stock changes', 'Held sale resumed']);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.qty, line.stock]), [[3, 3]]);
      assert.equal(await page.evaluate(() => SalesPage.current.drafts.held.length), 0);
    });
  });

  test('a reload brings the sale back with its payment, discount and tax switch; a day later it is gone', async () => {
    const code = `4008${String(Date.now()).slice(-9)}`;
    const item = await product({ name: 'Candle', price: 40, barcode: code });
    await withSalesPage(host, {}, async (page) => {
      const start = new Date('2026-05-04T09:00:00Z').getTime();
      const reopen = async () => {
        await reopenSalesPage(page);
        return cartState(page);
      };
      await stopClockAt(page, start);
      await reopen();
      await page.fill('#barcodeInput', code);
      await page.press('#barcodeInput', 'Enter');
      await page.waitForFunction(() => SalesPage.current.sale.cart.length === 1);
      await page.click('.payment-method[data-value="online"]');
      await page.click('[data-sales-action="presetDiscount"][data-value="10"]');
      await page.click('#taxToggle');
      const restored = await reopen();
      assert.deepEqual([restored.cart.map((line) => [line.id, line.qty]), restored.paymentMethod, restored.discountPercent, restored.taxApplied],
        [[[item.id, 1]], 'online', 10, false]);
      await page.clock.pauseAt(start + 24 * 60 * 60 * 1000);
      const expired = await reopen();
      assert.deepEqual([expired.cart, expired.paymentMethod, expired.discountPercent], [[], 'cash', 0]);
    });
  });
});

describe('barcode scanner', () => {
  // The gaps between keys are the keys' own time stamps: a busy machine can neither slow a scan
  // down nor speed typing up.

  const focusCases = [
    ['the 10 % discount button', '[data-sales-action="presetDiscount"][data-value="10"]'],
    ['the discount field', '#discountInput'],
  ];
  for (const [name, selector] of focusCases) {
    test(`a fast 13-digit scan with Enter adds the product once while ${name} has the focus, and the discount stays`, async () => {
      const code = `4006${String(Date.now()).slice(-9)}`;
      const item = await product({ name: 'Scanned', price: 15, barcode: code });
      await withSalesPage(host, {}, async (page) => {
        await typeDiscount(page, 5);
        await stopClockAt(page, new Date('2026-05-04T09:00:00Z'));
        await page.focus(selector);
        await pressKeys(page, code, { gapMs: 20, enter: true });
        await page.waitForFunction(() => SalesPage.current.sale.cart.length > 0);
        const state = await cartState(page);
        assert.deepEqual(state.cart.map((line) => [line.id, line.qty]), [[item.id, 1]]);
        assert.equal(state.discountPercent, 5);
        assert.equal(await page.inputValue('#discountInput'), '5');
      });
    });
  }

  // On the page's own clock: playwright's controlled clock stamps every key with its own time.
  test('the same code typed slowly outside the fields adds nothing', async () => {
    const code = `4007${String(Date.now()).slice(-9)}`;
    const quick = `4008${String(Date.now()).slice(-9)}`;
    await product({ name: 'Slow', price: 15, barcode: code });
    const scanned = await product({ name: 'Quick', price: 15, barcode: quick });
    await withSalesPage(host, {}, async (page) => {
      await page.evaluate(() => document.activeElement.blur());
      await recordToasts(page);
      await pressKeys(page, code, { gapMs: 150, enter: true });
      // A scan pressed after it is looked up after it: once its product is in, the slow code's
      // would have been too.
      await pressKeys(page, quick, { enter: true });
      await page.waitForFunction(() => SalesPage.current.sale.cart.length > 0);
      assert.deepEqual((await cartState(page)).cart.map((line) => line.id), [scanned.id]);
      assert.deepEqual((await recordedToasts(page)).filter((text) => !text.startsWith('Added')), []);
    });
  });
});
