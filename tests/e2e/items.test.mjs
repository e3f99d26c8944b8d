// The products page on the real backend with the sample data: the barcode generator, the
// picture size limit, the form's scanner against a person typing, fields typed fast on a slow
// processor, the QR fill, saving, and the categories dialog. The number fields typed at any speed
// are in items_typed_numbers, items_typed_numbers_throttled and items_typed_numbers_busy.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke } from './support/host.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { lastToast, seededHost, toastTexts, withBusinessPage } from './support/catalogue_pages.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { expectSettled, expectText } from './support/settled.mjs';
import { pressKeys } from './support/device_keys.mjs';
import { underLoad, withPageLoad } from './support/page_load.mjs';
import { typeNumber } from './support/typed_numbers.mjs';

let host;
before(async () => { host = await seededHost(); });
after(async () => { await host.stop(); });

const withItemsPage = (body, options) => withBusinessPage(host, 'items', '#items-table', body, options);

async function openAddForm(page) {
  await page.click('button:has-text("Add New Product")');
  await page.waitForSelector('#itemForm');
}

// The dialog moves the focus into itself this long after it opens.
const DIALOG_FOCUS_DELAY_MS = 100;

// The page's clock stands still from before the dialog opens, so that no timer of the form's own
// runs while a test types; it is moved past the dialog's own focus move, so the field a test
// focuses keeps the focus. The gaps between a scan's keys are the keys' own time stamps
// (pressKeys), which a busy test machine can neither stretch nor squeeze.
async function openAddFormOnStillClock(page) {
  await stopClockAt(page, new Date('2026-04-27T09:00:00Z'));
  await openAddForm(page);
  await page.clock.runFor(DIALOG_FOCUS_DELAY_MS);
}

const field = (page, name) => page.inputValue(`#itemForm [name="${name}"]`);
const focusedId = () => document.activeElement.id;


// A scanner types faster than any person and ends with Enter.
const scan = (page, text) => pressKeys(page, text, { enter: true });

describe('barcode generator', () => {
  test('a generated code starts with 200, has 13 digits and a valid EAN-13 check digit', async () => {
    await withItemsPage(async (page) => {
      await openAddForm(page);
      await page.click('button[title="Generate Barcode"]');
      const code = await field(page, 'barcode');
      assert.match(code, /^200\d{10}$/);
      const sum = [...code.slice(0, 12)].reduce((total, digit, index) => total + Number(digit) * (index % 2 ? 3 : 1), 0);
      assert.equal(Number(code[12]), (10 - (sum % 10)) % 10);
      assert.equal(await lastToast(page), `Barcode generated: ${code}`);
    });
  });
});

describe('product picture', () => {
  const cases = [
    ['accepts a file of exactly 2 MiB', 2 * 1024 * 1024, true],
    ['refuses a file one byte larger with the size warning', 2 * 1024 * 1024 + 1, false],
  ];
  for (const [name, size, accepted] of cases) {
    test(name, async () => {
      await withItemsPage(async (page) => {
        await openAddForm(page);
        await page.setInputFiles('#imageInput', { name: 'photo.png', mimeType: 'image/png', buffer: Buffer.alloc(size, 1) });
        if (accepted) {
          await page.waitForSelector('#imagePreview img');
          assert.equal(await page.evaluate(() => ItemsPage.current.itemForm.form.imageDataUrl.startsWith('data:image/png;base64,')), true);
        } else {
          assert.equal(await lastToast(page), 'Image must be less than 2MB');
          assert.equal(await page.$('#imagePreview img'), null);
          assert.equal(await page.evaluate(() => ItemsPage.current.itemForm.form.imageDataUrl), null);
        }
      });
    });
  }
});

