// The shell and every page of the navigation, on seeded data, with its main dialogs open: each
// form label is tied to its field, every field and every button has a name that assistive tools
// read out (a placeholder or a tooltip is no name: it goes once typing starts, or is never read
// out), and no element id is used by two pages (a test or a screen reader that finds
// "#customerSearch" must find one thing).

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openBusinessPage, seededHost } from './support/catalogue_pages.mjs';
import { invoke, openPage, startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';

// Page name, the element that shows it has drawn, and the calls that open its form dialogs.
const PAGES = [
  ['dashboard', '#pageContent .stat-card', []],
  ['items', '#items-table', ['ItemsPage.showAddModal()', 'ItemsPage.current.categoriesDialog.showCategoriesModal()']],
  ['customers', '#customersTableContainer table, #customersTableContainer .empty-state', ['CustomersPage.showAddModal()']],
  ['credits', '.credits-page, #pageContent .card', []],
  ['production', '#pageContent .card', [
    'ProductionPage.showAddModal()',
    'ProductionPage.current.dialogs.showAddStockModal(ProductionPage.current.list.rowAt(0).id)',
    'ProductionPage.current.dialogs.showRemoveStockModal(ProductionPage.current.list.rowAt(0).id)',
  ]],
  ['sales', '#cartItems', []],
  ['salesHistory', '#pageContent .card', []],
  ['cash', '#pageContent .card', ["CashPage.showEntryForm('IN')"]],
  ['reports', '#pageContent .card', []],
  ['settings', '#settingsForm', []],
];

// Problems of what SCOPE holds as drawn now: labels without a field, fields and buttons without
// a name.
function audit(scope) {
  const visible = (element) => element.getClientRects().length > 0;
  // Rows repeat one markup with other ids, so numbers are left out and each fault is told once.
  const describe = (element) => element.outerHTML.replace(/\d+/g, '#').slice(0, 160);
  const problems = [];
  for (const label of document.querySelectorAll(`${scope} label`)) {
    if (!visible(label)) continue;
    const field = label.control;
    if (!field) problems.push(`label without a field: ${describe(label)}`);
  }
  const words = (text) => /[\p{L}\p{N}]/u.test(text || '');
  const named = (element) => words(element.getAttribute('aria-label')) ||
    (element.getAttribute('aria-labelledby') || '').split(/\s+/).some((id) => words(document.getElementById(id)?.textContent));
  for (const field of document.querySelectorAll(`${scope} input, ${scope} select, ${scope} textarea`)) {
    if (field.type === 'hidden' || !visible(field)) continue;
    const labelled = [...field.labels].some((label) => words(label.textContent));
    if (!labelled && !named(field)) problems.push(`field without a name: ${describe(field)}`);
  }
  for (const button of document.querySelectorAll(`${scope} button`)) {
    if (!visible(button)) continue;
    if (!words(button.textContent) && !named(button)) problems.push(`button without a name: ${describe(button)}`);
  }
  return problems;
}

function pageIds() {
  return [...document.querySelectorAll('#pageContent [id]')].map((element) => element.id);
}

let host;
before(async () => { host = await seededHost(); });
after(async () => { await host.stop(); });

test('labels, names of fields and buttons, and ids on the shell, every page and its form dialogs', async () => {
  const { browser, page, errors } = await openBusinessPage(host, 'items', '#items-table');
  try {
    const problems = [];
    for (const scope of ['.sidebar', '.page-header']) {
      for (const problem of await page.evaluate(audit, scope)) problems.push(`shell: ${problem}`);
    }
    const idPages = new Map();
    for (const [name, ready, dialogs] of PAGES) {
      await page.evaluate((pageName) => app.navigateTo(pageName), name);
      await page.waitForSelector(ready);
      await page.waitForFunction(() => !document.querySelector('#pageContent .spinner'));
      for (const problem of await page.evaluate(audit, '#pageContent')) problems.push(`${name}: ${problem}`);
      for (const id of new Set(await page.evaluate(pageIds))) {
        idPages.set(id, [...(idPages.get(id) ?? []), name]);
      }
      for (const opener of dialogs) {
        await page.evaluate(opener);
        await page.waitForSelector('#modalOverlay.active');
        for (const problem of await page.evaluate(audit, '#modalOverlay')) problems.push(`${opener}: ${problem}`);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !document.querySelector('#modalOverlay.active'));
      }
    }
    const shared = [...idPages].filter(([, pages]) => pages.length > 1).map(([id, pages]) => `#${id} on ${pages.join(', ')}`);
    assert.deepEqual([...new Set(problems), ...shared], []);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('names of fields and buttons on the lock screen, a PIN user\'s sidebar and the command palette', async () => {
  const pinHost = await startHost();
  try {
    await invoke(pinHost, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['sales'], createdBy: null });
    const { browser, page } = await openPage(pinHost);
    try {
      await lockScreenShown(page);
      const problems = (await page.evaluate(audit, '#lockScreen')).map((problem) => `lock screen: ${problem}`);
      await page.focus('#pinInput');
      await page.keyboard.type('2580', { delay: 20 });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => app.isUnlocked === true && app.currentPage === 'sales');
      for (const problem of await page.evaluate(audit, '.sidebar')) problems.push(`sidebar: ${problem}`);
      await page.keyboard.press('Control+k');
      await page.waitForFunction(() => document.getElementById('commandPaletteOverlay').classList.contains('active'));
      for (const problem of await page.evaluate(audit, '#commandPaletteOverlay')) problems.push(`palette: ${problem}`);
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
  } finally {
    await pinHost.stop();
  }
});
