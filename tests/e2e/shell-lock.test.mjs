// The lock screen and the signed-in user: PIN entry, the check, where an unlock lands, and
// locking again, on the test host (support/scripted_shell.mjs). pin_is_enabled and pin_verify
// are scripted: the tests answer a PIN late, hold it back, or give each PIN its own user.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { advance, bootShell, callsOf, pageLog, release } from './support/scripted_shell.mjs';
import { expectSettled } from './support/settled.mjs';

const CASHIER = { id: 2, name: 'Sara', isAdmin: false, permissions: ['items', 'sales'] };

function pinAnswers(users = { 1234: CASHIER }) {
  const byPin = {};
  for (const [pin, user] of Object.entries(users)) byPin[pin] = { resolve: { success: true, user } };
  return {
    pin_is_enabled: { resolve: true },
    pin_verify: { byPin, otherwise: { resolve: { success: false, error: 'Invalid PIN' } } },
  };
}

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function withLockedShell(answers, body) {
  const { browser, page } = await bootShell(host, { answers });
  try {
    await lockScreenShown(page);
    await page.waitForFunction(() => JSON.parse(sessionStorage.__shellBackend).calls.some((c) => c.name === 'gdrive_is_connected'));
    await body(page);
  } finally {
    await browser.close();
  }
}

const state = (page) => page.evaluate(() => ({
  error: document.getElementById('pinError').textContent,
  value: document.getElementById('pinInput').value,
  filled: document.querySelectorAll('#pinDots .pin-dot.filled').length,
  locked: getComputedStyle(document.getElementById('lockScreen')).display !== 'none',
  app: getComputedStyle(document.getElementById('appContainer')).display,
}));

const toasts = (page) => page.$$eval('#toastContainer .toast', (nodes) => nodes.map((node) => [
  [...node.classList].find((name) => name !== 'toast' && name !== 'show'), node.querySelector('.toast-message').textContent,
]));

async function pressKeys(page, keys) {
  for (const key of keys) await page.click(`.keypad-btn[data-key="${key}"]`);
}

async function unlockWith(page, pin) {
  await page.fill('#pinInput', pin);
  await page.press('#pinInput', 'Enter');
  await page.waitForFunction(() => app.isUnlocked || document.getElementById('pinError').textContent !== '');
}

describe('PIN entry', () => {
  test('starts locked, with the business name and the focus in the PIN field 100 ms later', async () => {
    await withLockedShell(pinAnswers(), async (page) => {
      assert.equal(await page.textContent('.lock-title'), 'Corner Bakery');
      assert.equal(await page.textContent('.lock-subtitle'), 'Enter PIN to unlock');
      await advance(page, 1000);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'pinInput');
      assert.equal((await state(page)).app, 'none');
    });
  });

  test('refuses a PIN shorter than 4 digits without sending it', async () => {
    await withLockedShell(pinAnswers(), async (page) => {
      await pressKeys(page, ['1', '2', '3', 'enter']);
      assert.deepEqual(await state(page), { error: 'PIN must be at least 4 digits', value: '123', filled: 3, locked: true, app: 'none' });
      assert.equal((await callsOf(page, 'pin_verify')).length, 0);
    });
  });

  test('ignores a seventh keypad digit', async () => {
    await withLockedShell(pinAnswers(), async (page) => {
      await pressKeys(page, ['1', '2', '3', '4', '5', '6', '7']);
      assert.equal((await state(page)).value, '123456');
      assert.equal((await state(page)).filled, 6);
      await pressKeys(page, ['clear']);
      assert.equal((await state(page)).value, '');
      assert.equal((await state(page)).filled, 0);
    });
  });

  test('empties the field after a wrong PIN; a keypad digit keeps the message, a typed one clears it', async () => {
    await withLockedShell(pinAnswers(), async (page) => {
      await unlockWith(page, 'abcd');
      assert.deepEqual((await callsOf(page, 'pin_verify')).map((call) => call.args), [{ pin: 'abcd', userId: null }]);
      assert.deepEqual(await state(page), { error: 'Invalid PIN', value: '', filled: 0, locked: true, app: 'none' });
      await pressKeys(page, ['5']);
      assert.equal((await state(page)).error, 'Invalid PIN');
      await page.type('#pinInput', '6');
      assert.equal((await state(page)).error, '');
    });
  });

  test('keeps the entry when the check itself fails', async () => {
    await withLockedShell({ ...pinAnswers(), pin_verify: { reject: 'database is locked' } }, async (page) => {
      await unlockWith(page, '9876');
      assert.deepEqual(await state(page), { error: 'Error verifying PIN', value: '9876', filled: 4, locked: true, app: 'none' });
    });
  });
});

