// The business pages at the window's minimum size, 1200 x 700, on the sample data and a few
// wide rows (long names, a 13-digit barcode, six-figure amounts, an inactive product): each page
// keeps its controls and its list in view without scrolling sideways, five rows fit on screen
// at once, every row's last column lies inside the list's visible box, and nothing covers a
// badge. A client terminal's server pill covers no control of the till or the sales history,
// scrolled to their last rows or not.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { seededHost, withBusinessPage } from './support/catalogue_pages.mjs';
import { addCash, addCustomer, addItem, placeOrder } from './support/ledger_pages.mjs';

const viewport = { width: 1200, height: 700 };

// The sample data's credit customers and its entries of today vary from seed to seed: the
// credits list and the cash day get rows of their own, on a day of their own.
const cashDay = '2020-01-06';

// [page, the selector the page is ready at, its rows, the box they are seen through, a step
// that brings the rows on screen]
const pages = [
  ['customers', '#customers-table', '#customers-table tbody tr[data-customer-id]', '#customersTableContainer .table-container'],
  ['items', '#items-table', '#items-table tbody tr[data-item-id]', '#itemsTableContainer .table-container'],
  ['production', '#stock-overview-table', '#stock-overview-table tbody tr[data-item-id]', '#stockTableContainer .table-container'],
  ['cash', '#cash-flow-table', '#cash-flow-table tbody tr[data-entry-id]', '.cash-table-card .table-container', async (page) => {
    await page.fill('#cashDate', cashDay);
    await page.waitForFunction(() => document.querySelectorAll('#cash-flow-table tbody tr[data-entry-id]').length === 6);
  }],
  ['credits', '.credit-customer-card', '.credit-customer-card', '.credits-list'],
];

let host;
before(async () => {
  host = await seededHost();
  const wide = await invoke(host, 'items_create', { item: {
    name: 'Premium Basmati Rice Family Pack', category: 'Beverages', barcode: '8964000123457', image_path: '',
    cost_price: 123456.75, selling_price: 234567.5, unit_type: 'packet', low_stock_threshold: 5,
  } });
  await invoke(host, 'items_toggle_status', { id: wide.id });
  const loaf = await addItem(host, 'Family Loaf', 250);
  const customers = [['Muhammad Abdullah Siddiqui', '+92 300 1234567', 'House 14, Street 7, Gulberg III, Lahore'],
    ['Credit One', '0300-7000001'], ['Credit Two', '0300-7000002'], ['Credit Three', '0300-7000003'],
    ['Credit Four', '0300-7000004']];
  for (const [name, phone, address] of customers) {
    const customerId = await addCustomer(host, name, phone, address);
    await placeOrder(host, { customerId, lines: [[loaf, 4, 250]] });
  }
  for (let entry = 1; entry <= 6; entry += 1) {
    await addCash(host, { date: cashDay, type: entry % 2 ? 'IN' : 'OUT', category: 'Supplier Payment',
      amount: 123456.75, description: `Monthly flour and sugar delivery, invoice ${entry} of the wholesale market` });
  }
});
after(async () => { await host.stop(); });

