// Page-test support for the sales history page: a shop whose orders, returns and credit
// payments are made through the real commands, and the page opened on a chosen range in UTC
// with the en-US locale, so that dates and times read the same on every machine.
//
//   dayOffset(days) -> "YYYY-MM-DD"            today (UTC) moved by DAYS
//   shopHost() -> Promise<{ host, items }>     a test host with products Bread (10), Cake (60),
//                                              Milk (5) and Flour (2.5 per kg), 1000 of each
//   creditShop() -> Promise<{ host, items, creditOrder }>   a shopHost with the customer Nadia;
//                                              creditOrder(lines) places today's credit order of
//                                              LINES (as placeOrder's) for her
//   addCustomer(host, name, phone) -> Promise<id>
//   placeOrder(host, { date, lines, payment, customerId, discount, taxes, notes }) -> Promise<order>
//     lines: [[itemId, quantity, price, itemDiscount?], ...]; answers what orders_create answers.
//   returnLines(host, orderId, type, [[itemId, name, quantity, unitPrice], ...]) -> Promise<return>
//   openHistory(host, start, end, options) -> Promise<{ browser, page, errors }>
//     The sales history page showing START to END, after its load. options go to
//     openBusinessPage (viewport, initScripts).
//   withHistory(host, start, end, body, options) -> Promise
//     Runs body(page) on that page with its toasts recorded (recorded_toasts.mjs), checks that
//     no page error occurred, closes the browser.
//   interceptCommands(rules)        an init script (for options.initScripts) that wraps the
//     invoke function: rules.saved answers app_save_text_file with success and keeps each
//     payload in window.__savedFiles; rules.hold names commands whose first call waits until
//     window.__release(NAME) is called; window.__answered counts the answers per command.
//   printedDocument(host, previous) -> Promise<string>
//     The document the last print_html handed to the preview, once it differs from PREVIOUS.
//   showRange(page, start, end)    types the range, presses "Go" and waits for its list
//   listSettled(page)              waits until the page's latest read of its list is drawn
//   tableIds(page) -> Promise<number[]>        the order ids of the table's drawn rows, in order
//   rowButton(page, id, title) -> Locator      the button titled TITLE in order ID's row
//   modalOpen(page), modalClosed(page)

import { mkdirSync, watch } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import assert from 'node:assert/strict';

import { invoke, startHost } from './host.mjs';
import { recordToasts } from './recorded_toasts.mjs';
import { openBusinessPage } from './catalogue_pages.mjs';

export function dayOffset(days) {
  const moment = new Date();
  moment.setUTCDate(moment.getUTCDate() + days);
  return moment.toISOString().slice(0, 10);
}

async function addProduct(host, name, price, unit = 'piece') {
  const created = await invoke(host, 'items_create', { item: {
    name, category: 'Shop', barcode: '', image_path: '', cost_price: price / 2, selling_price: price,
    unit_type: unit, low_stock_threshold: 1,
  } });
  await invoke(host, 'production_create', { entry: { item_id: created.id, date: dayOffset(-30), quantity: 1000, notes: 'stock' } });
  return created.id;
}

export async function shopHost() {
  const host = await startHost();
  const items = {
    bread: await addProduct(host, 'Bread', 10),
    cake: await addProduct(host, 'Cake', 60),
    milk: await addProduct(host, 'Milk', 5),
    flour: await addProduct(host, 'Flour', 2.5, 'kg'),
  };
  return { host, items };
}

export async function creditShop() {
  const shop = await shopHost();
  const customerId = await addCustomer(shop.host, 'Nadia', '03001112223');
  const creditOrder = (lines) => placeOrder(shop.host, { date: dayOffset(0), lines, payment: 'credit', customerId });
  return { ...shop, creditOrder };
}

export async function addCustomer(host, name, phone) {
  const created = await invoke(host, 'customers_create', { customer: { name, phone, address: '' } });
  return created.id;
}

export function placeOrder(host, { date, lines, payment = 'cash', customerId = null, discount = 0, taxes = [], notes } = {}) {
  const items = lines.map(([itemId, quantity, price, itemDiscount = 0]) =>
    ({ item_id: itemId, quantity, selling_price: price, itemDiscount }));
  const orderData = { date, items, payment_method: payment, discount_percent: discount, taxes };
  if (customerId !== null) orderData.customer_id = customerId;
  if (notes !== undefined) orderData.notes = notes;
  return invoke(host, 'orders_create', { orderData });
}