describe('unlocking', () => {
  // [who, permissions or admin, expected first page]
  const landings = [
    ['a cashier holding items and sales lands on sales', { isAdmin: false, permissions: ['items', 'sales'] }, 'sales'],
    ['a user holding sales_history and settings lands on salesHistory', { isAdmin: false, permissions: ['sales_history', 'settings'] }, 'salesHistory'],
    ['a user holding only credits lands on credits', { isAdmin: false, permissions: ['credits'] }, 'credits'],
    ['an administrator without a permission list lands on dashboard', { isAdmin: true, permissions: [] }, 'dashboard'],
  ];
  for (const [name, rights, expected] of landings) {
    test(name, async () => {
      const user = { id: 7, name: 'Omar', ...rights };
      await withLockedShell(pinAnswers({ 4321: user }), async (page) => {
        await unlockWith(page, '4321');
        assert.equal(await page.evaluate(() => app.currentPage), expected);
        assert.deepEqual((await pageLog(page)).slice(-1), [['render', expected, 'EUR']]);
        assert.equal((await state(page)).app, 'flex');
        assert.equal((await state(page)).locked, false);
      });
    });
  }

  test('greets the user, shows the name in the sidebar and a crown for an administrator', async () => {
    const admin = { id: 1, name: 'Amina', isAdmin: true, permissions: [] };
    await withLockedShell(pinAnswers({ 1111: admin }), async (page) => {
      await unlockWith(page, '1111');
      assert.deepEqual(await toasts(page), [['success', 'Welcome back, Amina!']]);
      assert.equal(await page.textContent('#currentUserName'), '👑 Amina');
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('sidebarUser')).display), 'flex');
      assert.equal(await page.getAttribute('#lockBtn', 'title'), 'Lock / Switch User');
      assert.equal(await page.evaluate(() => app.isAdmin()), true);
    });
  });

  test('a user without permitted pages gets an empty page area, no links, the notice and then the greeting', async () => {
    const nobody = { id: 9, name: 'Temp', isAdmin: false, permissions: [] };
    await withLockedShell(pinAnswers({ 5555: nobody }), async (page) => {
      await unlockWith(page, '5555');
      assert.deepEqual(await toasts(page), [
        ['error', 'No pages available. Contact your administrator.'],
        ['success', 'Welcome back, Temp!'],
      ]);
      assert.equal(await page.textContent('#pageContent'), '');
      assert.equal(await page.$$eval('.nav-item', (items) => items.filter((item) => item.offsetParent !== null).length), 0);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('lockBtn')).display !== 'none'), true);
    });
  });

  test('waits for the first settings before drawing the first page', async () => {
    const answers = { ...pinAnswers(), settings_get: { sequence: [
      { resolve: { language: 'en' } },
      { hold: { business_name: 'Corner Bakery', currency: 'JPY' } },
    ] } };
    const { browser, page } = await bootShell(host, { answers });
    try {
      await lockScreenShown(page);
      await page.waitForFunction(() => JSON.parse(sessionStorage.__shellBackend).calls.filter((c) => c.name === 'settings_get').length === 2);
      await page.fill('#pinInput', '1234');
      await page.press('#pinInput', 'Enter');
      await page.waitForFunction(() => JSON.parse(sessionStorage.__shellBackend).calls.some((c) => c.name === 'pin_verify'));
      assert.deepEqual(await pageLog(page), []);
      await release(page, 'settings_get');
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      assert.deepEqual(await pageLog(page), [['new', 'sales'], ['render', 'sales', 'JPY']]);
    } finally {
      await browser.close();
    }
  });
});

describe('locking', () => {
  test('closes the open page, empties the entry and refuses page switches until the next unlock', async () => {
    await withLockedShell(pinAnswers(), async (page) => {
      await unlockWith(page, '1234');
      await page.evaluate(() => app.navigateTo('sales'));
      await page.click('#lockBtn');
      await expectSettled(page, () => (window.__pageLog || []).slice(-1), null, [['destroy', 'sales']]);
      assert.deepEqual(await state(page), { error: '', value: '', filled: 0, locked: true, app: 'none' });
      assert.equal(await page.textContent('#pageContent'), '');
      assert.deepEqual(await page.evaluate(() => [app.currentPage, app.currentPageInstance, app.getCurrentUser()]), [null, null, null]);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('sidebarUser')).display), 'none');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'pinInput');

      const before = (await pageLog(page)).length;
      await page.evaluate(() => app.navigateTo('items'));
      await page.keyboard.press('Control+k');
      assert.equal((await pageLog(page)).length, before);
      assert.equal(await page.evaluate(() => document.getElementById('commandPaletteOverlay').classList.contains('active')), false);
    });
  });

  test('an open program without PINs has no current user and permits every page', async () => {
    const { browser, page } = await bootShell(host);
    try {
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      assert.deepEqual(await page.evaluate(() => [app.getCurrentUser(), app.isAdmin(), app.getFirstPermittedPage()]), [null, false, 'dashboard']);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('sidebarUser')).display), 'none');
    } finally {
      await browser.close();
    }
  });
});