describe('scanner in the product form', () => {
  test('a fast burst ending with Enter in the name field is a scan: the name is put back, the code goes to the barcode', async () => {
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.fill('#itemForm [name="name"]', 'Rye');
      await page.focus('#itemForm [name="name"]');
      await scan(page, '4006381333931');
      assert.equal(await field(page, 'name'), 'Rye');
      assert.equal(await field(page, 'barcode'), '4006381333931');
      assert.equal(await lastToast(page), 'Barcode scanned: 4006381333931');
      assert.equal(await page.isVisible('#itemForm'), true);
    });
  });

  test('slow typing is kept as typed and Enter submits nothing as a scan', async () => {
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.focus('#itemForm [name="name"]');
      await pressKeys(page, 'Bagel', { gapMs: 150 });
      assert.equal(await field(page, 'name'), 'Bagel');
      assert.equal(await field(page, 'barcode'), '');
    });
  });

  // A fast typist's burst or a paste tool: keys 30 ms apart on the real clock, and no time at all
  // on the page's, which stands still until the test moves it past the pause that ends a burst.
  const fastTyping = [
    // [what, field, text there first, selection, typed, field afterwards]
    ['the name field', '[name="name"]', '', null, 'Espresso', 'Espresso'],
    ['the name field over a selected word, with a space among the keys', '[name="name"]', 'Cafe Latte', [5, 10], 'Mocha Grande', 'Cafe Mocha Grande'],
    ['the cost field', '[name="cost_price"]', '', null, '1250.75', '1250.75'],
  ];
  for (const [what, selector, first, selection, typed, expected] of fastTyping) {
    test(`fast typing into ${what} keeps every key once the burst pauses, and scans nothing`, async () => {
      await withItemsPage(async (page) => {
        await openAddFormOnStillClock(page);
        const input = `#itemForm ${selector}`;
        await page.fill(input, first);
        await page.focus(input);
        if (selection) await page.$eval(input, (element, [start, end]) => element.setSelectionRange(start, end), selection);
        await page.keyboard.type(typed, { delay: 30 });
        await page.clock.runFor(500);
        assert.equal(await page.inputValue(input), expected);
        assert.equal(await field(page, 'barcode'), '');
      });
    });
  }

  test('the keys of a fast burst reach the field\'s listeners: the unit list is filtered by all of them', async () => {
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.focus('#unitSearch');
      await page.keyboard.type('Millil', { delay: 30 });
      await page.clock.runFor(500);
      assert.equal(await page.inputValue('#unitSearch'), 'Millil');
      assert.deepEqual(await page.$$eval('#unitDropdown .searchable-select-option', (nodes) => nodes.map((node) => node.textContent)),
        ['Milliliter (ml)']);
    });
  });

  test('a scan into the barcode field replaces what was there with the scanned code', async () => {
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.fill('#barcodeInput', 'OLD');
      await page.focus('#barcodeInput');
      await scan(page, 'NEW-1234');
      assert.equal(await field(page, 'barcode'), 'NEW-1234');
    });
  });

  test('a JSON payload fills name, barcode and price, and a second scan only the barcode', async () => {
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.focus('#itemForm [name="name"]');
      await scan(page, '{"name":"Tea","price":120,"barcode":"TEA-01"}');
      assert.deepEqual([await field(page, 'name'), await field(page, 'barcode'), await field(page, 'selling_price')],
        ['Tea', 'TEA-01', '120']);
      assert.equal(await lastToast(page), 'QR code scanned - filled 3 fields');
      await scan(page, '{"name":"Tea","price":120,"barcode":"TEA-01"}');
      assert.equal(await lastToast(page), 'QR code scanned - filled 1 field');
    });
  });

  test('a pipe payload fills cost, price, an existing category and the unit', async () => {
    await invoke(host, 'categories_add', { name: 'Drinks' });
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.focus('#itemForm [name="name"]');
      await scan(page, 'Tea|80|120|drinks|box');
      assert.deepEqual(await Promise.all(['name', 'cost_price', 'selling_price', 'category', 'unit_type'].map((name) => field(page, name))),
        ['Tea', '80', '120', 'Drinks', 'box']);
      assert.equal(await page.inputValue('#unitSearch'), 'Box');
      assert.equal(await lastToast(page), 'QR code scanned - filled 5 fields');
    });
  });
});

