// Page-test support for the point-of-sale page on the real backend.
//
//   addProduct(host, { name, price, cost, stock, unit, barcode }) -> Promise<item>
//     Creates an active product and gives it STOCK through a stock adjustment.
//   openSalesPage(host, { sale, drafts, viewport, initScripts }) -> Promise<{ browser, page, errors }>
//     Opens the point-of-sale page through the shell. SALE (a saved sale snapshot, given a fresh
//     timestamp) and DRAFTS (held sales) are put in the terminal's storage first; INITSCRIPTS
//     run in the page before its own, as openBusinessPage runs them.
//   withSalesPage(host, options, body) -> Promise   body(page), then no page errors, then closed
//   reopenSalesPage(page) -> Promise   reloads the shell and opens the point-of-sale page again,
//     resolving once it has read the saved sale and the held sales
//   cartState(page) -> Promise<{ cart, discountPercent, paymentMethod, taxApplied }>
//   ordersToday(host) -> Promise<Order[]>
//   checkOut(host, page) -> Promise<Order>   completes the sale with the quick confirm and answers
//     the stored order with its lines
//   today() -> "YYYY-MM-DD", the local date

import assert from 'node:assert/strict';

import { invoke } from './host.mjs';
import { openBusinessPage } from './catalogue_pages.mjs';

const DEVICE_ID = 'device_test_till';

export async function addProduct(host, { name, price, cost = 0, stock = 50, unit = 'piece', barcode = null }) {
  const item = await invoke(host, 'items_create', {
    item: { name, category: 'Till tests', cost_price: cost, selling_price: price, unit_type: unit, low_stock_threshold: 10, barcode },
  });
  if (stock !== 0) await invoke(host, 'inventory_adjust_stock', { itemId: item.id, quantity: stock, notes: null });
  return item;
}

export async function openSalesPage(host, { sale = null, drafts = null, viewport, initScripts } = {}) {
  const stored = { pos_device_id: DEVICE_ID };
  if (sale) stored[`pos_cart_${DEVICE_ID}`] = JSON.stringify({ ...sale, timestamp: Date.now() });
  if (drafts) stored[`pos_drafts_${DEVICE_ID}`] = JSON.stringify(drafts);
  const { browser, page, errors } = await openBusinessPage(host, 'items', '#items-table', { viewport, initScripts });
  await page.evaluate((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    app.navigateTo('sales');
  }, stored);
  await page.waitForSelector('#cartItems');
  return { browser, page, errors };
}

export async function withSalesPage(host, options, body) {
  const { browser, page, errors } = await openSalesPage(host, options);
  try {
    await body(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

export async function reopenSalesPage(page) {
  await page.reload();
  await page.waitForFunction(() => window.app && app.isUnlocked === true);
  await page.evaluate(() => app.navigateTo('sales'));
  await page.waitForFunction(() => Boolean(document.getElementById('cartItems')) && SalesPage.current.drafts.deviceId !== null);
}

export function cartState(page) {
  return page.evaluate(() => {
    const sale = SalesPage.current.sale;
    return { cart: sale.cart, discountPercent: sale.discountPercent, paymentMethod: sale.paymentMethod, taxApplied: sale.taxApplied };
  });
}

export function today() {
  const now = new Date();
  const pad = (value) => String(value).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function ordersToday(host) {
  return invoke(host, 'orders_get_by_date', { date: today() });
}

export async function checkOut(host, page) {
  await page.keyboard.press('Control+Enter');
  await page.waitForFunction(() => SalesPage.runningCheckout === null && SalesPage.current.sale.cart.length === 0);
  const [order] = (await ordersToday(host)).sort((a, b) => b.id - a.id);
  return invoke(host, 'orders_get_with_items', { id: order.id });
}

// A cart line of a catalogue product as the page keeps it.
export function lineOf(item, qty, extra = {}) {
  return {
    id: item.id, name: item.name, price: item.selling_price, originalPrice: item.selling_price, qty,
    stock: 0, unit: item.unit_type, customPrice: false, itemDiscount: 0, costPrice: item.cost_price, ...extra,
  };
}
