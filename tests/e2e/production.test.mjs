// The stock and production page on the real backend with the sample data: stock status
// boundaries, figures, the history limit, and the dialogs that add and remove stock.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { afterQueuedWork, stopClockAt } from './support/page_clock.mjs';
import { lastToast, seededHost, toastTexts, withBusinessPage } from './support/catalogue_pages.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { expectAttribute, expectText, expectValue } from './support/settled.mjs';

async function addProduct(host, { name, stock = 0, threshold = 10, cost = 10, category = 'Stocktest', unit = 'piece', date = '2026-01-05' }) {
  const created = await invoke(host, 'items_create', { item: {
    name, category, barcode: '', image_path: '', cost_price: cost, selling_price: cost * 2,
    unit_type: unit, low_stock_threshold: threshold,
  } });
  if (stock > 0) {
    await invoke(host, 'production_create', { entry: { item_id: created.id, date, quantity: stock, notes: 'setup' } });
  }
  return created.id;
}

const withStockPage = (host, body) => withBusinessPage(host, 'production', '#stockTableContainer', body);

const rowOf = (page, id) => page.locator(`#stock-overview-table tr[data-item-id="${id}"]`);


async function entriesOf(host, itemId) {
  const all = await invoke(host, 'production_get_by_date_range', { start: '2000-01-01', end: '2099-12-31' });
  return all.filter((entry) => entry.item_id === itemId);
}

const dialogClosed = (page) => page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));

describe('stock figures', () => {
  let host;
  const ids = {};
  before(async () => {
    host = await seededHost();
    ids.empty = await addProduct(host, { name: 'Boundary Empty', stock: 0, threshold: 0 });
    ids.atThreshold = await addProduct(host, { name: 'Boundary Equal', stock: 5, threshold: 5 });
    ids.above = await addProduct(host, { name: 'Boundary Above', stock: 6, threshold: 5 });
    ids.half = await addProduct(host, { name: 'Bar Half', stock: 15, threshold: 10 });
    ids.noThreshold = await addProduct(host, { name: 'Bar Full', stock: 1, threshold: 0 });
    ids.tenth = await addProduct(host, { name: 'Tenth Value', stock: 3, threshold: 1, cost: 0.1 });
    // Entries written in the same second keep the command's order, latest date first: this
    // date puts the retired product's entry at the top of the history.
    ids.retired = await addProduct(host, { name: 'Retired Roll', stock: 4, threshold: 1, date: '2099-12-30' });
    await invoke(host, 'items_toggle_status', { id: ids.retired });
  });
  after(async () => { await host.stop(); });

  const statusCases = [
    ['a product with stock 0 and threshold 0 is Out of Stock', 'empty', 'Out of Stock', 'badge-danger'],
    ['a stock equal to the threshold is Low Stock', 'atThreshold', 'Low Stock', 'badge-warning'],
    ['a stock one above the threshold is In Stock', 'above', 'In Stock', 'badge-success'],
  ];
  for (const [name, key, label, badge] of statusCases) {
    test(name, async () => {
      await withStockPage(host, async (page) => {
        const status = rowOf(page, ids[key]).locator('td:nth-child(5) .badge');
        assert.equal(await status.textContent(), label);
        assert.match(await status.getAttribute('class'), new RegExp(badge));
      });
    });
  }

  test('the statistic cards filter the table by the same boundaries', async () => {
    await withStockPage(host, async (page) => {
      const shown = () => page.$$eval('#stock-overview-table tbody tr', (rows) => rows.map((row) => Number(row.dataset.itemId)));
      const statuses = () => page.$$eval('#stock-overview-table tbody td:nth-child(5) .badge', (badges) => badges.map((badge) => badge.textContent));
      // The table is read again from the backend for a card, and drawn with the card marked. The
      // sample data's sales are random and now and then sell a product out, so the out card
      // lists the empty product among those whose every row says so.
      await page.click('[data-stock-filter="out"]');
      await page.waitForSelector('.stock-stat-card.danger[data-stock-filter="out"]');
      assert.ok((await shown()).includes(ids.empty));
      assert.ok(!(await shown()).includes(ids.atThreshold));
      assert.deepEqual([...new Set(await statuses())], ['Out of Stock']);
      await page.click('[data-stock-filter="low"]');
      await page.waitForSelector('.stock-stat-card.warning[data-stock-filter="low"]');
      assert.ok((await shown()).includes(ids.atThreshold));
      assert.ok(!(await shown()).includes(ids.above));
    });
  });

  test('the grid bar is half full at stock 15 of threshold 10, and full at stock 1 with threshold 0', async () => {
    await withStockPage(host, async (page) => {
      await page.click('button:has-text("Grid")');
      const width = (id) => page.$eval(`.stock-grid-card[data-item-id="${id}"] .stock-grid-bar-fill`, (bar) => bar.style.width);
      assert.equal(await width(ids.half), '50%');
      assert.equal(await width(ids.noThreshold), '100%');
    });
  });

  test('the stock value of 3 at cost 0.1 shows 0.3', async () => {
    await withStockPage(host, async (page) => {
      assert.equal(await rowOf(page, ids.tenth).locator('td:nth-child(6)').textContent(), 'PKR 0.30');
    });
  });

  test('the search ignores case and matches names and categories', async () => {
    await withStockPage(host, async (page) => {
      await page.fill('#inventorySearch', 'BRE');
      await page.waitForFunction(() => document.getElementById('itemCountBadge').textContent === '5 Items');
      const names = await page.$$eval('#stock-overview-table tbody td:first-child', (cells) => cells.map((cell) => cell.textContent));
      assert.ok(names.every((name) => /bread|baguette/i.test(name)));
      assert.equal(await page.isVisible('button:has-text("Clear")'), true);
    });
  });

  test('an inactive product has no row, but its entries stay in the history', async () => {
    await withStockPage(host, async (page) => {
      assert.equal(await rowOf(page, ids.retired).count(), 0);
      assert.equal(await page.isVisible('#historySection'), false);
      await page.click('button:has-text("Stock History")');
      await page.waitForSelector('#historySection', { state: 'visible' });
      const items = await page.$$eval('#stock-history-table tbody td:nth-child(2)', (cells) => cells.map((cell) => cell.textContent));
      assert.ok(items.includes('Retired Roll'));
    });
  });
});

