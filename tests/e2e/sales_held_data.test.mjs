// Held sales on the point-of-sale page belong to the data they were made on: a sale held while
// the till worked on a LAN server is offered only while it works on that server again, and a
// resumed line whose product is gone or now has another name or price is dropped with a notice,
// so no held sale is ever sold as another product. Each page on the real backend, the server a
// second test host on loopback.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { startLanServer } from './support/paired_terminals.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { addProduct, cartState, lineOf, ordersToday, reopenSalesPage, withSalesPage } from './support/sales_page.mjs';

const sale = (cart) => ({ cart, selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null });
const DROPPED = 'Removed from the sale, as the product has changed or is no longer sold: ';

// The toasts shown since the last recordToasts, once LAST is among them.
async function toastsUntil(page, last) {
  await page.waitForFunction((wanted) => window.__toasts.includes(wanted), last);
  return recordedToasts(page);
}

// The page drawn afresh on the data the terminal now uses, its held sales read.
async function reopenSales(page) {
  await reopenSalesPage(page);
  await recordToasts(page);
}

async function heldListText(page) {
  await page.click('#draftsBtn');
  const text = await page.textContent('.drafts-list');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !Modal.isOpen());
  return text;
}

async function resumeFirst(page) {
  await page.click('#draftsBtn');
  await page.click('[data-sales-action="resumeDraft"]');
}

const stockOf = async (host, id) => (await invoke(host, 'inventory_get_all')).find((row) => row.id === id).current_quantity;

describe('a till that leaves its LAN server', () => {
  let lan;
  let till;
  let serverBread;
  let localTea;
  before(async () => {
    lan = await startLanServer();
    till = await startHost();
    // Both databases have a product #1, each its own.
    serverBread = await addProduct(lan.server, { name: 'Server Bread', price: 5, stock: 10 });
    localTea = await addProduct(till, { name: 'Local Tea', price: 2, stock: 10 });
    assert.deepEqual([serverBread.id, localTea.id], [1, 1]);
  });
  after(async () => {
    await till.stop();
    await lan.server.stop();
  });

  const joinServer = () => invoke(till, 'connection_set_mode', { mode: 'client', serverUrl: lan.url, pairingKey: lan.pairingKey });
  const leaveServer = () => invoke(till, 'connection_set_mode', { mode: 'standalone' });

  test('a sale held on the server is offered only while the till works on the server again', async () => {
    await joinServer();
    await withSalesPage(till, { sale: sale([lineOf(serverBread, 2)]) }, async (page) => {
      await recordToasts(page);
      await page.keyboard.press('F3');
      assert.deepEqual(await toastsUntil(page, 'Sale held'), ['Sale held']);
      assert.equal(await page.textContent('#draftCountBadge'), '1');

      await leaveServer();
      await reopenSales(page);
      assert.equal(await page.isHidden('#draftCountBadge'), true);
      assert.match(await heldListText(page), /No held sales/);
      assert.deepEqual((await cartState(page)).cart, []);

      await joinServer();
      await reopenSales(page);
      assert.equal(await page.textContent('#draftCountBadge'), '1');
      await resumeFirst(page);
      assert.deepEqual(await toastsUntil(page, 'Held sale resumed'), ['Held sale resumed']);
      assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.name, line.qty, line.price]),
        [[serverBread.id, 'Server Bread', 2, 5]]);
    });
    await leaveServer();
    assert.equal(await stockOf(till, localTea.id), 10);
    assert.deepEqual(await ordersToday(till), []);
  });

  test('a server\'s sale held before held sales named their data cannot become a sale of the local product #1', async () => {
    await leaveServer();
    const unnamed = { id: 'draft_old', createdAt: Date.now(), label: 'Walk-in Customer · 09:00', ...sale([lineOf(serverBread, 2)]) };
    await withSalesPage(till, { drafts: [unnamed] }, async (page) => {
      await recordToasts(page);
      await resumeFirst(page);
      assert.deepEqual(await toastsUntil(page, 'Held sale resumed'), [DROPPED + 'Server Bread', 'Held sale resumed']);
      assert.deepEqual((await cartState(page)).cart, []);
    });
    assert.equal(await stockOf(till, localTea.id), 10);
    assert.deepEqual(await ordersToday(till), []);
  });
});

describe('a resumed held sale on this terminal\'s own data', () => {
  let host;
  let counter = 0;
  before(async () => { host = await startHost(); });
  after(async () => { await host.stop(); });

  const itemFields = (item, changes) => ({
    name: item.name, category: 'Till tests', cost_price: item.cost_price, selling_price: item.selling_price,
    unit_type: item.unit_type, low_stock_threshold: 10, barcode: null, ...changes,
  });
  const cases = [
    // [label, change made to the product after the sale was held]
    ['renamed', (item) => invoke(host, 'items_update', { id: item.id, item: itemFields(item, { name: `${item.name} Deluxe` }) })],
    ['repriced', (item) => invoke(host, 'items_update', { id: item.id, item: itemFields(item, { selling_price: 25 }) })],
    ['no longer sold', (item) => invoke(host, 'items_toggle_status', { id: item.id })],
  ];
  for (const [label, change] of cases) {
    test(`drops a line whose product was ${label} since, names it, and keeps the others`, async () => {
      counter += 1;
      const changed = await addProduct(host, { name: `Changed ${counter}`, price: 20 });
      const kept = await addProduct(host, { name: `Kept ${counter}`, price: 7 });
      const held = { id: `draft_${counter}`, createdAt: Date.now(), label: 'Walk-in Customer · 10:00', source: 'local',
        ...sale([lineOf(changed, 1), lineOf(kept, 2)]) };
      await change(changed);
      await withSalesPage(host, { drafts: [held] }, async (page) => {
        await recordToasts(page);
        await resumeFirst(page);
        assert.deepEqual(await toastsUntil(page, 'Held sale resumed'), [DROPPED + changed.name, 'Held sale resumed']);
        assert.deepEqual((await cartState(page)).cart.map((line) => [line.id, line.qty, line.price]), [[kept.id, 2, 7]]);
        assert.match(await page.textContent('#cartItems'), new RegExp(`Kept ${counter}`));
      });
    });
  }
});
