// The command palette: the shortcut and the lock, filtering, the keys and what the entries run.
// A small stand-in for the page shell records navigation and answers the permission test.

import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';

import { useToolkitPage } from './support/toolkit_page.mjs';
import { expectValue } from './support/settled.mjs';

let page;
useToolkitPage({ clock: new Date('2026-04-27T09:00:00Z') }, (opened) => { page = opened.page; });

beforeEach(() => page.evaluate(() => {
  CommandPalette.close();
  Modal.close();
  window.__ran = [];
  window.app = {
    isUnlocked: true,
    denied: [],
    navigateTo: (name) => window.__ran.push(`go ${name}`),
    hasPermission: (name) => !window.app.denied.includes(name),
    pages: Object.fromEntries(['dashboard', 'items', 'customers', 'credits', 'production', 'sales', 'salesHistory',
      'cash', 'reports', 'settings'].map((name) => [name, class {}])),
  };
  window.ItemsPage = { showAddModal: () => window.__ran.push('product form') };
  window.CustomersPage = { showAddModal: () => window.__ran.push('customer form') };
  window.DashboardPage = { generateReport: () => window.__ran.push('report') };
}));

const isOpen = () => page.evaluate(() => document.getElementById('commandPaletteOverlay').classList.contains('active'));
const ran = () => page.evaluate(() => window.__ran);
const shown = () => page.evaluate(() => ({
  groups: [...document.querySelectorAll('.command-palette-group-title')].map((title) => title.textContent),
  titles: [...document.querySelectorAll('.command-palette-item-title')].map((title) => title.textContent),
  selected: document.querySelector('.command-palette-item.selected .command-palette-item-title')?.textContent ?? null,
  empty: document.querySelector('.command-palette-empty')?.textContent ?? null,
}));

async function openAndType(text) {
  await page.keyboard.press('Control+k');
  // The field can take the focus only once the overlay is visible; its fade runs on real time.
  await page.waitForFunction(() => getComputedStyle(document.getElementById('commandPaletteOverlay')).visibility === 'visible');
  await page.clock.runFor(50);
  if (text) await page.locator('#commandPaletteInput').pressSequentially(text);
}

const press = (key) => page.locator('#commandPaletteInput').press(key);

