// Every page of the navigation in each of the ten languages at the window's minimum size,
// 1200 x 700, at a laptop's 1366 x 768 and at 1400 x 900, on the sample data and a few wide rows:
// no toolbar, card or table holds more than it shows sideways, nothing reaches past the sides of
// its card, no figure card of the dashboard stands alone on a row while another row holds more,
// and no amount of money on the dashboard wraps onto a second line. The language is switched in
// the page, as a user does in the settings, and the pages are entered through the shell.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage } from './support/host.mjs';
import { seededHost } from './support/catalogue_pages.mjs';
import { addCustomer, addItem, placeOrder, setCredit } from './support/ledger_pages.mjs';
import { LANGUAGES } from './support/locale_tables.mjs';
import { unfitElements } from './support/layout_fit.mjs';
import { countPendingCommands, pageSettled } from './support/pending_commands.mjs';

const NAVIGATION = ['dashboard', 'items', 'customers', 'credits', 'production', 'sales', 'salesHistory',
  'cash', 'reports', 'settings'];
const SIZES = [{ width: 1200, height: 700 }, { width: 1366, height: 768 }, { width: 1400, height: 900 }];
// The till's category tabs are one row that scrolls sideways when the categories are many.
const SCROLLERS = ['#saleCategories'];

let host;
let browser;
let page;
const errors = [];
before(async () => {
  host = await seededHost();
  await setCredit(host, true);
  await invoke(host, 'items_create', { item: {
    name: 'Premium Basmati Rice Family Pack', category: 'Beverages', barcode: '8964000123457', image_path: '',
    cost_price: 123456.75, selling_price: 234567.5, unit_type: 'packet', low_stock_threshold: 5,
  } });
  const loaf = await addItem(host, 'Family Loaf', 250);
  const customerId = await addCustomer(host, 'Muhammad Abdullah Siddiqui', '+92 300 1234567', 'House 14, Street 7, Gulberg III, Lahore');
  await placeOrder(host, { customerId, lines: [[loaf, 400, 250]] });
  await invoke(host, 'onboarding_complete');
  ({ browser, page } = await openPage(host, {
    viewport: SIZES[0],
    prepare: async (opening, context) => {
      opening.on('pageerror', (error) => errors.push(error.message));
      await context.addInitScript(countPendingCommands);
    },
  }));
  await page.waitForFunction(() => window.app && app.isUnlocked === true);
  await page.evaluate(() => app._firstSettingsLoad);
});
after(async () => {
  await browser?.close();
  await host.stop();
});

// The dashboard's figure cards on each row, top to bottom.
function cardsPerRow() {
  const rows = new Map();
  for (const card of document.querySelectorAll('.dashboard-page .stats-grid > .stat-card')) {
    const top = Math.round(card.getBoundingClientRect().top);
    rows.set(top, (rows.get(top) ?? 0) + 1);
  }
  return [...rows.entries()].sort(([a], [b]) => a - b).map(([, count]) => count);
}

// The dashboard's amounts of money (elements whose whole text is one): how many are shown, and
// a line for each whose text runs over more than one line.
function wrappedMoney(currency) {
  // The code may stand before or after the figure, with any of the spaces a language puts
  // between digit groups; what is left once the code is taken out must be the figure alone.
  const figure = /^[\s\u00a0\u202f]*[-\u2212]?[0-9][0-9.,\s\u00a0\u202f'\u2019]*[-\u2212]?[\s\u00a0\u202f]*$/;
  const money = { test: (text) => text.includes(currency) && figure.test(text.replace(currency, '')) };
  const found = [];
  let shown = 0;
  for (const element of document.querySelectorAll('.dashboard-page *')) {
    const text = element.textContent.trim();
    if (!money.test(text) || element.getClientRects().length === 0) continue;
    shown += 1;
    const range = document.createRange();
    range.selectNodeContents(element);
    const boxes = [...range.getClientRects()].filter((box) => box.width > 0).sort((a, b) => a.top - b.top);
    let lines = 0;
    let bottom = -Infinity;
    for (const box of boxes) {
      if (box.top >= bottom - 1) lines += 1;
      bottom = Math.max(bottom, box.bottom);
    }
    if (lines > 1) found.push(`${text} runs over ${lines} lines`);
  }
  return { shown, found };
}

for (const size of SIZES) {
  describe(`at ${size.width} x ${size.height}`, () => {
    before(() => page.setViewportSize(size));

    for (const code of LANGUAGES) {
      test(`in ${code} every page fits its cards`, async () => {
        assert.equal(await page.evaluate((language) => app.changeLanguage(language), code), true);
        const found = [];
        for (const name of NAVIGATION) {
          await page.evaluate((pageName) => app.navigateTo(pageName), name);
          assert.equal(await pageSettled(page), true, `${name} is still loading`);
          for (const line of await page.evaluate(unfitElements, ['.main-content', SCROLLERS])) found.push(`${name}: ${line}`);
          if (name === 'dashboard') {
            const rows = await page.evaluate(cardsPerRow);
            if (rows.length > 1 && rows.includes(1)) found.push(`dashboard: figure cards by row ${rows.join(' + ')}`);
            const money = await page.evaluate(wrappedMoney, await page.evaluate(() => app.getCurrency()));
            assert.ok(money.shown >= 4, `${money.shown} amounts of money on the dashboard`);
            for (const line of money.found) found.push(`dashboard: ${line}`);
          }
        }
        assert.deepEqual(found, []);
        assert.deepEqual(errors, []);
      });
    }
  });
}