describe('history limit', () => {
  let host;
  before(async () => { host = await startEmptyWithEntries(); });
  after(async () => { await host.stop(); });

  // A database whose only stock changes are 60 entries of one product.
  async function startEmptyWithEntries() {
    const { startHost } = await import('./support/host.mjs');
    const fresh = await startHost();
    await invoke(fresh, 'categories_add', { name: 'Stocktest' });
    const id = await addProduct(fresh, { name: 'Counted Cake' });
    for (let index = 1; index <= 60; index += 1) {
      await invoke(fresh, 'production_create', { entry: { item_id: id, date: '2026-02-01', quantity: index, notes: `run ${index}` } });
    }
    return fresh;
  }

  test('with 60 entries the badge says 60 and the table lists the 50 newest', async () => {
    await withStockPage(host, async (page) => {
      await page.click('button:has-text("Stock History")');
      await expectText(page, '#historyCountBadge', '60 entries');
      const notes = await page.$$eval('#stock-history-table tbody td:nth-child(5)', (cells) => cells.map((cell) => cell.textContent));
      assert.equal(notes.length, 50);
      assert.ok(!notes.includes('run 1') && !notes.includes('run 10'));
      assert.ok(notes.includes('run 60') && notes.includes('run 11'));
    });
  });

  test('the item history shows at most 20 entries', async () => {
    await withStockPage(host, async (page) => {
      await page.click('button[title="View History"]');
      await page.waitForSelector('#itemHistoryTable');
      assert.equal(await page.locator('#itemHistoryTable tbody tr').count(), 20);
    });
  });
});

