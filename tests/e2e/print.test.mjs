// The print page: takes the waiting print job's styles and body, then opens the print dialog.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openPage, startHost } from './support/host.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { recordInvoke, recordedCalls } from './support/recorded_invoke.mjs';

let host;
before(async () => { host = await startHost(); });
after(async () => { await host?.stop(); });

const PRINT_DELAY_MS = 400;

// Opens print.html on a still page clock with get_print_html answering `answer`; window.print
// only notes that it ran.
async function printPage(answer) {
  const opened = await openPage(host, { path: '/styles/main.css' });
  await recordInvoke(opened.page, { get_print_html: answer });
  await opened.page.addInitScript(() => {
    window.print = () => { window.__printed = true; };
  });
  await stopClockAt(opened.page, new Date('2026-04-27T09:00:00Z'));
  await opened.page.goto(`${host.url}/print.html`);
  return opened;
}

// The status text goes in the same task that puts the job's content in place.
const contentPlaced = (page) => page.waitForFunction(() => document.getElementById('status') === null);
const printed = (page) => page.evaluate(() => window.__printed === true);

async function printJob(page) {
  await contentPlaced(page);
  await page.clock.runFor(PRINT_DELAY_MS);
  assert.equal(await printed(page), true);
}

const job = `<!DOCTYPE html><html><head><title>Receipt</title>
<style>.line { color: rgb(1, 2, 3); }</style><link rel="stylesheet" href="/x.css"></head>
<body class="receipt narrow" style="padding: 7px;" data-x="1">
<style>.total { font-weight: 700; }</style>
<p class="line">Bread</p><p class="total">9.00</p>
<script>window.jobScriptRan = true;</script>
<img src="data:," onerror="window.handlerRan = true">
<button id="press" onclick="window.handlerRan = true">x</button>
</body></html>`;

test('takes every style element of the job into its head, in document order', async () => {
  const { browser, page } = await printPage({ resolve: job });
  try {
    await printJob(page);
    const styles = await page.evaluate(() => [...document.head.querySelectorAll('style')].map((style) => style.textContent.trim()));
    assert.deepEqual(styles.slice(1), ['.line { color: rgb(1, 2, 3); }', '.total { font-weight: 700; }']);
    assert.equal(await page.locator('.line').evaluate((line) => getComputedStyle(line).color), 'rgb(1, 2, 3)');
    assert.equal(await page.locator('.total').evaluate((total) => getComputedStyle(total).fontWeight), '700');
    assert.equal(await page.evaluate(() => document.title), 'Print Preview');
  } finally {
    await browser.close();
  }
});

test('takes the body style and classes, not its other attributes, and the status text goes', async () => {
  const { browser, page } = await printPage({ resolve: job });
  try {
    await printJob(page);
    const body = await page.evaluate(() => ({
      className: document.body.className,
      padding: getComputedStyle(document.body).padding,
      dataX: document.body.getAttribute('data-x'),
      status: document.getElementById('status'),
    }));
    assert.deepEqual(body, { className: 'receipt narrow', padding: '7px', dataX: null, status: null });
  } finally {
    await browser.close();
  }
});

test('runs neither the job\'s scripts nor its handler attributes', async () => {
  const { browser, page } = await printPage({ resolve: job });
  try {
    await printJob(page);
    await page.click('#press');
    assert.deepEqual(await page.evaluate(() => [window.jobScriptRan, window.handlerRan]), [undefined, undefined]);
    assert.equal(await page.locator('body > script').count(), 1);
  } finally {
    await browser.close();
  }
});

test('opens the print dialog 400 ms after the content is in place', async () => {
  const { browser, page } = await printPage({ resolve: job });
  try {
    await contentPlaced(page);
    await page.clock.runFor(PRINT_DELAY_MS - 1);
    assert.equal(await printed(page), false);
    await page.clock.runFor(1);
    assert.equal(await printed(page), true);
  } finally {
    await browser.close();
  }
});

const idle = [
  { title: 'keeps the waiting text when no job is pending', answer: { resolve: null }, status: 'Loading print preview…' },
  { title: 'keeps the waiting text for an empty job', answer: { resolve: '' }, status: 'Loading print preview…' },
  { title: 'shows the command\'s failure', answer: { reject: 'Store locked' }, status: 'Print error: Store locked' },
];
for (const { title, answer, status } of idle) {
  test(title, async () => {
    const { browser, page } = await printPage(answer);
    try {
      await page.waitForLoadState('load');
      assert.deepEqual((await recordedCalls(page)).map((call) => call.name), ['get_print_html']);
      await page.clock.runFor(10 * PRINT_DELAY_MS);
      assert.equal(await page.locator('#status').textContent(), status);
      assert.equal(await printed(page), false);
    } finally {
      await browser.close();
    }
  });
}
