// The till's sale in progress belongs to the PIN user who entered it: whoever unlocks next finds
// their own cart, never the one left half-entered before them, and each finds theirs again.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { unlock } from './support/lock_screen.mjs';
import { addProduct } from './support/sales_page.mjs';

let host;
let users;
let loaf;
let milk;
before(async () => {
  host = await startHost();
  await invoke(host, 'onboarding_complete');
  loaf = await addProduct(host, { name: 'Loaf', price: 10 });
  milk = await addProduct(host, { name: 'Milk', price: 5 });
  await invoke(host, 'pin_create_admin', { name: 'Owner', pin: '2468' });
  const sara = await invoke(host, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['sales'], createdBy: null });
  const [owner] = (await invoke(host, 'pins_get_all')).filter((user) => user.name === 'Owner');
  users = { owner: owner.id, sara: sara.id };
});
after(async () => { await host.stop(); });

// Unlocks with PIN and opens the till, once it has read its saved sale.
async function tillOf(page, pin) {
  await unlock(page, pin);
  await page.evaluate(() => app.navigateTo('sales'));
  await page.waitForFunction(() => Boolean(document.getElementById('cartItems')) && SalesPage.current && SalesPage.current.drafts.deviceId);
}

const cartOf = (page) => page.evaluate(() => SalesPage.current.sale.cart.map((line) => [line.name, line.qty]));

async function lock(page) {
  await page.click('#lockBtn');
  await page.waitForFunction(() => app.isUnlocked === false);
}

// The first press of a card asks how many to add (one, as offered); each further press adds one.
async function addCard(page, item, count) {
  const card = `.sale-item-card[data-item-id="${item.id}"]`;
  await page.click(card);
  await page.click('[data-sales-action="confirmQuickAdd"]');
  for (let press = 1; press < count; press += 1) await page.click(card);
  await page.waitForFunction(([id, qty]) => SalesPage.current.sale.cart.some((line) => line.id === id && line.qty === qty), [item.id, count]);
}

test('each PIN user finds their own cart after the other has unlocked, and nobody else\'s', async () => {
  const { browser, page } = await openPage(host);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await tillOf(page, '2468');
    await addCard(page, loaf, 2);
    await lock(page);

    await tillOf(page, '2580');
    assert.deepEqual(await cartOf(page), [], 'the clerk does not find the administrator\'s cart');
    await addCard(page, milk, 3);
    await lock(page);

    await tillOf(page, '2468');
    assert.deepEqual(await cartOf(page), [['Loaf', 2]]);
    await lock(page);
    await tillOf(page, '2580');
    assert.deepEqual(await cartOf(page), [['Milk', 3]]);

    // Each sale is stored under the till's device and its user, and under nothing else.
    const stored = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('pos_cart_'))
      .map((key) => [key.slice('pos_cart_'.length + localStorage.getItem('pos_device_id').length), JSON.parse(localStorage.getItem(key)).cart.map((line) => line.name)])
      .sort());
    assert.deepEqual(stored, [[`_user_${users.owner}`, ['Loaf']], [`_user_${users.sara}`, ['Milk']]].sort());
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