describe('adding and removing stock', () => {
  let host;
  let id;
  before(async () => {
    host = await seededHost();
    id = await addProduct(host, { name: 'Dialog Danish', stock: 8, threshold: 2, cost: 4, unit: 'kg' });
  });
  after(async () => { await host.stop(); });

  test('Add Stock with empty notes stores "Stock added for" and the name, and reports the quantity and unit', async () => {
    await withStockPage(host, async (page) => {
      await rowOf(page, id).locator('button[title="Add Stock"]').click();
      await page.fill('#stockForm [name="quantity"]', '5');
      await expectValue(page, '#stockTotalCost', 'PKR 20.00');
      await page.click('#stockSubmitBtn');
      await dialogClosed(page);
      assert.equal(await lastToast(page), 'Stock added: +5 kg');
    });
    const entries = await entriesOf(host, id);
    assert.equal(entries[0].notes, 'Stock added for Dialog Danish');
    assert.equal(entries[0].total_cost, 20);
  });

  test('removing more than the loaded stock is answered by the page and reaches no command', async () => {
    await withStockPage(host, async (page) => {
      await rowOf(page, id).locator('button[title="Remove Stock"]').click();
      await expectAttribute(page, '#stockForm [name="quantity"]', 'max', '13');
      // Past the field's own maximum, the page's check still holds.
      await page.evaluate(() => document.querySelector('#stockForm [name="quantity"]').removeAttribute('max'));
      await page.fill('#stockForm [name="quantity"]', '14');
      await page.selectOption('#stockForm [name="reason"]', 'lost');
      await page.click('#stockSubmitBtn');
      assert.equal(await lastToast(page), 'Quantity exceeds current stock');
      assert.equal(await page.isVisible('#stockForm'), true);
    });
    assert.equal((await invoke(host, 'items_get_by_id', { id })).stock, 13);
  });

  test('a removal with reason expired and no notes stores "expired: Stock removed"', async () => {
    await withStockPage(host, async (page) => {
      await rowOf(page, id).locator('button[title="Remove Stock"]').click();
      await page.fill('#stockForm [name="quantity"]', '3');
      await page.selectOption('#stockForm [name="reason"]', 'expired');
      await page.click('#stockSubmitBtn');
      await dialogClosed(page);
      assert.equal(await lastToast(page), 'Stock removed: -3 kg');
    });
    const entries = await entriesOf(host, id);
    assert.deepEqual([entries[0].quantity, entries[0].notes], [-3, 'expired: Stock removed']);
    assert.equal((await invoke(host, 'items_get_by_id', { id })).stock, 10);
  });

  test('a quick add with empty notes stores "Stock added"', async () => {
    await withStockPage(host, async (page) => {
      await page.click('.toolbar-right button:has-text("Add Stock")');
      await page.selectOption('#stockForm [name="item_id"]', String(id));
      await page.fill('#stockForm [name="quantity"]', '2');
      await expectValue(page, '#stockTotalCost', 'PKR 8.00');
      await page.click('#stockSubmitBtn');
      await dialogClosed(page);
    });
    assert.equal((await entriesOf(host, id))[0].notes, 'Stock added');
  });
});