describe('CommandPalette', () => {
  test('opens on Ctrl+K with every entry, the first selected and the field focused', async () => {
    await openAndType();
    assert.equal(await isOpen(), true);
    const list = await shown();
    assert.deepEqual(list.groups, ['Pages', 'Actions', 'Interface']);
    assert.equal(list.titles.length, 15);
    assert.equal(list.selected, 'Dashboard');
    await page.waitForFunction(() => document.activeElement.id === 'commandPaletteInput');
  });

  test('opens from inside a text field of a page', async () => {
    await page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'pageSearch';
      document.getElementById('pageContent').appendChild(field);
    });
    await page.focus('#pageSearch');
    await page.keyboard.press('Control+k');
    assert.equal(await isOpen(), true);
  });

  // [what, keys, setup]
  const ignored = [
    ['while the program is locked', 'Control+k', () => page.evaluate(() => { window.app.isUnlocked = false; })],
    ['with Shift held, which reports a capital K', 'Control+Shift+K', async () => {}],
    ['without the page shell', 'Control+k', () => page.evaluate(() => { window.app = undefined; })],
  ];
  for (const [what, keys, setup] of ignored) {
    test(`stays closed ${what}`, async () => {
      await setup();
      await page.keyboard.press(keys);
      assert.equal(await isOpen(), false);
    });
  }

  // [typed, titles shown (pages first; in a group best first: a title word that is the text, a
  //  title starting with it, a title word starting with it, then the text in a description),
  //  groups shown]
  const filters = [
    ['sale', ['New Sale', 'Sales History', 'Dashboard'], ['Pages']],
    ['sales', ['Sales History', 'Dashboard'], ['Pages']],
    ['sa', ['Sales History', 'New Sale', 'Dashboard'], ['Pages']],
    ['new', ['New Sale', 'Add New Product', 'Add New Customer'], ['Pages', 'Actions']],
    ['product', ['Products', 'Production', 'Add New Product', 'Add Production Entry'], ['Pages', 'Actions']],
    ['report', ['Reports', 'Generate Report'], ['Pages', 'Actions']],
    ['  SIDEBAR  ', ['Toggle Sidebar'], ['Interface']],
    ['in/out', ['Cash Flow'], ['Pages']],
  ];
  for (const [typed, titles, groups] of filters) {
    test(`lists ${titles.join(', ')} for ${JSON.stringify(typed)}, the first selected`, async () => {
      await openAndType(typed);
      const list = await shown();
      assert.deepEqual(list.titles, titles);
      assert.deepEqual(list.groups, groups);
      assert.equal(list.selected, titles[0]);
    });
  }

  test('shows "No results found" for text that matches nothing, and the keys then do nothing', async () => {
    await openAndType('zzzz');
    assert.equal((await shown()).empty, '🔍No results found');
    for (const key of ['ArrowDown', 'ArrowUp', 'Enter']) await press(key);
    assert.equal(await isOpen(), true);
    assert.deepEqual(await ran(), []);
  });

  test('wraps the selection around at both ends', async () => {
    await openAndType('report');
    await press('ArrowUp');
    assert.equal((await shown()).selected, 'Generate Report');
    await press('ArrowDown');
    assert.equal((await shown()).selected, 'Reports');
  });

  for (const [typed, wanted] of [['report', 'go reports'], ['sale', 'go sales'], ['sales', 'go salesHistory']]) {
    test(`runs the selected entry on Enter after closing (${typed})`, async () => {
      await openAndType(typed);
      await press('Enter');
      assert.equal(await isOpen(), false);
      assert.deepEqual(await ran(), [wanted]);
    });
  }

  test('runs a clicked entry even when another is selected', async () => {
    await openAndType('report');
    await page.click('.command-palette-item[data-index="1"]');
    assert.deepEqual(await ran(), ['report']);
  });

  test('closes on a click beside the box but not on one inside it', async () => {
    await openAndType();
    await page.click('#commandPaletteInput');
    assert.equal(await isOpen(), true);
    await page.locator('#commandPaletteOverlay').click({ position: { x: 3, y: 3 } });
    assert.equal(await isOpen(), false);
  });

  test('closes together with an open dialog on one Escape', async () => {
    await page.evaluate(() => Modal.open('Dialog', '<p>x</p>'));
    await openAndType();
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
    assert.equal(await page.evaluate(() => document.getElementById('modalOverlay').classList.contains('active')), false);
  });

  test('starts over, with an empty search, at every opening', async () => {
    await openAndType('report');
    await page.keyboard.press('Control+k');
    await expectValue(page, '#commandPaletteInput', '');
    assert.equal((await shown()).titles.length, 15);
  });

  // [entry, text that selects it first, what runs]
  const actions = [
    ['Add New Product', 'add new product', ['go items', 'product form']],
    ['Add New Customer', 'add new customer', ['go customers', 'customer form']],
    ['Add Production Entry', 'record production', ['go production']],
    ['Generate Report', 'daily report', ['report']],
  ];
  for (const [title, typed, expected] of actions) {
    test(`runs ${title}`, async () => {
      await openAndType(typed);
      assert.equal((await shown()).selected, title);
      await press('Enter');
      await page.clock.runFor(300);
      assert.deepEqual(await ran(), expected);
    });
  }

  test('opens no form when the user lost the permission between opening and choosing', async () => {
    await openAndType('add new product');
    await page.evaluate(() => window.app.denied.push('items'));
    await press('Enter');
    await page.clock.runFor(300);
    assert.deepEqual(await ran(), ['go items']);
  });

  test('lists only the pages, and the actions on pages, that exist and that the user may open', async () => {
    await page.evaluate(() => {
      window.app.pages = { items: class {}, production: class {}, settings: class {}, dashboard: class {} };
      window.app.denied.push('settings', 'items', 'dashboard');
    });
    await openAndType();
    assert.deepEqual((await shown()).titles, ['Production', 'Add Production Entry', 'Toggle Sidebar']);
  });

  test('toggles the sidebar without storing the state', async () => {
    await page.evaluate(() => localStorage.removeItem('sidebarCollapsed'));
    const collapsed = () => page.evaluate(() => document.getElementById('sidebar').classList.contains('collapsed'));
    const before = await collapsed();
    await openAndType('toggle');
    await press('Enter');
    assert.equal(await collapsed(), !before);
    assert.equal(await page.evaluate(() => localStorage.getItem('sidebarCollapsed')), null);
  });
});
