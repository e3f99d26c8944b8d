// The command palette on the real backend for a PIN user with some of the permissions: it
// offers only the pages, and the actions on pages, that this user may open.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';

let host;
before(async () => {
  host = await startHost();
  await invoke(host, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['sales', 'customers'], createdBy: null });
});
after(async () => { await host.stop(); });

test('a clerk allowed the till and the customers is offered only those and the sidebar switch', async () => {
  const { browser, page } = await openPage(host);
  try {
    await lockScreenShown(page);
    await page.focus('#pinInput');
    await page.keyboard.type('2580', { delay: 20 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => app.isUnlocked === true && app.currentPage === 'sales');
    await page.keyboard.press('Control+k');
    await page.waitForFunction(() => document.getElementById('commandPaletteOverlay').classList.contains('active'));
    const titles = await page.$$eval('.command-palette-item-title', (items) => items.map((item) => item.textContent));
    assert.deepEqual(titles, ['Customers', 'New Sale', 'Add New Customer', 'Toggle Sidebar']);
  } finally {
    await browser.close();
  }
});
