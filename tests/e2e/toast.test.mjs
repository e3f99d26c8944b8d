// Toasts on a controlled clock: how long each kind lives, how it shows its message and icon, the
// order of the column, one toast for a repeated notice, clicks that pass through, a success's
// action button, and a column that never stands over a dialog.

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

// Whether a click at the centre of each named part (name -> selector) of the first toast reaches
// that part rather than what lies beneath the column.
const clickable = (parts) => page.evaluate((named) => {
  const toast = document.querySelector('#toastContainer .toast');
  return Object.fromEntries(Object.entries(named).map(([name, selector]) => {
    const element = toast.querySelector(selector);
    const box = element.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return [name, hit === element || element.contains(hit)];
  }));
}, parts);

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

  test('shows a notice repeated while it is shown as one toast with its count, kept for the last call\'s full time', async () => {
    for (let call = 0; call < 4; call += 1) {
      await page.evaluate(() => Toast.success('+1 Tea'));
      await page.clock.runFor(1000);
    }
    const shown = () => page.evaluate(() => [...document.querySelectorAll('#toastContainer .toast.show')].map((toast) => [
      toast.querySelector('.toast-message').textContent, toast.querySelector('.toast-count').hidden ? '' : toast.querySelector('.toast-count').textContent,
    ]));
    assert.deepEqual(await shown(), [['+1 Tea', '×4']]);
    await page.clock.runFor(2999);
    assert.deepEqual(await shown(), [['+1 Tea', '×4']]);
    await page.clock.runFor(1 + 300);
    assert.deepEqual(await toasts(), []);
    await page.evaluate(() => Toast.success('+1 Tea'));
    assert.deepEqual(await shown(), [['+1 Tea', '']]);
  });

  test('keeps a toast of its own for another text or another kind, and moves a repeated one to the newest place', async () => {
    await page.evaluate(() => {
      Toast.success('+1 Tea');
      Toast.warning('+1 Tea');
      Toast.success('+1 Coffee');
      Toast.success('+1 Tea');
    });
    assert.deepEqual((await toasts()).map(({ classes, message }) => [classes.split(' ')[1], message]),
      [['warning', '+1 Tea'], ['success', '+1 Coffee'], ['success', '+1 Tea']]);
  });

  test('lets a click on a toast reach what lies beneath, and its close button slides it out at once', async () => {
    await page.evaluate(() => Toast.info('A notice long enough to cover something'));
    assert.deepEqual(await clickable({ message: '.toast-message', icon: '.toast-icon', close: '.toast-close' }),
      { message: false, icon: false, close: true });
    await page.click('#toastContainer .toast-close');
    assert.doesNotMatch((await toasts())[0].classes, /\bshow\b/);
    await page.clock.runFor(300);
    assert.deepEqual(await toasts(), []);
  });

  test('runs a success\'s action once, only from its own button, and keeps each such toast apart for 8000 ms', async () => {
    await page.evaluate(() => {
      window.__ran = [];
      for (const file of ['a.xlsx', 'b.xlsx']) Toast.success('Report has been saved.', { label: 'Open <it>', run: () => window.__ran.push(file) });
    });
    const actions = () => page.$$eval('#toastContainer .toast.show', (nodes) => nodes.map((toast) => toast.querySelector('.toast-action')?.textContent));
    assert.deepEqual(await actions(), ['Open <it>', 'Open <it>']);
    assert.deepEqual(await clickable({ message: '.toast-message', action: '.toast-action' }), { message: false, action: true });
    await page.click('#toastContainer .toast:last-child .toast-close');
    await page.click('#toastContainer .toast:first-child .toast-action');
    await page.click('#toastContainer .toast:first-child .toast-action', { force: true });
    assert.deepEqual(await page.evaluate(() => window.__ran), ['a.xlsx']);
    await page.clock.runFor(300);
    assert.deepEqual(await toasts(), []);
    await page.evaluate(() => Toast.success('Saved again', { label: 'Open', run: () => window.__ran.push('c.xlsx') }));
    await page.clock.runFor(7999);
    assert.deepEqual(await actions(), ['Open']);
    await page.clock.runFor(1 + 300);
    assert.deepEqual([await toasts(), await page.evaluate(() => window.__ran)], [[], ['a.xlsx']]);
  });
});

describe('Toast beside a dialog', () => {
  // The boxes of the open dialog and of the toasts on screen, and the narrowest toast text.
  const layout = () => page.evaluate(() => {
    const box = (element) => { const { left, right, top, bottom } = element.getBoundingClientRect(); return { left, right, top, bottom }; };
    const toasts = [...document.querySelectorAll('#toastContainer .toast')];
    return {
      dialog: box(document.getElementById('modal')),
      toasts: toasts.map(box),
      textWidth: Math.min(...toasts.map((toast) => toast.querySelector('.toast-message').getBoundingClientRect().width)),
    };
  });
  const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const settled = () => page.waitForFunction(() => ['#modal', '#toastContainer .toast']
    .every((selector) => [...document.querySelectorAll(selector)].every((element) => element.getAnimations().length === 0)));

  // [dialog, its options for Modal.open, its content around a body that fills the window's height]:
  // the dialog widths of the toolkit at the window's smallest size.
  const tall = '<div style="height: 900px"></div>' +
    '<div class="modal-footer"><button type="button">Cancel</button><button type="button">Save</button></div>';
  const dialogs = [
    ['a dialog', {}, tall],
    ['a large dialog', { large: true }, tall],
    ['the product form', { large: true }, `<form class="items-form">${tall}</form>`],
  ];
  for (const [dir, language] of [['ltr', 'en'], ['rtl', 'ar']]) {
    for (const [name, options, content] of dialogs) {
      test(`never covers ${name} reaching the window's foot, shown before or after it opens (${dir})`, async () => {
        await page.setViewportSize({ width: 1200, height: 700 });
        await page.evaluate((code) => i18n.applyLanguage(code), language);
        try {
          await page.evaluate(() => Toast.warning('Shown before the dialog opened'));
          await page.evaluate(([content, options]) => Modal.open('Dialog', content, options), [content, options]);
          await page.evaluate(() => Toast.error('Shown while the dialog is open'));
          await page.clock.runFor(100);
          await settled();
          const { dialog, toasts, textWidth } = await layout();
          assert.equal(toasts.length, 2);
          assert.ok(dialog.bottom > 600, `the dialog reaches the foot: ${JSON.stringify(dialog)}`);
          for (const toast of toasts) assert.ok(!overlaps(toast, dialog), `${JSON.stringify(toast)} covers ${JSON.stringify(dialog)}`);
          assert.ok(textWidth >= 120, `the text keeps ${textWidth}px`);
        } finally {
          await page.evaluate(() => { Modal.close(); i18n.applyLanguage('en'); });
        }
      });
    }
  }
});