describe('bulk restock', () => {
  let host;
  const ids = {};
  before(async () => {
    // An empty shop: the sample data's random sales can leave products of their own low.
    host = await startHost();
    ids.three = await addProduct(host, { name: 'Restock Three', stock: 3, threshold: 10 });
    ids.two = await addProduct(host, { name: 'Restock Two', stock: 2, threshold: 4 });
    ids.none = await addProduct(host, { name: 'Restock None', stock: 0, threshold: 10 });
  });
  after(async () => { await host.stop(); });

  const openDialog = async (page) => {
    await page.click('button:has-text("Bulk Restock")');
    await page.waitForSelector('#bulkRestockTable');
  };
  const quantityField = (page, id) => page.locator(`#bulkRestockTable tr[data-item-id="${id}"] .bulk-qty`);

  test('suggests max(2 x threshold - stock, 10) for each low product', async () => {
    await withStockPage(host, async (page) => {
      await openDialog(page);
      assert.match(await page.textContent('.stock-restock-banner'), /3 items need restocking/);
      assert.deepEqual([await quantityField(page, ids.three).inputValue(), await quantityField(page, ids.two).inputValue(),
        await quantityField(page, ids.none).inputValue()], ['17', '10', '20']);
      assert.equal(await page.textContent('#bulkEstimatedCost'), 'PKR 470.00');
      // A negative stock cannot be made through the commands; the rule still holds for it.
      assert.equal(await page.evaluate(() => ProductionPage.current.bulkRestock.suggestedRestock({ stock: -5, low_stock_threshold: 10 })), 25);
    });
  });

  test('unticking every row, or setting every quantity to 0, warns and creates nothing', async () => {
    await withStockPage(host, async (page) => {
      await openDialog(page);
      // Still, so that both warnings are on screen when they are counted.
      await stopClockAt(page, new Date('2026-04-27T09:00:00Z'));
      await page.uncheck('#bulkSelectAll');
      await expectText(page, '#bulkEstimatedCost', 'PKR 0.00');
      await page.click('#stockSubmitBtn');
      assert.equal(await lastToast(page), 'Please select at least one item to restock');
      await page.check('#bulkSelectAll');
      for (const id of Object.values(ids)) await quantityField(page, id).fill('0');
      await page.click('#stockSubmitBtn');
      // Both refusals tell it, in one toast that counts them.
      assert.equal((await toastTexts(page)).filter((text) => text === 'Please select at least one item to restock').length, 1);
      assert.equal(await page.locator('#toastContainer .toast', { hasText: 'Please select at least one item to restock' }).locator('.toast-count').textContent(), '×2');
    });
    for (const id of Object.values(ids)) {
      assert.equal((await entriesOf(host, id)).filter((entry) => entry.notes === 'Bulk restock').length, 0);
    }
  });

  test('after a failure part-way, pressing again creates only the entries still missing', async () => {
    await withStockPage(host, async (page) => {
      // The second entry fails once, as a lost connection would.
      await page.evaluate(() => {
        const real = window.api.production.create;
        let calls = 0;
        window.api.production.create = (entry) => {
          calls += 1;
          return calls === 2 ? Promise.reject(new Error('Network error: connection refused')) : real(entry);
        };
      });
      await openDialog(page);
      await page.click('#stockSubmitBtn');
      assert.equal(await lastToast(page), 'Error: Network error: connection refused');
      assert.equal(await page.isVisible('#bulkRestockTable'), true);
      await page.click('#stockSubmitBtn');
      await dialogClosed(page);
      // The toast counts the row written before the failure too.
      assert.equal(await lastToast(page), 'Restocked 3 Items!');
    });
    const restocks = await Promise.all(Object.values(ids).map(async (id) =>
      (await entriesOf(host, id)).filter((entry) => entry.notes === 'Bulk restock').map((entry) => entry.quantity)));
    assert.deepEqual(restocks, [[17], [10], [20]]);
  });
});

