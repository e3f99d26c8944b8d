// Toasts on a controlled clock: how long each kind lives, how it shows its message and icon, and
// the order of the column.

import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';

import { useToolkitPage } from './support/toolkit_page.mjs';

let page;
useToolkitPage({ clock: new Date('2026-04-27T09:00:00Z') }, (opened) => { page = opened.page; });

beforeEach(() => page.evaluate(() => { document.getElementById('toastContainer').innerHTML = ''; }));

const toasts = () => page.evaluate(() => [...document.querySelectorAll('#toastContainer .toast')].map((toast) => ({
  classes: toast.className,
  icon: toast.querySelector('.toast-icon').textContent,
  message: toast.querySelector('.toast-message').textContent,
  markup: toast.querySelector('.toast-message').innerHTML,
})));

describe('Toast', () => {
  // [call, arguments, lifetime in ms until the slide-out starts]
  const lifetimes = [
    ['success', ['Saved'], 4000],
    ['error', ['Failed'], 5000],
    ['error', ['Failed', 8000], 8000],
    ['warning', ['Careful'], 4000],
    ['info', ['Note'], 4000],
    ['show', ['Plain'], 4000],
  ];
  for (const [call, args, lifetime] of lifetimes) {
    test(`keeps ${call}(${args.map((arg) => JSON.stringify(arg)).join(', ')}) for ${lifetime} ms, then slides it out for 300 ms`, async () => {
      await page.evaluate(([call, args]) => Toast[call](...args), [call, args]);
      await page.clock.runFor(lifetime - 1);
      assert.match((await toasts())[0].classes, /\bshow\b/);
      await page.clock.runFor(1);
      const leaving = await toasts();
      assert.equal(leaving.length, 1);
      assert.doesNotMatch(leaving[0].classes, /\bshow\b/);
      await page.clock.runFor(300);
      assert.deepEqual(await toasts(), []);
    });
  }

  test('shows the icon and class of each type, and the info icon for an unknown type', async () => {
    await page.evaluate(() => {
      Toast.success('a');
      Toast.error('b');
      Toast.warning('c');
      Toast.info('d');
      Toast.show('e', 'custom');
    });
    const shown = (await toasts()).map(({ classes, icon }) => [classes.replace(/\s*\bshow\b/, ''), icon]);
    assert.deepEqual(shown, [
      ['toast success', '✅'], ['toast error', '❌'], ['toast warning', '⚠️'], ['toast info', 'ℹ️'], ['toast custom', 'ℹ️'],
    ]);
  });

  test('shows a message holding markup as literal text', async () => {
    await page.evaluate(() => Toast.info('<img src=x onerror="window.__hit = 1"><b>bold</b>'));
    const [toast] = await toasts();
    assert.equal(toast.message, '<img src=x onerror="window.__hit = 1"><b>bold</b>');
    assert.equal(await page.evaluate(() => document.querySelector('.toast-message *')), null);
    assert.equal(await page.evaluate(() => window.__hit), undefined);
  });

  test('shows a number in its text form and an absent message as empty', async () => {
    await page.evaluate(() => { Toast.info(42); Toast.info(); });
    assert.deepEqual((await toasts()).map((toast) => toast.message), ['42', '']);
  });

  test('stacks toasts in call order and lets each go on its own time', async () => {
    await page.evaluate(() => Toast.success('first'));
    await page.clock.runFor(400);
    await page.evaluate(() => Toast.error('second'));
    await page.clock.runFor(400);
    await page.evaluate(() => Toast.info('third'));
    assert.deepEqual((await toasts()).map((toast) => toast.message), ['first', 'second', 'third']);
    await page.clock.runFor(3200 + 300);
    assert.deepEqual((await toasts()).map((toast) => toast.message), ['second', 'third']);
    await page.clock.runFor(800);
    assert.deepEqual((await toasts()).map((toast) => toast.message), ['second']);
    await page.clock.runFor(600);
    assert.deepEqual(await toasts(), []);
  });
});