describe('fields typed fast', () => {
  for (const load of [null, 'throttled']) {
    test(`a name typed straight after pressing Add New Product lands once in the name field${underLoad(load)}`, async () => {
      const name = `Bread Loaf ${load ?? 'plain'}`;
      await withItemsPage(async (page) => {
        await withPageLoad(page, load, async () => {
          await page.click('button:has-text("Add New Product")');
          await page.keyboard.type(name, { delay: 15 });
          // The categories the dialog loads after opening fill the list without touching the name.
          await page.selectOption('#itemForm [name="category"]', 'Bread');
        });
        assert.equal(await field(page, 'name'), name);
        await page.fill('#itemForm [name="cost_price"]', '40');
        await page.fill('#itemForm [name="selling_price"]', '60');
        await page.click('#itemSubmitBtn');
        await page.waitForFunction(() => !Modal.isOpen());
      });
      const stored = (await invoke(host, 'items_get_all')).filter((item) => item.name.includes(name));
      assert.deepEqual(stored.map((item) => [item.name, item.category]), [[name, 'Bread']]);
    });
  }

  test('name, barcode, cost and selling price typed at 8 ms a key on a processor six times slower, each next field clicked at once, are stored as typed', async () => {
    const typed = { name: 'Gift Hamper 8 ms', barcode: `5012${String(Date.now()).slice(-9)}`, cost_price: '1000', selling_price: '1234.5' };
    await withItemsPage(async (page) => {
      await openAddForm(page);
      await page.check('#quickAddMode');
      await page.selectOption('#itemForm [name="category"]', 'Bread');
      await withPageLoad(page, 'throttled', async () => {
        for (const [name, text] of Object.entries(typed)) {
          await page.click(`#itemForm [name="${name}"]`);
          await page.keyboard.type(text, { delay: 8 });
        }
        await page.click('#itemSubmitBtn');
        await page.waitForFunction(() => document.querySelector('#itemForm [name="name"]').value === '');
      });
    });
    const stored = (await invoke(host, 'items_get_all')).find((item) => item.name === typed.name);
    assert.deepEqual([stored.name, stored.barcode, stored.cost_price, stored.selling_price],
      [typed.name, typed.barcode, Number(typed.cost_price), Number(typed.selling_price)]);
  });

  test('a scan while the selling price has the focus puts the price back and the code in the barcode field', async () => {
    await withItemsPage(async (page) => {
      await openAddFormOnStillClock(page);
      await page.fill('#itemForm [name="selling_price"]', '12.5');
      await scan(page, '4006381333931');
      assert.equal(await field(page, 'barcode'), '4006381333931');
      assert.equal(await field(page, 'selling_price'), '12.5');
      assert.equal(await lastToast(page), 'Barcode scanned: 4006381333931');
    });
  });
});