export function returnLines(host, orderId, type, lines, reason = 'wrong_entry') {
  const items = lines.map(([itemId, name, quantity, unitPrice]) => ({ item_id: itemId, item_name: name, quantity, unit_price: unitPrice }));
  return invoke(host, 'returns_create', { orderData: { order_id: orderId, return_type: type, reason, notes: '', items } });
}

export function interceptCommands(rules) {
  const previous = Object.getOwnPropertyDescriptor(window, '__tilloraInvoke');
  const held = new Map();
  const releases = new Map();
  window.__savedFiles = [];
  window.__answered = {};
  window.__release = (name) => {
    const release = releases.get(name);
    if (release) release();
    else held.set(name, 'released');
  };
  let outer;
  Object.defineProperty(window, '__tilloraInvoke', {
    configurable: true,
    get: () => outer,
    set: (real) => {
      let inner = real;
      if (previous && previous.set) {
        previous.set(real);
        inner = previous.get();
      }
      outer = async (name, args) => {
        if (rules.saved && name === 'app_save_text_file') {
          window.__savedFiles.push(args.payload);
          return { success: true, path: `/tmp/${args.payload.defaultFilename}` };
        }
        if ((rules.hold || []).includes(name) && !held.has(name)) {
          held.set(name, 'holding');
          await new Promise((resolve) => releases.set(name, resolve));
        }
        try {
          return await inner(name, args);
        } finally {
          window.__answered[name] = (window.__answered[name] || 0) + 1;
        }
      };
    },
  });
}

// Goes through the page's own "Go" and waits until the answer for that range is drawn.
export async function showRange(page, start, end) {
  await page.fill('#historyStartDate', start);
  await page.fill('#historyEndDate', end);
  await page.click('[data-history-action="go"]');
  await page.waitForFunction(([from, to]) => {
    const shown = SalesHistoryPage.current;
    return shown.loaded && shown.shownRange.start === from && shown.shownRange.end === to &&
      document.querySelector('#historyTableContainer table tbody tr[data-order-id], #historyTableContainer .empty-state');
  }, [start, end]);
}

export const listSettled = (page) => page.waitForFunction(() => !SalesHistoryPage.current.loading);

export async function openHistory(host, start, end, options = {}) {
  const opened = await openBusinessPage(host, 'salesHistory', '#historyTableContainer .data-table tbody tr[data-order-id], #historyTableContainer .empty-state',
    { timezoneId: 'UTC', locale: 'en-US', ...options });
  await showRange(opened.page, start, end);
  return opened;
}

export async function withHistory(host, start, end, body, options) {
  const { browser, page, errors } = await openHistory(host, start, end, options);
  try {
    await recordToasts(page);
    await body(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

export function tableIds(page) {
  return page.$$eval('#history-orders-table tbody tr[data-order-id]', (rows) => rows.map((row) => Number(row.dataset.orderId)));
}

export const rowButton = (page, id, title) => page.locator(`#history-orders-table tr[data-order-id="${id}"] button[title="${title}"]`);

export const modalOpen = (page) => page.waitForFunction(() => document.getElementById('modalOverlay').classList.contains('active'));
export const modalClosed = (page) => page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));

export function printedDocument(host, previous = null) {
  const folder = join(host.dataDir, 'temp');
  const file = join(folder, 'print_preview.html');
  mkdirSync(folder, { recursive: true });
  return new Promise((resolve, reject) => {
    let done = false;
    const finish = (error, html) => {
      if (done) return;
      done = true;
      watcher.close();
      clearTimeout(deadline);
      if (error) reject(error); else resolve(html);
    };
    // The document replaces the former one by a rename, so every read sees a whole file.
    const look = () => readFile(file, 'utf8').then((html) => {
      if (html !== previous) finish(null, html);
    }, () => {});
    const watcher = watch(folder, look);
    // As long as a page load may take on a loaded machine: a print is a page's work as well.
    const deadline = setTimeout(() => finish(new Error('no new print preview document')), 60000);
    look();
  });
}
