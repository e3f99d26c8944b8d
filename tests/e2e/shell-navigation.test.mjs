// Navigation: which sidebar links a user sees, page switches and their permission check, the
// sidebar's collapse state, on the test host (support/scripted_shell.mjs) with the lock's PIN
// check scripted, and the business pages are stand-ins that log their construction and drawing.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { PAGE_NAMES, bootShell, pageLog } from './support/scripted_shell.mjs';
import { expectSettled } from './support/settled.mjs';

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function withShell(options, body) {
  const { browser, page } = await bootShell(host, options);
  try {
    await page.waitForFunction(() => JSON.parse(sessionStorage.__shellBackend).calls.some((c) => c.name === 'gdrive_is_connected'));
    await body(page);
  } finally {
    await browser.close();
  }
}

const storedCollapse = () => localStorage.getItem('sidebarCollapsed');
const visibleLinks = (page) => page.$$eval('.nav-item[data-page]', (items) => items
  .filter((item) => getComputedStyle(item).display !== 'none').map((item) => item.dataset.page));

async function unlockAs(page, user) {
  await page.evaluate(() => {
    document.getElementById('pinInput').value = '1234';
  });
  await page.press('#pinInput', 'Enter');
  await page.waitForFunction((name) => app.currentUser && app.currentUser.name === name, user.name);
}

function lockedWith(user) {
  return {
    pin_is_enabled: { resolve: true },
    pin_verify: { resolve: { success: true, user } },
  };
}

describe('sidebar links', () => {
  // [case, user rights, credit switch, links expected]
  const cases = [
    ['an open program shows every link', null, 1, PAGE_NAMES],
    ['the credit switch off hides Credits even for an administrator', { isAdmin: true, permissions: [] }, 0,
      PAGE_NAMES.filter((page) => page !== 'credits')],
    ['a cashier sees only the pages of the permission list', { isAdmin: false, permissions: ['sales', 'sales_history', 'production'] }, 1,
      ['production', 'sales', 'salesHistory']],
    ['a permission name is not a page name: salesHistory needs sales_history', { isAdmin: false, permissions: ['salesHistory', 'credits'] }, 1,
      ['credits']],
    ['a user without a permission list sees nothing', { isAdmin: false }, 1, []],
  ];
  for (const [name, rights, creditEnabled, expected] of cases) {
    test(name, async () => {
      const user = rights && { id: 3, name: 'Kim', ...rights };
      const answers = user ? lockedWith(user) : {};
      await withShell({ answers, settings: { credit_enabled: creditEnabled } }, async (page) => {
        if (user) await unlockAs(page, user);
        assert.deepEqual(await visibleLinks(page), expected);
      });
    });
  }

  test('hides the link of a page whose script is not part of the build, and never opens it first', async () => {
    const pages = PAGE_NAMES.filter((page) => page !== 'dashboard' && page !== 'reports');
    await withShell({ pages }, async (page) => {
      assert.deepEqual(await visibleLinks(page), pages);
      assert.equal(await page.evaluate(() => app.currentPage), 'sales');
      await page.evaluate(() => app.navigateTo('reports'));
      assert.equal(await page.textContent('#pageTitle'), 'Reports');
      assert.deepEqual((await pageLog(page)).map(([event, name]) => `${event}:${name}`), ['new:sales', 'render:sales', 'destroy:sales']);
    });
  });
});