describe('table and filters', () => {
  test('a search for part of a barcode finds the product, a search for a unit does not', async () => {
    await invoke(host, 'items_create', { item: {
      name: 'Seeded Barcode Loaf', category: 'Bread', barcode: '8901234567', image_path: '', cost_price: 10,
      selling_price: 20, unit_type: 'dozen', low_stock_threshold: 5,
    } });
    await withItemsPage(async (page) => {
      const shownNames = () => page.$$eval('#items-table tbody tr td:nth-child(4)', (cells) => cells.map((cell) => cell.textContent));
      await page.fill('#itemSearch', '12345');
      await page.waitForFunction(() => document.querySelectorAll('#items-table tbody tr').length === 1);
      assert.deepEqual(await shownNames(), ['Seeded Barcode Loaf']);
      await page.fill('#itemSearch', 'dozen');
      await page.waitForSelector('.empty-state-text');
      assert.equal(await page.textContent('.empty-state-text'), 'No products found');
    });
  });

  test('after the page has been drawn again twice, a search draws the table once', async () => {
    await withItemsPage(async (page) => {
      await page.evaluate(() => ItemsPage.rebuild().then(() => ItemsPage.rebuild()));
      await stopClockAt(page, new Date('2026-03-02T09:00:00Z'));
      await page.evaluate(() => {
        const shown = ItemsPage.current;
        const draw = shown.renderTable.bind(shown);
        window.__tableDrawings = 0;
        shown.renderTable = () => { window.__tableDrawings += 1; draw(); };
      });
      await page.fill('#itemSearch', 'no such product');
      await page.clock.runFor(300);
      await page.waitForSelector('.empty-state-text');
      assert.equal(await page.evaluate(() => window.__tableDrawings), 1);
    });
  });

  test('escapes a product name that looks like markup', async () => {
    await invoke(host, 'items_create', { item: {
      name: '<img src=x onerror="window.__owned=1">', category: 'Bread', barcode: '', image_path: '', cost_price: 1,
      selling_price: 2, unit_type: 'piece', low_stock_threshold: 5,
    } });
    await withItemsPage(async (page) => {
      await page.fill('#itemSearch', '<img');
      await page.waitForFunction(() => document.querySelectorAll('#items-table tbody tr').length === 1);
      assert.equal(await page.textContent('#items-table tbody td:nth-child(4)'), '<img src=x onerror="window.__owned=1">');
      assert.equal(await page.evaluate(() => window.__owned), undefined);
    });
  });
});

