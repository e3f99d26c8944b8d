// The PIN re-check before sensitive actions, with the bridge's two PIN commands scripted.

import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';

import { stubApi, useToolkitPage } from './support/toolkit_page.mjs';

let page;
useToolkitPage({ clock: new Date('2026-04-27T09:00:00Z') }, (opened) => { page = opened.page; });

beforeEach(() => page.evaluate(() => {
  Modal.close();
  document.getElementById('toastContainer').innerHTML = '';
  window.__actions = 0;
  window.app = { getCurrentUser: () => ({ id: 4, name: 'Cashier' }) };
}));

const actions = () => page.evaluate(() => window.__actions);
const dialog = () => page.evaluate(() => ({
  open: document.getElementById('modalOverlay').classList.contains('active'),
  title: document.getElementById('modalTitle').textContent,
  error: document.getElementById('verifyPinError')?.textContent ?? null,
  pin: document.getElementById('verifyPinInput')?.value ?? null,
  filled: document.querySelectorAll('#verifyPinDots .pin-dot.filled').length,
}));
const verifyCalls = () => page.evaluate(() => window.__stubCalls['pin.verify']);
const toastMessages = () => page.evaluate(() => [...document.querySelectorAll('.toast-message')].map((m) => m.textContent));

function startVerify(title) {
  return page.evaluate((title) => PinVerify.verify(title, () => { window.__actions += 1; }), title);
}

// Types at the end of the PIN field, key by key, as a user does.
async function typePin(pin) {
  const field = page.locator('#verifyPinInput');
  await field.press('End');
  await field.pressSequentially(pin);
}

// Presses Enter in the PIN field and waits until the check has answered.
async function submitPin() {
  await page.locator('#verifyPinInput').press('Enter');
  await page.waitForFunction(() => !document.getElementById('verifyPinBtn')?.disabled);
}

describe('PinVerify', () => {
  test('runs the action at once and shows nothing while no PIN lock is on', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: false });
    await startVerify();
    assert.equal(await actions(), 1);
    assert.equal((await dialog()).open, false);
  });

  test('asks for the PIN under the default title and runs the action after a correct PIN', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await stubApi(page, 'pin.verify', { resolve: { success: true, user: { id: 4 } } });
    await startVerify();
    assert.equal((await dialog()).title, '🔐 PIN Verification');
    await typePin('1234');
    assert.equal((await dialog()).filled, 4);
    await submitPin();
    assert.deepEqual(await verifyCalls(), [['1234', 4]]);
    assert.equal((await dialog()).open, false);
    assert.equal(await actions(), 1);
  });

  test('refuses a PIN of three characters without asking the backend', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await stubApi(page, 'pin.verify', { resolve: { success: true } });
    await startVerify('Check');
    await typePin('123');
    await page.click('#verifyPinBtn');
    await page.waitForFunction(() => document.getElementById('verifyPinError').textContent !== '');
    assert.equal((await dialog()).error, 'PIN must be at least 4 digits');
    assert.deepEqual(await verifyCalls(), []);
    await typePin('4567');
    assert.equal((await dialog()).pin, '123456');
    assert.equal((await dialog()).error, '');
  });

  test('empties the field and dots after a refusal and shows the backend\'s text', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await stubApi(page, 'pin.verify', { resolve: { success: false, error: 'Invalid PIN' } });
    await startVerify();
    await typePin('9999');
    await submitPin();
    const shown = await dialog();
    assert.deepEqual([shown.error, shown.pin, shown.filled], ['Invalid PIN', '', 0]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'verifyPinInput');
    assert.equal(await actions(), 0);
  });

  test('keeps the typed PIN and says so when the check itself fails', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await stubApi(page, 'pin.verify', { reject: 'offline' });
    await startVerify();
    await typePin('1234');
    await submitPin();
    const shown = await dialog();
    assert.deepEqual([shown.error, shown.pin], ['Error verifying PIN', '1234']);
    assert.equal(await page.evaluate(() => document.getElementById('verifyPinBtn').disabled), false);
    assert.equal(await actions(), 0);
  });

  test('sends no user id when nobody is signed in', async () => {
    await page.evaluate(() => { window.app = { getCurrentUser: () => null }; });
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await stubApi(page, 'pin.verify', { resolve: { success: false } });
    await startVerify();
    await typePin('1234');
    await submitPin();
    assert.deepEqual(await verifyCalls(), [['1234', null]]);
    assert.equal((await dialog()).error, 'Invalid PIN');
  });

  test('never runs the action when the dialog is cancelled', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await startVerify();
    await page.click('#modalBody .btn-secondary');
    assert.equal((await dialog()).open, false);
    assert.equal(await actions(), 0);
  });

  test('tells the user why nothing happens when the lock state cannot be read', async () => {
    await stubApi(page, 'pin.isEnabled', { reject: 'Cannot reach the server' });
    await startVerify();
    await page.evaluate(() => PinVerify.confirmDelete('Delete', 'Sure?', () => { window.__actions += 1; }));
    assert.equal((await dialog()).open, false);
    assert.equal(await actions(), 0);
    // Both attempts tell it, in one toast that counts them.
    assert.deepEqual(await toastMessages(), ['Cannot reach the server']);
    assert.equal(await page.locator('#toastContainer .toast', { hasText: 'Cannot reach the server' }).locator('.toast-count').textContent(), '×2');
  });

  test('asks for the PIN first and then for the confirmation before a deletion', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: true });
    await stubApi(page, 'pin.verify', { resolve: { success: true } });
    await page.evaluate(() => PinVerify.confirmDelete('Delete Customer', 'Delete "<Tom>"?', () => { window.__actions += 1; }));
    assert.equal((await dialog()).title, '🔐 Verify PIN to Delete');
    await typePin('1234');
    await submitPin();
    assert.deepEqual(await verifyCalls(), [['1234', 4]]);
    assert.equal(await page.evaluate(() => document.querySelector('#modalBody .mb-2').textContent), 'Delete "<Tom>"?');
    assert.equal(await actions(), 0);
    await page.click('#confirmBtn');
    assert.equal(await actions(), 1);
  });

  test('shows only the confirmation before a deletion while no PIN lock is on', async () => {
    await stubApi(page, 'pin.isEnabled', { resolve: false });
    await page.evaluate(() => PinVerify.confirmDelete('Delete Entry', 'Sure?', () => { window.__actions += 1; }));
    assert.equal((await dialog()).title, 'Delete Entry');
    await page.click('#modalBody .btn-secondary');
    assert.equal(await actions(), 0);
  });
});
