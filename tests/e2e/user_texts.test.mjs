// User texts with markup characters, stored through the real commands, read back on every list,
// select and dialog that shows them: the shown text, option label or attribute equals what was
// typed, character for character.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { placeOrder, setCredit } from './support/ledger_pages.mjs';
import { unlock } from './support/lock_screen.mjs';
import { today, withSalesPage } from './support/sales_page.mjs';

const TEXTS = [
  'Food & Beverages',
  '<b>Bold</b>',
  'Tom "Tiny" O\'Neil',
  'a < b > c',
  '\u200FRTL\u202E name',
  '&amp; literal',
];
// Each product is stocked with 12 and sells one on credit.
const STOCK = 12;
const LEFT = STOCK - 1;
const ADMIN_PIN = '2468';

// What a page shows of each matching element: its text, a field's value, a group's label or
// an attribute; run in the page.
function shown([selector, how]) {
  const read = (element) => {
    if (how === 'text') return element.textContent;
    if (how === 'value') return element.value;
    if (how === 'label') return element.label;
    return element.getAttribute(how);
  };
  return Array.from(document.querySelectorAll(selector), read);
}

// Every typed text (as EXPECTED makes it) is among what SELECTOR shows, once the page has drawn it.
async function expectShown(page, [name, selector, how, expected = (text) => text]) {
  const wanted = TEXTS.map(expected);
  const allThere = new Function('[given, texts]', `const found = (${shown})(given); return texts.every((text) => found.includes(text));`);
  await page.waitForFunction(allThere, [[selector, how], wanted]).catch(() => {});
  const found = await page.evaluate(shown, [selector, how]);
  assert.deepEqual(wanted.filter((text) => !found.includes(text)), [], `${name}: ${JSON.stringify(found)}`);
}

async function expectAll(page, checks) {
  for (const check of checks) await expectShown(page, check);
}