describe('saving', () => {
  test('a new product with initial stock 5 at cost 40 writes an entry of quantity 5 and cost 200', async () => {
    await withItemsPage(async (page) => {
      await openAddForm(page);
      await recordToasts(page);
      await page.fill('#itemForm [name="name"]', 'Stocked Scone');
      await page.selectOption('#itemForm [name="category"]', 'Bread');
      await page.fill('#itemForm [name="cost_price"]', '40');
      await page.fill('#itemForm [name="selling_price"]', '70');
      await page.fill('#itemForm [name="initial_stock"]', '5');
      await page.click('#itemSubmitBtn');
      await page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));
      await page.waitForFunction(() => window.__toasts.length > 0);
      assert.deepEqual(await recordedToasts(page), ['Product added with initial stock!']);
    });
    const items = await invoke(host, 'items_get_all');
    const scone = items.find((item) => item.name === 'Stocked Scone');
    assert.equal(scone.stock, 5);
    const entries = await invoke(host, 'production_get_by_date_range', { start: '2000-01-01', end: '2099-12-31' });
    const entry = entries.find((candidate) => candidate.item_id === scone.id);
    assert.deepEqual([entry.quantity, entry.total_cost, entry.notes], [5, 200, 'Initial stock when product was created']);
  });

  test('the initial stock of a weighed product takes three decimals, that of a counted one whole numbers', async () => {
    const cases = [
      // [unit, typed, the stock stored, or the field's refusal]
      ['kg', '12.5', 12.5],
      ['kg', '2.375', 2.375],
      ['kg', '1.2345', 'stepMismatch'],
      ['piece', '1.5', 'stepMismatch'],
      ['piece', '3', 3],
    ];
    const names = cases.map(([unit, typed]) => `Opening ${typed} ${unit}`);
    await withItemsPage(async (page) => {
      await openAddForm(page);
      await page.check('#quickAddMode');
      for (const [index, [unit, typed, outcome]] of cases.entries()) {
        await page.fill('#itemForm [name="name"]', names[index]);
        await page.selectOption('#itemForm [name="category"]', 'Bread');
        await page.fill('#itemForm [name="cost_price"]', '8');
        await page.fill('#itemForm [name="selling_price"]', '10');
        await page.click('#unitSearch');
        await page.click(`#unitDropdown [data-unit="${unit}"]`);
        await typeNumber(page, '#itemForm [name="initial_stock"]', typed, 20);
        await page.click('#itemSubmitBtn');
        if (typeof outcome === 'number') {
          await page.waitForFunction(() => document.querySelector('#itemForm [name="name"]').value === '');
        } else {
          const refused = await page.$eval('#itemForm [name="initial_stock"]', (input, key) => [input.validity[key], input.validationMessage !== '', input.value], outcome);
          assert.deepEqual(refused, [true, true, typed], names[index]);
          assert.equal(await field(page, 'name'), names[index]);
        }
      }
    });
    const items = await invoke(host, 'items_get_all');
    const entries = await invoke(host, 'production_get_by_date_range', { start: '2000-01-01', end: '2099-12-31' });
    cases.forEach(([unit, typed, outcome], index) => {
      const item = items.find((candidate) => candidate.name === names[index]);
      if (typeof outcome !== 'number') {
        assert.equal(item, undefined, names[index]);
        return;
      }
      const entry = entries.find((candidate) => candidate.item_id === item.id);
      assert.deepEqual([item.unit_type, item.stock, entry.quantity, entry.total_cost],
        [unit, outcome, outcome, Math.round(outcome * 8 * 100) / 100], names[index]);
    });
  });

  test('with Quick Add Mode two products are added without reopening the dialog', async () => {
    await withItemsPage(async (page) => {
      await openAddForm(page);
      await page.check('#quickAddMode');
      for (const name of ['Quick Muffin', 'Quick Tart']) {
        await page.fill('#itemForm [name="name"]', name);
        await page.selectOption('#itemForm [name="category"]', 'Cakes');
        await page.fill('#itemForm [name="cost_price"]', '5');
        await page.fill('#itemForm [name="selling_price"]', '9');
        await page.click('#itemSubmitBtn');
        await page.waitForFunction(() => document.querySelector('#itemForm [name="name"]').value === '');
        assert.equal(await page.isChecked('#quickAddMode'), true);
        assert.equal(await page.evaluate(() => document.activeElement.name), 'name');
      }
    });
    const names = (await invoke(host, 'items_get_all')).map((item) => item.name);
    assert.ok(names.includes('Quick Muffin') && names.includes('Quick Tart'));
  });

  test('saving an edit of a product without a picture removes the stored picture before the update', async () => {
    await withItemsPage(async (page) => {
      await page.evaluate(() => {
        window.__calls = [];
        for (const method of ['saveImage', 'update']) {
          const real = window.api.items[method];
          window.api.items[method] = (...args) => { window.__calls.push([method, args[1] === null ? null : typeof args[1]]); return real(...args); };
        }
      });
      await page.click('#items-table tbody tr:first-child button[title="Edit"]');
      await page.waitForSelector('#itemForm');
      // Still, so the success toast cannot time out before it is read.
      await stopClockAt(page, new Date('2026-04-27T09:00:00Z'));
      await page.click('#itemSubmitBtn');
      await page.waitForFunction(() => window.__calls.length === 2);
      assert.deepEqual(await page.evaluate(() => window.__calls), [['saveImage', null], ['update', 'object']]);
      assert.equal(await lastToast(page), 'Product updated successfully!');
    });
  });
});

describe('status', () => {
  test('enabling an inactive product asks first, then reports it and lists it as active', async () => {
    const created = await invoke(host, 'items_create', { item: {
      name: 'Dormant Donut', category: 'Cakes', barcode: '', image_path: '', cost_price: 3,
      selling_price: 6, unit_type: 'piece', low_stock_threshold: 2,
    } });
    await invoke(host, 'items_toggle_status', { id: created.id });
    await withItemsPage(async (page) => {
      await page.click(`#items-table tr[data-item-id="${created.id}"] button[title="Enable"]`);
      await expectText(page, '#modalBody .mb-2', 'Are you sure you want to enable "Dormant Donut"?');
      await page.click('#confirmBtn');
      await page.waitForSelector(`#items-table tr[data-item-id="${created.id}"] button[title="Disable"]`);
      assert.ok((await toastTexts(page)).includes('Item enabled successfully!'));
    });
    assert.equal((await invoke(host, 'items_get_by_id', { id: created.id })).status, 'active');
  });
});