describe('bulk restock of fractional stock', () => {
  // Each test on a host of its own holding one low product counted in pieces and one measured
  // in kg, both with a fractional stock.
  async function withFractionalStock(body) {
    const host = await startHost();
    try {
      const ids = {
        rolls: await addProduct(host, { name: 'Half Rolls', stock: 2.5, threshold: 10, unit: 'piece' }),
        flour: await addProduct(host, { name: 'Loose Flour', stock: 1.25, threshold: 10, unit: 'kg' }),
      };
      await withStockPage(host, async (page) => {
        await recordToasts(page);
        await page.click('button:has-text("Bulk Restock")');
        await page.waitForSelector('#bulkRestockTable');
        await body(page, ids);
      });
      const restocks = (id) => entriesOf(host, id).then((entries) =>
        entries.filter((entry) => entry.notes === 'Bulk restock').map((entry) => entry.quantity));
      return [await restocks(ids.rolls), await restocks(ids.flour)];
    } finally {
      await host.stop();
    }
  }

  const row = (page, id) => page.locator(`#bulkRestockTable tr[data-item-id="${id}"]`);

  test('suggests whole numbers for a counted unit and thousandths for a measured one', async () => {
    await withFractionalStock(async (page, ids) => {
      const fields = await Promise.all([ids.rolls, ids.flour].map(async (id) => {
        const input = row(page, id).locator('.bulk-qty');
        return [await input.inputValue(), await input.getAttribute('step')];
      }));
      assert.deepEqual(fields, [['18', '1'], ['18.75', '0.001']]);
    });
  });

  // [what, rows unticked, expected restocks of rolls and flour, toast]
  const cases = [
    ['restocks both fractional products', [], [[18], [18.75]], 'Restocked 2 Items!'],
    ['an unticked row whose quantity its field would refuse does not hold the others back', ['rolls'], [[], [18.75]],
      'Restocked 1 Items!'],
  ];
  for (const [what, unticked, expected, toast] of cases) {
    test(what, async () => {
      const restocked = await withFractionalStock(async (page, ids) => {
        for (const key of unticked) {
          await row(page, ids[key]).locator('.bulk-qty').fill('2.5');
          await row(page, ids[key]).locator('.bulk-row-check').uncheck();
        }
        await page.click('#stockSubmitBtn');
        await dialogClosed(page);
        assert.deepEqual(await recordedToasts(page), [toast]);
      });
      assert.deepEqual(restocked, expected);
    });
  }
});

