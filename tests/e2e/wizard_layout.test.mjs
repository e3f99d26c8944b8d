// The first-run wizard at the window's minimum size, 1200 x 700, and at 1366 x 768: every step's
// forward button lies whole inside the window, unscrolled, and takes a click (the last one makes
// the administrator), and on the categories step the chips stay where
// they are as they are picked and unpicked, so each click lands on the chip aimed at; the pairing
// key field of a joining terminal shows every character of a key.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { animationsDone } from './support/settled.mjs';

const viewport = { width: 1200, height: 700 };

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function withWizard(body, { on = host, size = viewport } = {}) {
  const { browser, page } = await openPage(on, { viewport: size });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await page.waitForSelector('#onboardingOverlay.active');
    await body(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

// The forward button's box, and whether it is the element found at its middle.
function forwardButton(selector) {
  const button = document.querySelector(selector);
  const rect = button.getBoundingClientRect();
  const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
  return {
    text: button.textContent.trim(),
    inside: rect.top >= 0 && rect.left >= 0 && rect.bottom <= innerHeight && rect.right <= innerWidth,
    uncovered: Boolean(hit && (hit === button || button.contains(hit))),
  };
}

const NEXT = '#onboardingOverlay [data-ob-nav="next"]';

async function stepTo(page, ready) {
  await page.click(NEXT);
  await page.waitForSelector(ready);
  await animationsDone(page);
}

for (const size of [viewport, { width: 1366, height: 768 }]) {
  test(`at ${size.width} x ${size.height} every step's forward button lies whole inside the window and takes a click`, async () => {
    // A host of its own: the last click finishes the set-up, after which no wizard shows.
    const fresh = await startHost();
    try {
      await withWizard(async (page) => {
        const found = [];
        const look = async (selector) => {
          const button = await page.evaluate(forwardButton, selector);
          if (!button.inside || !button.uncovered) found.push(button);
          return button;
        };
        await animationsDone(page);
        await look('#obStandaloneBtn');
        await page.click('#obStandaloneBtn');
        await page.waitForSelector('#obBusinessName');
        await animationsDone(page);
        await page.click('#obBusinessName');
        await page.keyboard.type('Corner Shop', { delay: 10 });
        await look(NEXT);
        await stepTo(page, '.language-option');
        await look(NEXT);
        await stepTo(page, '.category-btn');
        for (const chip of [0, 2, 5, 7, 9]) await page.click(`.category-btn >> nth=${chip}`);
        await look(NEXT);
        await stepTo(page, '#obPin');
        assert.equal((await look('#obCreatePinBtn')).text, 'Complete Setup');
        for (const [field, text] of [['#obAdminName', 'Owner'], ['#obPin', '2468'], ['#obPinConfirm', '2468']]) {
          await page.click(field);
          await page.keyboard.type(text, { delay: 10 });
        }
        // Still in view with the last field filled, and pressed where it stands, unscrolled.
        await look('#obCreatePinBtn');
        assert.deepEqual(found, []);
        const box = await page.evaluate(() => {
          const rect = document.querySelector('#obCreatePinBtn').getBoundingClientRect();
          return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
        });
        await page.mouse.click(box.x, box.y);
        await page.waitForFunction(() => window.onboardingWizard.completion.adminCreated === true);
        assert.equal(await invoke(fresh, 'pin_is_enabled'), true);
      }, { on: fresh, size });
    } finally {
      await fresh.stop();
    }
  });
}

test('the category chips stay where they are as they are picked and unpicked', async () => {
  await withWizard(async (page) => {
    await page.click('#obStandaloneBtn');
    await page.waitForSelector('#obBusinessName');
    await page.click('#obBusinessName');
    await page.keyboard.type('Corner Shop', { delay: 10 });
    await stepTo(page, '.language-option');
    await stepTo(page, '.category-btn');
    const boxes = () => page.$$eval('.category-btn', (chips) => chips.map((chip) => {
      const rect = chip.getBoundingClientRect();
      return { name: chip.dataset.category, left: rect.left, top: rect.top, width: rect.width, height: rect.height };
    }));
    const before = await boxes();
    const moved = [];
    // Each click goes where the chip stood before any was picked, as a hand that does not look again.
    for (const index of [1, 3, 4, 1, 6]) {
      const aim = before[index];
      await page.mouse.click(aim.left + aim.width / 2, aim.top + aim.height / 2);
      await animationsDone(page);
      const now = await boxes();
      const shifted = now.filter((box, at) => ['left', 'top', 'width', 'height'].some((side) => Math.abs(box[side] - before[at][side]) > 0.5));
      moved.push(...shifted.map((box) => `after a click on ${decodeURIComponent(aim.name)}: ${decodeURIComponent(box.name)}`));
    }
    assert.deepEqual(moved, []);
    const picked = await page.$$eval('.category-btn.selected', (chips) => chips.map((chip) => decodeURIComponent(chip.dataset.category)));
    assert.deepEqual(picked, [3, 4, 6].map((index) => decodeURIComponent(before[index].name)));
  });
});

test('the pairing key field shows all 64 characters of a typed key', async () => {
  const server = await startHost({ lanAddress: '127.0.0.1' });
  try {
    await invoke(server, 'server_start');
    const url = `http://127.0.0.1:${(await invoke(server, 'server_status')).port}`;
    const key = await invoke(server, 'server_get_pairing_key');
    await withWizard(async (page) => {
      await page.click('.setup-type-card[data-mode="client"]');
      await page.click('#obManualBtn');
      await page.click('#obServerUrl');
      await page.keyboard.type(url, { delay: 2 });
      await page.click('#obTestBtn');
      await page.click('#obPairingKey');
      await page.keyboard.type(key, { delay: 2 });
      const field = await page.$eval('#obPairingKey', (box) => ({
        value: box.value,
        fits: box.scrollWidth <= box.clientWidth && box.scrollHeight <= box.clientHeight,
      }));
      assert.deepEqual(field, { value: key, fits: true });
    });
  } finally {
    await server.stop();
  }
});
