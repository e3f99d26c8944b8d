// Page-test support for the business pages: a host with the sample data, and the main
// page opened on one business page at 1400 x 900.
//
//   seededHost() -> Promise<host>      a test host whose database holds dev_seed_test_data
//   openBusinessPage(host, name, readySelector, options) -> Promise<{ browser, page, errors }>
//     Marks the first-run wizard done, opens index.html, waits for the shell to be unlocked with
//     its settings read, enters the page NAME through the shell and waits for READYSELECTOR. Every call goes to the real backend. errors collects
//     uncaught page errors. options: timezoneId and locale of the context; viewport ({ width,
//     height }, default 1400 x 900); and initScripts, [script, arg] pairs installed before the
//     page's scripts run.
//   withBusinessPage(host, name, readySelector, body, options) -> Promise
//     Runs body(page) on that page, checks that no page error occurred, closes the browser.
//   toastTexts(page) -> Promise<string[]>   the messages of the toasts on screen
//   lastToast(page) -> Promise<string>      the newest toast message since the page was opened,
//     once there is one (kept after its toast has gone, so a loaded machine cannot miss it)

import assert from 'node:assert/strict';

import { invoke, openPage, startHost } from './host.mjs';
import { recordToasts, recordedToasts } from './recorded_toasts.mjs';
import { timed } from './timings.mjs';

export async function seededHost() {
  const host = await startHost();
  await timed('database', invoke(host, 'dev_seed_test_data'));
  return host;
}

export async function openBusinessPage(host, name, readySelector,
  { timezoneId, locale, viewport = { width: 1400, height: 900 }, initScripts = [] } = {}) {
  await invoke(host, 'onboarding_complete');
  const errors = [];
  const { browser, page } = await openPage(host, {
    timezoneId, locale, viewport,
    prepare: async (opening, context) => {
      opening.on('pageerror', (error) => errors.push(error.message));
      if (process.env.PAGES_DEBUG) opening.on('console', (m) => console.log('console:', m.type(), m.text()));
      for (const [script, arg] of initScripts) await context.addInitScript(script, arg);
    },
  });
  // Unlocked comes before the settings are in; a page entered in between would draw without them
  // (a loaded machine showed the customers table without its credit column).
  await timed('start-up', (async () => {
    await page.waitForFunction(() => window.app && app.isUnlocked === true);
    await page.evaluate(() => app._firstSettingsLoad);
  })());
  await timed('page-open', (async () => {
    await page.evaluate((pageName) => app.navigateTo(pageName), name);
    await page.waitForSelector(readySelector);
  })());
  await recordToasts(page);
  return { browser, page, errors };
}

export function toastTexts(page) {
  return page.$$eval('#toastContainer .toast-message', (nodes) => nodes.map((node) => node.textContent));
}

export async function withBusinessPage(host, name, readySelector, body, options) {
  const { browser, page, errors } = await openBusinessPage(host, name, readySelector, options);
  try {
    await body(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

export async function lastToast(page) {
  await page.waitForFunction(() => window.__toasts.length > 0);
  const texts = await recordedToasts(page);
  return texts[texts.length - 1];
}