describe('page switches', () => {
  test('a click enters the page: active link, translated title, a fresh page object', async () => {
    await withShell({}, async (page) => {
      await page.click('.nav-item[data-page="cash"]');
      await expectSettled(page, () => [...document.querySelectorAll('.nav-item.active')].map((item) => item.dataset.page), null, ['cash']);
      assert.equal(await page.textContent('#pageTitle'), 'Cash Flow');
      assert.equal(await page.textContent('#pageContent'), 'page:cash');
      assert.equal(await page.evaluate(() => location.hash), '');
    });
  });

  test('selecting the page already shown destroys and rebuilds it', async () => {
    await withShell({}, async (page) => {
      await page.click('.nav-item[data-page="sales"]');
      await page.click('.nav-item[data-page="sales"]');
      assert.deepEqual((await pageLog(page)).slice(2).map(([event, name]) => `${event}:${name}`),
        ['new:sales', 'render:sales', 'destroy:sales', 'new:sales', 'render:sales']);
    });
  });

  test('tells a page left behind that it is no longer the current one', async () => {
    await withShell({}, async (page) => {
      const answers = await page.evaluate(() => {
        const first = app.currentPageInstance;
        app.navigateTo('items');
        return [app.isCurrentPage(first), app.isCurrentPage(app.currentPageInstance)];
      });
      assert.deepEqual(answers, [false, true]);
    });
  });

  test('a page the user may not open leads to the first permitted page without a notice', async () => {
    const user = { id: 4, name: 'Lee', isAdmin: false, permissions: ['items', 'cash'] };
    await withShell({ answers: lockedWith(user) }, async (page) => {
      await unlockAs(page, user);
      await page.evaluate(() => app.navigateTo('settings'));
      assert.equal(await page.evaluate(() => app.currentPage), 'items');
      assert.deepEqual(await page.$$eval('.toast.error', (nodes) => nodes.length), 0);
    });
  });

  test('turning credit off while the credits page is open moves to the first permitted page', async () => {
    await withShell({}, async (page) => {
      await page.click('.nav-item[data-page="credits"]');
      await page.evaluate(() => {
        app.settings.credit_enabled = 0;
        app.updateNavigation();
      });
      assert.equal(await page.evaluate(() => app.currentPage), 'dashboard');
      assert.equal(await page.isVisible('.nav-item[data-page="credits"]'), false);
    });
  });
});

describe('sidebar collapse', () => {
  test('the toggle state survives a reload', async () => {
    await withShell({}, async (page) => {
      await page.click('#sidebarToggle');
      await expectSettled(page, storedCollapse, null, 'true');
      await page.reload();
      await page.waitForFunction(() => document.getElementById('sidebar').classList.contains('collapsed'));
      await expectSettled(page, () => document.getElementById('sidebar').getBoundingClientRect().width, null, 72);
      await page.click('#sidebarToggle');
      await expectSettled(page, storedCollapse, null, 'false');
    });
  });

  // [stored value, collapsed at start]
  const stored = [['true', true], ['TRUE', false], ['1', false], ['false', false]];
  for (const [value, collapsed] of stored) {
    test(`a stored "${value}" starts the sidebar ${collapsed ? 'collapsed' : 'expanded'}`, async () => {
      await withShell({}, async (page) => {
        await page.evaluate((text) => localStorage.setItem('sidebarCollapsed', text), value);
        await page.reload();
        await page.waitForFunction(() => (window.__pageLog || []).length > 0);
        assert.equal(await page.evaluate(() => document.getElementById('sidebar').classList.contains('collapsed')), collapsed);
      });
    });
  }

  test('Ctrl+B toggles, except in a text field; Ctrl+Shift+B does nothing', async () => {
    await withShell({}, async (page) => {
      const collapsed = () => page.evaluate(() => document.getElementById('sidebar').classList.contains('collapsed'));
      await page.keyboard.press('Control+b');
      assert.equal(await collapsed(), true);
      await page.keyboard.press('Control+Shift+B');
      assert.equal(await collapsed(), true);
      await page.evaluate(() => {
        const field = document.createElement('input');
        field.id = 'probe';
        document.getElementById('pageContent').appendChild(field);
      });
      await page.focus('#probe');
      await page.keyboard.press('Control+b');
      assert.equal(await collapsed(), true);
      await page.click('.page-title');
      await page.keyboard.press('Control+b');
      assert.equal(await collapsed(), false);
    });
  });
});
