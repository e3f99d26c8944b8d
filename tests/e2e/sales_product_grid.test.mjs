// The till's product grid on a catalogue of 2,000 products, on the real backend: the grid reads
// the cards of its view a window at a time, in the catalogue's order, so a scroll to its middle
// shows the middle of the catalogue without the windows between; a category tab and a search are
// answered by the backend; a card taken from the middle of the grid is sold at its price; and a
// price changed elsewhere shows once the catalogue's version has moved.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, runSql, startHost } from './support/host.mjs';
import { checkOut, lineOf, openSalesPage } from './support/sales_page.mjs';

const PRODUCTS = 2000;
const AISLES = 5;
// The most products the page may ask for in one read.
const WINDOW_LIMIT = 500;

let host;
// The active products in the grid's order, as the whole list gives them.
let catalogue;

before(async () => {
  host = await startHost();
  await invoke(host, 'items_get_all');
  runSql(host, `
    INSERT INTO categories (name) SELECT 'Aisle ' || value FROM generate_series(1, ${AISLES});
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Grid product %04d', value), 'Aisle ' || (value % ${AISLES} + 1), 0.5, value % 90 + 1.25, 'piece',
             CASE value % 100 WHEN 0 THEN 'inactive' ELSE 'active' END, 2, printf('310%09d', value)
      FROM generate_series(1, ${PRODUCTS});
    INSERT INTO stock (item_id, current_quantity) SELECT id, id % 7 + 1 FROM items;`);
  catalogue = await invoke(host, 'items_get_active');
});
after(async () => { await host.stop(); });

// Keeps every command sent while the till is open, with its arguments, in window.__sent.
function recordCommands() {
  window.__sent = [];
  let outer;
  Object.defineProperty(window, '__tilloraInvoke', {
    configurable: true,
    get: () => outer,
    set: (real) => {
      outer = (name, args) => {
        if (window.SalesPage && window.SalesPage.current) window.__sent.push({ name, args });
        return real(name, args);
      };
    },
  });
}

