// Page-test support for the products and stock pages: a host with the sample data, and the main
// page opened on one business page at 1400 x 900.
//
//   seededHost() -> Promise<host>      a test host whose database holds dev_seed_test_data
//   openBusinessPage(host, name, readySelector, options) -> Promise<{ browser, page, errors }>
//     Marks the first-run wizard done, opens index.html, enters the page NAME through the shell
//     and waits for READYSELECTOR. Shell commands that the backend does not offer yet get the
//     answers of an open, set-up, standalone terminal; every other call goes to the real
//     backend. errors collects uncaught page errors. options: standIns, answers for further
//     commands the backend lacks; timezoneId and locale of the context; viewport ({ width,
//     height }, default 1400 x 900); and initScripts, [script, arg] pairs installed after the
//     stand-ins (a script that wraps the invoke function sees them).
//   withBusinessPage(host, name, readySelector, body, options) -> Promise
//     Runs body(page) on that page, checks that no page error occurred, closes the browser.
//   toastTexts(page) -> Promise<string[]>   the messages of the toasts on screen
//   lastToast(page) -> Promise<string>      the newest toast message, once there is one
//   standInMissingCommands(standIns)        an init script: answers for commands the backend lacks

import assert from 'node:assert/strict';

import { invoke, openPage, startHost } from './host.mjs';

export async function seededHost() {
  const host = await startHost();
  await invoke(host, 'dev_seed_test_data');
  return host;
}

// Answers of an open, set-up, standalone terminal for the shell commands the backend lacks.
const shellStandIns = {
  pin_is_enabled: false,
  onboarding_is_completed: true,
  settings_get: { id: 1, currency: 'PKR', language: 'en', tax_enabled: 0, credit_enabled: 1 },
  gdrive_is_connected: false,
  taxes_get_all: [],
};

// Installed before the page's scripts run: wraps the invoke function when the host defines it.
// A command of STANDINS that the backend answers "Command ... not found" gets its stand-in
// answer instead; every call a stand-in answers is kept in window.__standInCalls as {name, args}.
export function standInMissingCommands(standIns) {
  window.__standInCalls = [];
  let wrapped;
  Object.defineProperty(window, '__tilloraInvoke', {
    configurable: true,
    get: () => wrapped,
    set: (real) => {
      wrapped = async (name, args) => {
        try {
          return await real(name, args);
        } catch (error) {
          const missing = String(error && error.message).startsWith('Command ') && /not found$/.test(String(error.message));
          if (missing && Object.prototype.hasOwnProperty.call(standIns, name)) {
            window.__standInCalls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
            return standIns[name];
          }
          throw error;
        }
      };
    },
  });
}

export async function openBusinessPage(host, name, readySelector,
  { standIns = {}, timezoneId, locale, viewport = { width: 1400, height: 900 }, initScripts = [] } = {}) {
  await invoke(host, 'onboarding_complete');
  // The first address is only a place to stand while the init script is installed.
  const { browser, context, page } = await openPage(host, { path: '/test-host/invoke.js', timezoneId, locale });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (process.env.PAGES_DEBUG) page.on('console', (m) => console.log('console:', m.type(), m.text()));
  await context.addInitScript(standInMissingCommands, { ...shellStandIns, ...standIns });
  for (const [script, arg] of initScripts) await context.addInitScript(script, arg);
  await page.setViewportSize(viewport);
  await page.goto(host.url + '/index.html');
  await page.waitForFunction(() => window.app && app.isUnlocked === true);
  await page.evaluate((pageName) => app.navigateTo(pageName), name);
  await page.waitForSelector(readySelector);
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
  await page.waitForSelector('#toastContainer .toast-message');
  const texts = await toastTexts(page);
  return texts[texts.length - 1];
}