describe('categories dialog', () => {
  test('a category borne only by an inactive product shows the lock and no delete button', async () => {
    await invoke(host, 'categories_add', { name: 'Seasonal' });
    await invoke(host, 'categories_add', { name: 'Unused' });
    const created = await invoke(host, 'items_create', { item: {
      name: 'Winter Stollen', category: 'Seasonal', barcode: '', image_path: '', cost_price: 100,
      selling_price: 180, unit_type: 'piece', low_stock_threshold: 2,
    } });
    await invoke(host, 'items_toggle_status', { id: created.id });
    await withItemsPage(async (page) => {
      await page.click('button:has-text("Manage Categories")');
      await page.waitForSelector('.items-category-row');
      const row = (name) => page.locator('.items-category-row', { has: page.locator('.items-category-name', { hasText: new RegExp(`^${name}$`) }) });
      assert.equal(await row('Seasonal').locator('.items-category-count').textContent(), '1 items');
      assert.equal(await row('Seasonal').locator('.items-category-lock').count(), 1);
      assert.equal(await row('Seasonal').locator('button[title="Delete category"]').count(), 0);
      assert.equal(await row('Unused').locator('button[title="Delete category"]').count(), 1);
    });
  });

  test('adding an empty name warns, and a new name is added and listed', async () => {
    await withItemsPage(async (page) => {
      await page.click('button:has-text("Manage Categories")');
      await page.waitForSelector('#newCategoryName');
      await recordToasts(page);
      await page.fill('#newCategoryName', '   ');
      await page.press('#newCategoryName', 'Enter');
      await page.waitForFunction(() => window.__toasts.length > 0);
      await page.fill('#newCategoryName', ' Brunch ');
      await page.press('#newCategoryName', 'Enter');
      await page.waitForSelector('.items-category-name:text-is("Brunch")');
      await page.waitForFunction(() => window.__toasts.length > 1);
      assert.deepEqual(await recordedToasts(page), ['Please enter a category name', 'Category "Brunch" added!']);
    });
  });
});

describe('after a change', () => {
  const shownCount = (page) => page.$$eval('#items-table tbody tr[data-item-id]', (rows) => rows.length);
  const narrowTo = async (page, name) => {
    await page.fill('#itemSearch', name);
    await page.waitForFunction(() => document.querySelectorAll('#items-table tbody tr[data-item-id]').length === 1);
  };
  const allShown = (page, total) => page.waitForFunction((total) =>
    document.getElementById('itemsTableTitle')?.textContent.endsWith(`(${total})`) &&
    document.querySelectorAll('#items-table tbody tr[data-item-id]').length === total, total);

  // [change, how the page makes it]
  const changes = [
    ['saving an edit', async (page) => {
      await page.click('#items-table tbody tr:first-child button[title="Edit"]');
      await page.waitForSelector('#itemForm');
      await page.click('#itemSubmitBtn');
    }],
    ['disabling a product', async (page) => {
      await page.click('#items-table tbody tr:first-child button[title="Disable"]');
      await page.click('#confirmBtn');
    }],
    ['adding a category', async (page) => {
      await page.click('button:has-text("Manage Categories")');
      await page.fill('#newCategoryName', 'Filter Reset Category');
      await page.press('#newCategoryName', 'Enter');
    }],
  ];
  for (const [change, make] of changes) {
    test(`${change} lists every product again, as the emptied search and the filters say`, async () => {
      const name = `Reset Probe ${change}`;
      await invoke(host, 'items_create', { item: {
        name, category: 'Bread', barcode: '', image_path: '', cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 1,
      } });
      await withItemsPage(async (page) => {
        await page.selectOption('#itemStatusFilter', 'active');
        await narrowTo(page, name);
        await make(page);
        const total = (await invoke(host, 'items_get_all')).length;
        await allShown(page, total);
        assert.deepEqual([await page.inputValue('#itemSearch'), await page.inputValue('#itemStatusFilter'),
          await page.inputValue('#itemCategoryFilter')], ['', 'all', 'all']);
        assert.equal(await shownCount(page), total);
      });
    });
  }
});