// Measured in the page: what lies outside the page's or the list's visible box, sideways, with
// the first row scrolled to the top of the page.
function measure([rowsSelector, boxSelector]) {
  const content = document.getElementById('pageContent');
  const box = document.querySelector(boxSelector);
  const rows = [...document.querySelectorAll(rowsSelector)];
  rows[0].scrollIntoView({ block: 'start', inline: 'nearest', behavior: 'instant' });
  const seen = content.getBoundingClientRect();
  const view = box.getBoundingClientRect();
  const label = (element) => `${element.tagName.toLowerCase()} "${element.textContent.trim().replace(/\s+/g, ' ').slice(0, 30)}"`;
  const rowNumber = (row) => rows.indexOf(row) + 1;
  const inside = (rect, area) => rect.left >= area.left - 0.5 && rect.right <= area.left + area.width + 0.5;
  const controls = [...content.querySelectorAll('button, input, select')]
    .filter((control) => !box.contains(control) && control.getClientRects().length > 0)
    .filter((control) => !inside(control.getBoundingClientRect(), { left: seen.left, width: content.clientWidth }))
    .map(label);
  const firstFive = rows.slice(0, 5);
  const offScreen = firstFive.filter((row) => {
    const rect = row.getBoundingClientRect();
    return rect.top < seen.top - 0.5 || rect.bottom > seen.top + content.clientHeight + 0.5;
  }).map(rowNumber);
  const cutLastColumns = rows.filter((row) => !inside(row.lastElementChild.getBoundingClientRect(),
    { left: view.left + box.clientLeft, width: box.clientWidth })).map(rowNumber);
  const coveredBadges = firstFive.flatMap((row) => [...row.querySelectorAll('.badge')].filter((badge) => {
    const rect = badge.getBoundingClientRect();
    const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
    return !(hit && (hit === badge || badge.contains(hit)));
  }).map((badge) => `row ${rowNumber(row)}: ${label(badge)}`));
  return {
    rows: rows.length,
    sideways: [content.scrollWidth - content.clientWidth, box.scrollWidth - box.clientWidth],
    controls, offScreen, cutLastColumns, coveredBadges,
  };
}

describe(`at ${viewport.width} x ${viewport.height}`, () => {
  for (const [name, ready, rowsSelector, boxSelector, showRows] of pages) {
    test(`the ${name} page shows its controls and five whole rows without scrolling sideways`, async () => {
      await withBusinessPage(host, name, ready, async (page) => {
        if (showRows) await showRows(page);
        const { rows, ...layout } = await page.evaluate(measure, [rowsSelector, boxSelector]);
        assert.ok(rows >= 5, `${rows} rows`);
        assert.deepEqual(layout, { sideways: [0, 0], controls: [], offScreen: [], cutLastColumns: [], coveredBadges: [] });
      }, { viewport });
    });
  }
});

// Measured in the page: the controls the server pill's box overlaps where they are seen (inside
// the page's visible box), with the page's lists scrolled to their start and to their end in turn.
function coveredByPill() {
  const pill = document.getElementById('connectionIndicator').getBoundingClientRect();
  const seen = document.getElementById('pageContent').getBoundingClientRect();
  const scrollers = [...document.querySelectorAll('#pageContent, #pageContent *')]
    .filter((element) => element.scrollHeight > element.clientHeight + 1 && getComputedStyle(element).overflowY !== 'visible');
  const covered = new Set();
  for (const end of [false, true]) {
    for (const scroller of scrollers) scroller.scrollTop = end ? scroller.scrollHeight : 0;
    for (const control of document.querySelectorAll('#pageContent button, #pageContent input, #pageContent select, #pageContent a')) {
      if (control.getClientRects().length === 0) continue;
      const rect = control.getBoundingClientRect();
      const box = { left: Math.max(rect.left, seen.left), right: Math.min(rect.right, seen.right),
        top: Math.max(rect.top, seen.top), bottom: Math.min(rect.bottom, seen.bottom) };
      const apart = box.right <= pill.left || box.left >= pill.right || box.bottom <= pill.top || box.top >= pill.bottom ||
        box.right <= box.left || box.bottom <= box.top;
      if (!apart) covered.add(`${control.tagName.toLowerCase()} "${(control.textContent || control.placeholder || '').trim().slice(0, 30)}"`);
    }
  }
  return [...covered];
}

describe('a client terminal\'s server pill', () => {
  // [page, the selector the page is ready at]
  const shown = [['sales', '.sale-item-card'], ['salesHistory', '#history-orders-table tbody tr']];
  for (const size of [viewport, { width: 1400, height: 900 }]) {
    for (const [name, ready] of shown) {
      test(`covers no control of the ${name} page at ${size.width} x ${size.height}`, async () => {
        await withBusinessPage(host, name, ready, async (page) => {
          await page.evaluate(() => app.updateConnectionIndicator(true));
          assert.equal(await page.textContent('#connectionIndicator'), '●Connected to Server');
          assert.deepEqual(await page.evaluate(coveredByPill), []);
        }, { viewport: size });
      });
    }
  }
});
