// Page-test support for the customers, credits and cash-flow pages: data written through the
// real commands, and a record of the bridge calls a page makes.
//
//   addCustomer(host, name, phone, address = null) -> Promise<id>
//   addItem(host, name, price) -> Promise<id>   a product with plenty in stock
//   placeOrder(host, { customerId, method = 'credit', lines: [[itemId, quantity, price]], date })
//     -> Promise<id>                      an order written by orders_create
//   setCredit(host, enabled) -> Promise   the credit-sales switch of the settings
//   addCash(host, entry) -> Promise<id>   a cash-book entry written by cash_create
//   cashRows(host) -> Promise<CashFlowEntry[]>   the whole cash book
//   recordApiCalls(page) -> Promise       from now on every window.api call is kept by name
//   apiCalls(page) -> Promise<string[]>   "family.method" of each call since, oldest first,
//                                         without the shell's connection check, which runs on a
//                                         timer of its own set before the page's clock stopped
//   dialogClosed(page) -> Promise         resolves once the shared dialog is closed

import { invoke } from './host.mjs';

export async function addCustomer(host, name, phone, address = null) {
  const created = await invoke(host, 'customers_create', { customer: { name, phone, address } });
  return created.id;
}

export async function addItem(host, name, price) {
  const created = await invoke(host, 'items_create', { item: {
    name, category: 'Ledger', barcode: '', image_path: '', cost_price: 0, selling_price: price,
    unit_type: 'piece', low_stock_threshold: 0,
  } });
  await invoke(host, 'production_create', { entry: { item_id: created.id, date: '2026-01-01', quantity: 1000, notes: 'stock' } });
  return created.id;
}

export async function placeOrder(host, { customerId = null, method = 'credit', lines, date = '2026-03-01' }) {
  const items = lines.map(([itemId, quantity, price]) => ({ item_id: itemId, quantity, selling_price: price }));
  const created = await invoke(host, 'orders_create', {
    orderData: { date, customer_id: customerId, payment_method: method, items },
  });
  return created.id;
}

export function setCredit(host, enabled) {
  return invoke(host, 'settings_update_credit_enabled', { enabled });
}

export async function addCash(host, entry) {
  const saved = await invoke(host, 'cash_create', { entry });
  return saved.id;
}

export function cashRows(host) {
  return invoke(host, 'cash_get_by_date_range', { start: '2000-01-01', end: '2099-12-31' });
}

export function recordApiCalls(page) {
  return page.evaluate(() => {
    window.__apiCalls = [];
    for (const [family, methods] of Object.entries(window.api)) {
      for (const [method, call] of Object.entries(methods)) {
        methods[method] = (...args) => {
          window.__apiCalls.push(`${family}.${method}`);
          return call(...args);
        };
      }
    }
  });
}

export function apiCalls(page) {
  return page.evaluate(() => window.__apiCalls.filter((call) => !call.startsWith('connection.')));
}

export function dialogClosed(page) {
  return page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));
}