describe('a new product whose picture or initial stock fails', () => {
  // [what fails, set-up in the page, the toasts, the stock stored]
  const failures = [
    ['a refused picture', async (page) => {
      await page.setInputFiles('#imageInput', { name: 'photo.png', mimeType: 'application/octet-stream', buffer: Buffer.from('not a picture') });
      await page.waitForFunction(() => ItemsPage.current.itemForm.form.imageDataUrl !== null);
    }, ['Product added with initial stock!', 'Picture not saved: Invalid image format'], 3],
    ['a failed initial-stock entry', (page) => page.evaluate(() => {
      window.api.production.create = () => Promise.reject(new Error('Network error: connection refused'));
    }), ['Product added successfully!', 'Initial stock not added: Network error: connection refused'], 0],
  ];
  for (const [what, fail, toasts, stock] of failures) {
    test(`after ${what} keeps the product and the rest, says what failed, and closes the dialog`, async () => {
      const name = `Partly Saved ${what}`;
      await withItemsPage(async (page) => {
        await recordToasts(page);
        await openAddForm(page);
        await fail(page);
        await page.fill('#itemForm [name="name"]', name);
        await page.selectOption('#itemForm [name="category"]', 'Bread');
        await page.fill('#itemForm [name="cost_price"]', '4');
        await page.fill('#itemForm [name="selling_price"]', '8');
        await page.fill('#itemForm [name="initial_stock"]', '3');
        await page.click('#itemSubmitBtn');
        await page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));
        await page.waitForFunction((name) => [...document.querySelectorAll('#items-table td strong')]
          .some((cell) => cell.textContent === name), name);
        assert.deepEqual(await recordedToasts(page), toasts);
      });
      const stored = (await invoke(host, 'items_get_all')).filter((item) => item.name === name);
      assert.equal(stored.length, 1);
      assert.equal(stored[0].stock, stock);
    });
  }
});

describe('product form dialog', () => {
  test('Quick Add after Duplicate empties the form, and the next product saves', async () => {
    await withItemsPage(async (page) => {
      await page.click('#items-table tbody tr:first-child button[title="Duplicate Product"]');
      await page.waitForSelector('#itemForm');
      await page.check('#quickAddMode');
      const copyName = await field(page, 'name');
      await page.selectOption('#itemForm [name="category"]', 'Bread');
      await page.click('#itemSubmitBtn');
      await page.waitForFunction(() => document.querySelector('#itemForm [name="name"]').value === '');
      assert.deepEqual(await Promise.all(['name', 'category', 'barcode', 'cost_price', 'selling_price', 'unit_type',
        'low_stock_threshold', 'initial_stock'].map((name) => field(page, name))), ['', '', '', '', '', '', '10', '0']);
      await page.fill('#itemForm [name="name"]', 'After Duplicate Bun');
      await page.selectOption('#itemForm [name="category"]', 'Bread');
      await page.fill('#itemForm [name="cost_price"]', '2');
      await page.fill('#itemForm [name="selling_price"]', '3');
      await page.click('#itemSubmitBtn');
      await page.waitForFunction(() => document.querySelector('#itemForm [name="name"]').value === '');
      const names = (await invoke(host, 'items_get_all')).map((item) => item.name);
      assert.ok(names.includes(copyName) && names.includes('After Duplicate Bun'));
    });
  });

  test('focuses the name field rather than the hidden file input, and Tab stays in the dialog', async () => {
    await withItemsPage(async (page) => {
      await page.click('button:has-text("Add New Product")');
      await page.waitForFunction(() => document.activeElement && document.activeElement.name === 'name');
      await page.focus('#itemSubmitBtn');
      await page.keyboard.press('Tab');
      await expectSettled(page, focusedId, null, 'modalClose');
      await page.keyboard.press('Shift+Tab');
      await expectSettled(page, focusedId, null, 'itemSubmitBtn');
    });
  });
});

