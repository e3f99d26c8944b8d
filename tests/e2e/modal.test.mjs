// The shared dialog and its confirmation, on a controlled clock: width, focus, the closing
// gestures and every path through a confirmation.

import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';

import { expectSettled } from './support/settled.mjs';
import { openToolkit, useToolkitPage } from './support/toolkit_page.mjs';

let host;
let page;
useToolkitPage({ clock: new Date('2026-04-27T09:00:00Z') }, (opened) => ({ host, page } = opened));

beforeEach(() => page.evaluate(() => {
  Modal.close();
  window.__confirmed = [];
  document.activeElement?.blur();
}));

const isOpen = () => page.evaluate(() => document.getElementById('modalOverlay').classList.contains('active'));
const confirmations = () => page.evaluate(() => window.__confirmed);

async function openConfirmation(message = 'Delete it?', options) {
  await page.evaluate(([message, options]) => Modal.confirm('Delete', message, () => {
    window.__confirmed.push(document.getElementById('modalOverlay').classList.contains('active'));
  }, options), [message, options]);
}

describe('Modal', () => {
  test('shows its title as plain text and a text content as markup', async () => {
    await page.evaluate(() => Modal.open('<b>Title</b>', '<p class="probe">Body</p>'));
    const shown = await page.evaluate(() => ({
      title: document.getElementById('modalTitle').textContent,
      titleChildren: document.getElementById('modalTitle').children.length,
      body: document.querySelector('#modalBody .probe').textContent,
    }));
    assert.deepEqual(shown, { title: '<b>Title</b>', titleChildren: 0, body: 'Body' });
    assert.equal(await isOpen(), true);
  });

  test('appends a node content in place of the previous body', async () => {
    const body = await page.evaluate(() => {
      Modal.open('One', '<p>old</p>');
      const node = document.createElement('section');
      node.textContent = 'node';
      Modal.open('Two', node);
      return document.getElementById('modalBody').innerHTML;
    });
    assert.equal(body, '<section>node</section>');
  });

  test('sets the width afresh at each opening', async () => {
    const widths = await page.evaluate(() => {
      const large = () => document.getElementById('modal').classList.contains('modal-lg');
      Modal.open('Wide', '<p></p>', { large: true });
      const first = large();
      Modal.open('Normal', '<p></p>');
      return [first, large()];
    });
    assert.deepEqual(widths, [true, false]);
  });

  test('focuses the first field 100 ms after opening', async () => {
    await page.evaluate(() => Modal.open('Form', '<p>text</p><select id="first"></select><input id="second">'));
    await page.clock.runFor(99);
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'first');
    await page.clock.runFor(1);
    await page.waitForFunction(() => document.activeElement.id === 'first');
  });

  test('leaves the focus in a field the user entered before the 100 ms were up', async () => {
    await page.evaluate(() => Modal.open('Form', '<input id="first"><input id="second">'));
    await page.click('#second');
    await page.keyboard.type('0300');
    await page.clock.runFor(100);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'second');
    assert.deepEqual(await page.evaluate(() => [first.value, second.value]), ['', '0300']);
  });

  test('focuses the first field the user can see, passing over hidden ones', async () => {
    await page.evaluate(() => Modal.open('Form', '<input type="file" id="picture" hidden><input type="hidden" name="path">' +
      '<div hidden><input id="folded"></div><input id="disabled" disabled><input id="name">'));
    await page.clock.runFor(100);
    await page.waitForFunction(() => document.activeElement.id === 'name');
  });

  // [what, focused first, keys, focused after]
  const tabCases = [
    ['Tab on the last control goes round to the close button', 'last', 'Tab', 'modalClose'],
    ['Shift+Tab on the close button goes round to the last control', 'modalClose', 'Shift+Tab', 'last'],
    ['Tab from behind the overlay comes into the dialog', 'outside', 'Tab', 'modalClose'],
    ['Tab between the dialog\'s controls moves on as usual', 'first', 'Tab', 'last'],
  ];
  for (const [what, from, keys, to] of tabCases) {
    test(what, async () => {
      await page.evaluate((from) => {
        document.getElementById('outside')?.remove();
        const outside = document.createElement('button');
        outside.id = 'outside';
        document.body.appendChild(outside);
        Modal.open('Form', '<input type="file" hidden><input id="first"><button id="last">Save</button><button hidden>x</button>');
        document.getElementById(from).focus();
      }, from);
      await page.keyboard.press(keys);
      await expectSettled(page, () => document.activeElement.id, null, to);
    });
  }

  test('leaves the focus alone when the dialog has no field', async () => {
    await page.evaluate(() => {
      const outside = document.createElement('button');
      outside.id = 'outside';
      document.body.appendChild(outside);
      outside.focus();
      Modal.open('Notice', '<p>No fields</p>');
    });
    await page.clock.runFor(200);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'outside');
  });

  test('stays open on a click of the dimmed area', async () => {
    await page.evaluate(() => Modal.open('Stay', '<p>x</p>'));
    await page.locator('#modalOverlay').click({ position: { x: 5, y: 5 } });
    assert.equal(await isOpen(), true);
  });

  test('closes by Escape even while a field of the dialog has the focus', async () => {
    await page.evaluate(() => Modal.open('Form', '<input id="field">'));
    await page.clock.runFor(100);
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
  });

  test('ignores Escape while no dialog is open', async () => {
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
  });

  test('closes by its close button and keeps the body until the next opening', async () => {
    await page.evaluate(() => Modal.open('Kept', '<p id="kept">x</p>'));
    await page.click('#modalClose');
    assert.equal(await isOpen(), false);
    assert.equal(await page.evaluate(() => Boolean(document.getElementById('kept'))), true);
  });

  test('builds a confirmation with the cancel and the danger confirm button', async () => {
    await openConfirmation();
    const buttons = await page.evaluate(() => [...document.querySelectorAll('#modalBody .modal-footer button')]
      .map((button) => [button.className, button.id, button.textContent]));
    assert.deepEqual(buttons, [['btn btn-secondary', '', 'Cancel'], ['btn btn-danger', 'confirmBtn', 'Confirm']]);
  });

  test('shows angle brackets of a confirmation message literally unless it is markup', async () => {
    await openConfirmation('Delete <b>Cake</b>?');
    assert.equal(await page.evaluate(() => document.querySelector('#modalBody .mb-2').textContent), 'Delete <b>Cake</b>?');
    await openConfirmation('Delete <b>Cake</b>?', { isHtml: true });
    assert.equal(await page.evaluate(() => document.querySelector('#modalBody .mb-2 b').textContent), 'Cake');
  });

  // [way of cancelling, action in the page]
  const cancellations = [
    ['its cancel button', () => page.click('#modalBody .btn-secondary')],
    ['the close button', () => page.click('#modalClose')],
    ['Escape', () => page.keyboard.press('Escape')],
  ];
  for (const [way, cancel] of cancellations) {
    test(`never confirms when cancelled by ${way}`, async () => {
      await openConfirmation();
      await cancel();
      assert.equal(await isOpen(), false);
      await page.clock.runFor(1000);
      assert.deepEqual(await confirmations(), []);
    });
  }

  test('confirms once, after the dialog has closed', async () => {
    await openConfirmation();
    await page.click('#confirmBtn');
    assert.deepEqual(await confirmations(), [false]);
    assert.equal(await isOpen(), false);
  });

  test('replaces an open dialog with a confirmation, and cancelling it closes everything', async () => {
    await page.evaluate(() => Modal.open('Edit', '<input id="editField">'));
    await openConfirmation();
    assert.equal(await page.evaluate(() => document.getElementById('editField')), null);
    await page.click('#modalBody .btn-secondary');
    assert.equal(await isOpen(), false);
    assert.deepEqual(await confirmations(), []);
  });
});

describe('Modal without the translation service', () => {
  test('labels the confirmation buttons in English', async () => {
    const bare = await openToolkit(host, { stubs: ['i18n.js'] });
    try {
      const labels = await bare.page.evaluate(() => {
        Modal.confirm('Title', 'Message');
        return [typeof t, [...document.querySelectorAll('#modalBody button')].map((button) => button.textContent)];
      });
      assert.deepEqual(labels, ['undefined', ['Cancel', 'Confirm']]);
    } finally {
      await bare.browser.close();
    }
  });
});