async function withGrid(options, body) {
  const { browser, page, errors } = await openSalesPage(host, { ...options, initScripts: [[recordCommands]] });
  try {
    await body(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

// The arguments of every window the page asked for, in order.
function windowsAsked(page) {
  return page.evaluate(() => window.__sent.filter((sent) => sent.name === 'items_get_window').map((sent) => sent.args));
}

// Once no card in the grid's view waits for its window: the cards in view, in order, with their
// product's id, name and price as shown.
function cardsInView(page) {
  return page.waitForFunction(() => {
    const grid = document.getElementById('itemsGrid');
    const view = grid.getBoundingClientRect();
    const inView = (element) => {
      const box = element.getBoundingClientRect();
      return box.bottom > view.top && box.top < view.bottom;
    };
    if ([...grid.querySelectorAll('.sale-grid-waiting')].some(inView)) return null;
    const cards = [...grid.querySelectorAll('.sale-item-card')].filter(inView);
    return cards.length === 0 ? null : cards.map((card) => ({
      id: Number(card.dataset.itemId),
      name: card.querySelector('.sale-item-name').textContent,
      price: card.querySelector('.sale-item-price').textContent,
    }));
  }).then((handle) => handle.jsonValue());
}

// The position in LIST of the first of CARDS, after checking that the cards are LIST's products
// from there on, one after another.
function positionOf(cards, list) {
  const position = list.findIndex((item) => item.id === cards[0].id);
  assert.ok(position >= 0, `${cards[0].name} is in the list`);
  assert.deepEqual(cards.map((card) => card.name), list.slice(position, position + cards.length).map((item) => item.name));
  return position;
}

async function scrollToMiddle(page) {
  await page.evaluate(() => {
    const grid = document.getElementById('itemsGrid');
    grid.scrollTop = (grid.scrollHeight - grid.clientHeight) / 2;
  });
  return cardsInView(page);
}

const money = (page, amount) => page.evaluate((value) => SalesPage.current.money(value), amount);

// Leaves for the cash page and comes back, once the grid is drawn anew.
async function revisit(page) {
  await page.evaluate(() => app.navigateTo('cash'));
  await page.waitForFunction(() => !document.getElementById('itemsGrid'));
  await page.evaluate(() => app.navigateTo('sales'));
  await page.waitForSelector('#itemsGrid .sale-item-card');
}

describe('the till\'s product grid on 2,000 products', () => {
  test('opens on the first cards and shows the middle of the catalogue after a scroll to the middle, read a window at a time', async () => {
    await withGrid({}, async (page) => {
      assert.equal(positionOf(await cardsInView(page), catalogue), 0);
      const middle = positionOf(await scrollToMiddle(page), catalogue);
      assert.ok(Math.abs(middle - catalogue.length / 2) < catalogue.length / 10, `card ${middle} is near the middle`);

      const sent = await page.evaluate(() => window.__sent.map((command) => command.name));
      assert.ok(!sent.includes('items_get_active') && !sent.includes('items_get_all'), 'no whole list is read');
      const asked = await windowsAsked(page);
      for (const args of asked) {
        assert.ok(args.limit > 0 && args.limit <= WINDOW_LIMIT, `a window of ${args.limit}`);
        assert.deepEqual([args.status, args.sort, args.category, args.search], ['active', '', '', '']);
      }
      assert.ok(asked.some((args) => args.offset <= middle && middle < args.offset + args.limit), 'the middle window is read');
      const between = asked.filter((args) => args.offset >= WINDOW_LIMIT && args.offset + args.limit <= middle - WINDOW_LIMIT);
      assert.deepEqual(between, [], 'the windows between the top and the middle are not read');
    });
  });

  test('reads a category tab and a search from the backend, and the tab again once the search is cleared', async () => {
    await withGrid({}, async (page) => {
      const aisle = 'Aisle 3';
      const inAisle = catalogue.filter((item) => item.category === aisle);
      await page.click(`.sale-category[data-value="${aisle}"]`);
      await page.waitForFunction((name) => SalesPage.current.products.selectedCategory === name, aisle);
      assert.equal(positionOf(await cardsInView(page), inAisle), 0);
      assert.ok(positionOf(await scrollToMiddle(page), inAisle) > 0);

      const cases = [
        // [typed, products shown]
        ['Grid product 01', inAisle.filter((item) => item.name.includes('Grid product 01'))],
        ['Grid product 0123', []],
        ['', inAisle],
      ];
      for (const [typed, shown] of cases) {
        await page.fill('#saleSearch', typed);
        await page.waitForFunction((text) => SalesPage.current.products.searchQuery === text, typed);
        const last = (await windowsAsked(page)).pop();
        assert.deepEqual([last.search, last.category, last.offset], [typed, aisle, 0], `"${typed}" asked for`);
        if (shown.length === 0) {
          await page.waitForSelector('#itemsGrid .empty-state');
          continue;
        }
        assert.equal(positionOf(await cardsInView(page), shown), 0, `"${typed}"`);
        if (shown.length < 30) {
          const drawn = await page.$$eval('#itemsGrid .sale-item-card', (cards) => cards.map((card) => card.querySelector('.sale-item-name').textContent));
          assert.deepEqual(drawn, shown.map((item) => item.name), `every product of "${typed}" drawn`);
        }
      }
    });
  });

  test('sells a card taken from the middle of the grid at its price', async () => {
    await withGrid({}, async (page) => {
      const cards = await scrollToMiddle(page);
      const card = cards[Math.floor(cards.length / 2)];
      const item = catalogue.find((candidate) => candidate.id === card.id);
      assert.equal(card.price, await money(page, item.selling_price));
      await page.click(`#itemsGrid .sale-item-card[data-item-id="${item.id}"]`);
      await page.waitForSelector('.quick-add-modal');
      await page.press('#quickAddQty', 'Enter');
      await page.waitForFunction((id) => SalesPage.current.sale.cart.some((line) => line.id === id), item.id);
      const [line] = await page.evaluate(() => SalesPage.current.sale.cart);
      assert.deepEqual([line.id, line.name, line.price, line.qty], [item.id, item.name, item.selling_price, 1]);

      const order = await checkOut(host, page);
      assert.deepEqual(order.items.map((sold) => [sold.item_id, sold.quantity, sold.selling_price]), [[item.id, 1, item.selling_price]]);
    });
  });

  test('keeps a restored sale of a product from the middle of the catalogue and sells it', async () => {
    const item = catalogue[Math.floor(catalogue.length / 2)];
    const sale = { cart: [lineOf(item, 2)], selectedCustomer: null, paymentMethod: 'cash', discountPercent: 0, taxApplied: null };
    await withGrid({ sale }, async (page) => {
      await page.waitForFunction((id) => document.querySelector(`#cartItems .cart-item`) && SalesPage.current.sale.cart[0].id === id, item.id);
      const order = await checkOut(host, page);
      assert.deepEqual(order.items.map((sold) => [sold.item_id, sold.quantity, sold.selling_price]), [[item.id, 2, item.selling_price]]);
    });
  });

  test('shows a price changed elsewhere once the catalogue\'s version has moved, at the top and in the middle', async () => {
    await withGrid({}, async (page) => {
      const [top] = await cardsInView(page);
      const middle = (await scrollToMiddle(page))[0];
      await revisit(page);
      const readsBefore = (await windowsAsked(page)).length;
      await revisit(page);
      assert.equal((await windowsAsked(page)).length, readsBefore, 'nothing read again while nothing changed');

      const changed = new Map();
      for (const { id } of [top, middle]) {
        const item = await invoke(host, 'items_get_by_id', { id });
        const price = item.selling_price + 100;
        await invoke(host, 'items_update', { id, item: { ...item, selling_price: price } });
        changed.set(id, await money(page, price));
      }
      await revisit(page);
      assert.ok((await windowsAsked(page)).length > readsBefore, 'the first window read again');
      assert.deepEqual((await cardsInView(page))[0], { ...top, price: changed.get(top.id) });
      assert.deepEqual((await scrollToMiddle(page))[0], { ...middle, price: changed.get(middle.id) });
    });
  });
});