describe('categories dialog, pressed twice', () => {
  test('Enter pressed twice adds the category once', async () => {
    await withItemsPage(async (page) => {
      // The first request is held until both presses are in, as on a slow backend.
      await page.evaluate(() => {
        const real = window.api.categories.add;
        window.__adds = 0;
        window.api.categories.add = (name) => {
          window.__adds += 1;
          return new Promise((resolve) => { window.__releaseAdd = () => resolve(real(name)); });
        };
      });
      await recordToasts(page);
      await page.click('button:has-text("Manage Categories")');
      await page.fill('#newCategoryName', 'Twice Pressed');
      await page.press('#newCategoryName', 'Enter');
      await page.press('#newCategoryName', 'Enter');
      await page.evaluate(() => window.__releaseAdd());
      await page.waitForSelector('.items-category-name:text-is("Twice Pressed")');
      assert.equal(await page.evaluate(() => window.__adds), 1);
      assert.deepEqual(await recordedToasts(page), ['Category "Twice Pressed" added!']);
    });
  });
});

describe('at 1200 x 700', () => {
  const withSmallItemsPage = (body) => withItemsPage(async (page) => {
    await page.setViewportSize({ width: 1200, height: 700 });
    await body(page);
  });

  test('the row buttons are in view within the table without scrolling sideways', async () => {
    await withSmallItemsPage(async (page) => {
      const edges = await page.evaluate(() => {
        const container = document.querySelector('#itemsTableContainer .table-container');
        const button = document.querySelector('#items-table tbody tr:first-child .actions button:last-child');
        return [container.scrollLeft, button.getBoundingClientRect().right, container.getBoundingClientRect().right];
      });
      assert.equal(edges[0], 0);
      assert.ok(edges[1] <= edges[2], `button ends at ${edges[1]}px, the table at ${edges[2]}px`);
    });
  });

  test('the submit button of the product form is in view without scrolling', async () => {
    await withSmallItemsPage(async (page) => {
      await openAddForm(page);
      const box = await page.evaluate(() => {
        const rect = document.getElementById('itemSubmitBtn').getBoundingClientRect();
        return { top: rect.top, bottom: rect.bottom, height: window.innerHeight };
      });
      assert.ok(box.top >= 0 && box.bottom <= box.height, JSON.stringify(box));
    });
  });
});

// Counts the scroll and resize listeners attached and not yet removed, on any target, as
// window.__viewListeners().
function countViewListeners() {
  const entries = [];
  const watched = (type) => type === 'scroll' || type === 'resize';
  const find = (target, type, listener) =>
    entries.findIndex((entry) => entry.target === target && entry.type === type && entry.listener === listener);
  const { addEventListener, removeEventListener } = EventTarget.prototype;
  EventTarget.prototype.addEventListener = function counted(type, listener, options) {
    if (watched(type) && find(this, type, listener) < 0) entries.push({ target: this, type, listener });
    return addEventListener.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function uncounted(type, listener, options) {
    const at = find(this, type, listener);
    if (at >= 0) entries.splice(at, 1);
    return removeEventListener.call(this, type, listener, options);
  };
  window.__viewListeners = () => entries.length;
}

describe('drawn twenty times', () => {
  // [what, one redraw in the page]
  const redraws = [
    ['after a change', () => ItemsPage.rebuild()],
    ['entered again from the navigation', async () => {
      const before = app.currentPageInstance;
      app.navigateTo('items');
      while (app.currentPageInstance === before || !app.currentPageInstance.sortableTable?.tbody?.isConnected) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
    }],
  ];
  for (const [what, redraw] of redraws) {
    test(`${what}, listens to scrolling and resizing with its one table only`, async () => {
      await withItemsPage(async (page) => {
        const once = await page.evaluate(() => window.__viewListeners());
        for (let draw = 0; draw < 20; draw += 1) await page.evaluate(redraw);
        await page.waitForSelector('#items-table');
        assert.equal(await page.evaluate(() => window.__viewListeners()), once);
      }, { initScripts: [[countViewListeners]] });
    });
  }
});