describe('user texts are shown as typed', () => {
  let host;
  const items = [];
  before(async () => {
    host = await startHost();
    await setCredit(host, true);
    await invoke(host, 'settings_update', { settings: { business_name: TEXTS[2], tax_enabled: 1 } });
    for (const [index, text] of TEXTS.entries()) {
      await invoke(host, 'categories_add', { name: text });
      const item = await invoke(host, 'items_create', { item: {
        name: text, category: text, barcode: '', image_path: '', cost_price: 1, selling_price: 5,
        unit_type: 'piece', low_stock_threshold: 1,
      } });
      await invoke(host, 'inventory_adjust_stock', { itemId: item.id, quantity: STOCK, notes: text });
      items.push(item.id);
      const customer = await invoke(host, 'customers_create', { customer: { name: text, phone: `0300-123456${index}`, address: text } });
      await placeOrder(host, { customerId: customer.id, lines: [[item.id, 1, 5]], date: today() });
      await invoke(host, 'cash_create', { entry: { date: today(), type: 'IN', category: 'Other', amount: 1, description: text } });
      await invoke(host, 'taxes_create', { data: { name: text, rate: 1, enabled: 0 } });
    }
  });
  after(async () => { await host.stop(); });

  test('the products list', async () => {
    await withBusinessPage(host, 'items', '#items-table', (page) => expectAll(page, [
      ['product names', '#items-table tbody td:nth-child(4) strong', 'text'],
      ['product categories', '#items-table tbody td:nth-child(5) .badge', 'text'],
      ['category filter', '#itemCategoryFilter option', 'text'],
      ['category filter values', '#itemCategoryFilter option', 'value'],
    ]));
  });

  test('the till: product cards, category buttons, the Add to Cart dialog and the cart', async () => {
    await withSalesPage(host, {}, async (page) => {
      await expectAll(page, [
        ['card names', '.sale-item-name', 'text'],
        ['card tooltips', '.sale-item-name', 'title'],
        ['category buttons', '[data-sales-action="category"]', 'text'],
        ['category button values', '[data-sales-action="category"]', 'data-value'],
      ]);
      for (const [index, text] of TEXTS.entries()) {
        await page.click(`.sale-item-card[data-item-id="${items[index]}"]`);
        await page.waitForSelector('.quick-add-item-name');
        assert.equal(await page.textContent('.quick-add-item-name'), text);
        await page.click('[data-sales-action="confirmQuickAdd"]');
        await page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));
      }
      await expectAll(page, [
        ['cart lines', '#cartItems .item-name-text', 'text'],
        ['cart line tooltips', '#cartItems .item-name-text', 'title'],
      ]);
    });
  });

  test('the stock page, its category filter and the Add Stock select with its groups', async () => {
    await withBusinessPage(host, 'production', '#stockTableContainer', async (page) => {
      await expectAll(page, [
        ['stock names', '#stock-overview-table tbody td:nth-child(1) strong', 'text'],
        ['stock categories', '#stock-overview-table tbody td:nth-child(2) .badge', 'text'],
        ['category filter', '#categoryFilter option', 'text'],
        ['category filter values', '#categoryFilter option', 'value'],
        ['history notes', '#stock-history-table tbody td:nth-child(5)', 'text'],
      ]);
      await page.click('[data-stock-action="quick-add"]');
      await expectAll(page, [
        ['Add Stock groups', '#stockFormItemId optgroup', 'label'],
        ['Add Stock products', '#stockFormItemId option', 'text', (text) => `${text} (Stock: ${LEFT})`],
      ]);
    });
  });

  test('the customers list', async () => {
    await withBusinessPage(host, 'customers', '#customers-table', (page) => expectAll(page, [
      ['customer names', '#customers-table tbody td:nth-child(2) strong', 'text'],
      ['customer addresses', '#customers-table tbody td:nth-child(4)', 'text'],
    ]));
  });

  test('the credits list and a customer\'s credit dialog', async () => {
    await withBusinessPage(host, 'credits', '.credits-list', async (page) => {
      await expectAll(page, [['credit customers', '.credits-list .credit-customer-name', 'text']]);
      await page.click(`.credit-customer-card:has(.credit-customer-name:text-is(${JSON.stringify(TEXTS[0])}))`);
      await page.waitForSelector('.credit-dialog');
      assert.equal(await page.textContent('.credit-dialog .credit-customer-name'), `👤 ${TEXTS[0]}`);
      assert.equal(await page.textContent('#modalTitle'), `💳 Credit Details - ${TEXTS[0]}`);
    });
  });

  test('the sales history: its customer filter and the customers of its orders', async () => {
    await withBusinessPage(host, 'salesHistory', '.history-customer', (page) => expectAll(page, [
      ['order customers', '.history-customer .customer-tag', 'text'],
      ['order customer tooltips', '.history-customer .customer-tag', 'title'],
      ['customer filter', '#historyCustomerFilter option', 'text', (text) => `${text} (0300-123456${TEXTS.indexOf(text)})`],
    ]));
  });

  test('the cash book', async () => {
    await withBusinessPage(host, 'cash', '#cash-flow-table', (page) => expectAll(page, [
      ['descriptions', '#cash-flow-table tbody td:nth-child(5)', 'text'],
    ]));
  });

  // Last, as the PIN users lock the program for the pages before.
  test('the settings: business name, taxes and PIN users', async () => {
    await invoke(host, 'pin_create_admin', { name: 'Owner', pin: ADMIN_PIN });
    for (const [index, text] of TEXTS.entries()) {
      await invoke(host, 'pins_create', { name: text, pin: `${4000 + index}`, permissions: ['sales'], createdBy: null });
    }
    const { browser, page } = await openPage(host);
    try {
      await unlock(page, ADMIN_PIN);
      await page.evaluate(() => app.navigateTo('settings'));
      await page.waitForSelector('#business_name');
      await expectAll(page, [
        ['business name', '#business_name', 'value', () => TEXTS[2]],
        ['tax names', '#taxList .tax-name', 'value'],
        ['user names', '.user-pin-name', 'text'],
      ]);
    } finally {
      await browser.close();
    }
  });
});