describe('weighed stock and the unit cost', () => {
  let host;
  const ids = {};
  before(async () => {
    host = await startHost();
    ids.flour = await addProduct(host, { name: 'Weighed Flour', stock: 10, cost: 9, unit: 'kg' });
    ids.sugar = await addProduct(host, { name: 'Weighed Sugar', stock: 5, cost: 9, unit: 'kg' });
    ids.rolls = await addProduct(host, { name: 'Counted Rolls', stock: 10, cost: 2, unit: 'piece' });
  });
  after(async () => { await host.stop(); });

  // The entries of a product after its first, in the order they were written.
  const laterEntries = async (id) => (await entriesOf(host, id)).sort((a, b) => a.id - b.id).slice(1)
    .map((entry) => [entry.quantity, entry.total_cost]);

  // Once the page has reloaded the product's stock the backend holds after a write.
  const reloaded = async (page, id) => {
    const { stock } = await invoke(host, 'items_get_by_id', { id });
    await page.waitForFunction(([itemId, wanted]) => {
      const item = ProductionPage.findItem(itemId);
      return Boolean(item) && Number(item.stock) === wanted;
    }, [id, stock]);
  };

  const typeInto = async (page, selector, text) => {
    await page.fill(selector, '');
    await page.focus(selector);
    await page.keyboard.type(text, { delay: 20 });
  };

  test('Add Stock books the quantity at the unit cost it shows, rounded to the cent', async () => {
    const cases = [
      // [quantity, unit cost typed ('' for none), total shown, cost booked]
      ['1.5', '12.50', 'PKR 18.75', 18.75],
      ['1.5', '12.49', 'PKR 18.74', 18.74], // 18.735
      ['2.375', '', 'PKR 21.38', 21.38], // none typed: the cost price, 9
      ['0.125', '0', 'PKR 0.00', 0],
    ];
    await withStockPage(host, async (page) => {
      for (const [quantity, unitCost, shown] of cases) {
        await rowOf(page, ids.flour).locator('button[title="Add Stock"]').click();
        await typeInto(page, '#stockForm [name="quantity"]', quantity);
        await typeInto(page, '#stockForm [name="unit_cost"]', unitCost);
        await expectValue(page, '#stockTotalCost', shown);
        await page.click('#stockSubmitBtn');
        await dialogClosed(page);
        await reloaded(page, ids.flour);
      }
    });
    assert.deepEqual(await laterEntries(ids.flour), cases.map(([quantity, , , booked]) => [Number(quantity), booked]));
    assert.equal((await invoke(host, 'items_get_by_id', { id: ids.flour })).stock, 15.5);
  });

  test('Remove Stock takes 1.5 kg off and up to the stock exactly; the form refuses a thousandth more or a fraction of a piece', async () => {
    const cases = [
      // [product, dialog, quantity, the field's refusal or null when written]
      ['sugar', 'Remove Stock', '1.5', null],
      ['sugar', 'Remove Stock', '3.501', 'rangeOverflow'],
      ['sugar', 'Remove Stock', '3.5', null],
      ['rolls', 'Remove Stock', '1.5', 'stepMismatch'],
      ['rolls', 'Add Stock', '1.5', 'stepMismatch'],
      ['flour', 'Add Stock', '1.2345', 'stepMismatch'],
    ];
    const untouched = { flour: await laterEntries(ids.flour), rolls: await laterEntries(ids.rolls) };
    await withStockPage(host, async (page) => {
      for (const [key, dialog, quantity, refusal] of cases) {
        const what = `${dialog} ${quantity} of ${key}`;
        await rowOf(page, ids[key]).locator(`button[title="${dialog}"]`).click();
        await typeInto(page, '#stockForm [name="quantity"]', quantity);
        if (dialog === 'Remove Stock') await page.selectOption('#stockForm [name="reason"]', 'damaged');
        await page.click('#stockSubmitBtn');
        if (refusal === null) {
          await dialogClosed(page);
          await reloaded(page, ids[key]);
          continue;
        }
        const field = await page.$eval('#stockForm [name="quantity"]', (input, key) => [input.validity[key], input.validationMessage !== '', input.value], refusal);
        assert.deepEqual(field, [true, true, quantity], what);
        await page.click('[data-modal-action="close"]');
        await dialogClosed(page);
      }
    });
    assert.deepEqual(await laterEntries(ids.sugar), [[-1.5, 13.5], [-3.5, 31.5]]);
    assert.equal((await invoke(host, 'items_get_by_id', { id: ids.sugar })).stock, 0);
    assert.deepEqual({ flour: await laterEntries(ids.flour), rolls: await laterEntries(ids.rolls) }, untouched);
  });

  test('the quick add of a product takes its weighed quantity and books it at the cost price', async () => {
    await withStockPage(host, async (page) => {
      await page.click('.toolbar-right button:has-text("Add Stock")');
      await page.selectOption('#stockForm [name="item_id"]', String(ids.sugar));
      await typeInto(page, '#stockForm [name="quantity"]', '2.375');
      await expectValue(page, '#stockTotalCost', 'PKR 21.38');
      await page.click('#stockSubmitBtn');
      await dialogClosed(page);
    });
    assert.deepEqual((await laterEntries(ids.sugar)).at(-1), [2.375, 21.38]);
  });
});

describe('leaving a page while it loads', () => {
  let host;
  before(async () => { host = await seededHost(); });
  after(() => host.stop());

  test('a products list that arrives after the user moved on does not paint over the stock page', () => withStockPage(host, async (page) => {
    await page.evaluate(() => {
      const real = window.api.items.getWindow;
      window.api.items.getWindow = (...args) => {
        window.api.items.getWindow = real;
        return new Promise((resolve) => { window.releaseProducts = () => real(...args).then(resolve); });
      };
      app.navigateTo('items');
      app.navigateTo('production');
    });
    await page.waitForSelector('#stockTableContainer');
    await page.evaluate(() => window.releaseProducts());
    await afterQueuedWork(page);
    assert.equal(await page.locator('#itemSearch').count(), 0);
    assert.equal(await page.locator('#stockTableContainer').count(), 1);
  }));
});
