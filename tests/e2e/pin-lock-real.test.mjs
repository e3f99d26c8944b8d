// The lock screen against the real backend of the test host: a PIN user made through the PIN
// commands locks the program, a wrong PIN is refused and the right one opens that user's pages;
// after too many wrong PINs the lock screen shows the backend's wait, on a terminal of its own and
// on a client terminal whose server holds the count.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { invoke, openPage, runSql, startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { startClient, startLanServer } from './support/paired_terminals.mjs';

let host;
before(async () => {
  host = await startHost();
  await invoke(host, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['production', 'items'], createdBy: null });
});
after(async () => { await host.stop(); });

async function enter(page, pin) {
  await page.fill('#pinInput', pin);
  await page.press('#pinInput', 'Enter');
}

const shownLinks = (page) => page.$$eval('.nav-item[data-page]', (items) => items
  .filter((item) => getComputedStyle(item).display !== 'none').map((item) => item.dataset.page));

test('locks with one PIN user, refuses a wrong PIN and opens the pages that user may open', async () => {
  const { browser, page } = await openPage(host);
  try {
    await lockScreenShown(page);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('appContainer')).display), 'none');

    await enter(page, '1111');
    await page.waitForFunction(() => document.getElementById('pinError').textContent !== '');
    assert.equal(await page.textContent('#pinError'), 'Invalid PIN');
    assert.equal(await page.evaluate(() => app.isUnlocked), false);

    await enter(page, '2580');
    await page.waitForFunction(() => app.isUnlocked === true);
    assert.deepEqual(await page.evaluate(() => app.getCurrentUser()),
      { id: 1, name: 'Sara', isAdmin: false, permissions: ['production', 'items'] });
    assert.equal(await page.evaluate(() => app.currentPage), 'items');
    assert.deepEqual(await shownLinks(page), ['items', 'production']);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('lockScreen')).display), 'none');
  } finally {
    await browser.close();
  }
});

const WAIT_TEXT = /^Too many wrong PIN attempts\. Try again in ([0-9]+) seconds\.$/;

async function typePin(page, pin) {
  await page.click('#pinInput');
  await page.keyboard.type(pin, { delay: 20 });
  await page.keyboard.press('Enter');
}

// Each terminal the lock screen runs on, with the terminal whose throttle counts its PINs.
const waitCases = [
  {
    name: 'a terminal of its own',
    async start() {
      const own = await startHost();
      return { terminal: own, counting: own, hosts: [own] };
    },
  },
  {
    name: 'a client terminal, whose server counts the PINs',
    async start() {
      const { server, url, pairingKey } = await startLanServer();
      const client = await startClient(url, pairingKey);
      return { terminal: client, counting: server, hosts: [client, server] };
    },
  },
];

for (const { name, start } of waitCases) {
  test(`after ten wrong PINs shows the backend's wait, for the right PIN too: ${name}`, async () => {
    const { terminal, counting, hosts } = await start();
    await invoke(counting, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['items'], createdBy: null });
    // Giving Sara a free PIN was booked as a try, as any answer that tells a PIN is free; the
    // count starts from none here.
    runSql(counting, 'DELETE FROM pin_failures;');
    const { browser, page } = await openPage(terminal);
    try {
      await lockScreenShown(page);
      for (let i = 0; i < 10; i++) {
        await typePin(page, '1111');
        await page.waitForFunction(() => document.getElementById('pinError').textContent !== '');
        assert.equal(await page.textContent('#pinError'), 'Invalid PIN', `wrong PIN ${i + 1}`);
        assert.equal(await page.inputValue('#pinInput'), '');
      }
      for (const pin of ['1111', '2580']) {
        await typePin(page, pin);
        await page.waitForFunction(() => document.getElementById('pinError').textContent !== '');
        const shown = await page.textContent('#pinError');
        const seconds = Number(WAIT_TEXT.exec(shown)?.[1]);
        assert.ok(seconds >= 1 && seconds <= 30, `${pin}: ${shown}`);
        assert.equal(await page.inputValue('#pinInput'), '');
        assert.equal(await page.evaluate(() => app.isUnlocked), false);
      }
      // The waits refused the checks before looking at them: none counted as another wrong PIN.
      const answer = await invoke(terminal, 'pin_verify', { pin: '2580' });
      assert.equal(answer.locked, true);
      assert.match(answer.error, WAIT_TEXT);
      assert.ok(Number(WAIT_TEXT.exec(answer.error)[1]) <= 30, answer.error);
    } finally {
      await browser.close();
      for (const host of hosts) await host.stop();
    }
  });
}
