// The lock screen against the real backend of the test host: a PIN user made through the PIN
// commands locks the program, a wrong PIN is refused and the right one opens that user's pages.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';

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
    await page.waitForFunction(() => document.getElementById('lockScreen').style.display === 'flex');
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
