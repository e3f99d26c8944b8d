// The main page with the real toolkit scripts but without the page shell and the page scripts, so
// that a test drives Utils, Toast, Modal, i18n and the rest by hand without start-up getting in
// the way.
//
//   openToolkit(host, { timezoneId, locale, clock, tables, stubs, language }) -> { browser, page }
//     clock:    a time for playwright's controlled clock, standing still, when the scripts run;
//               once the page has loaded it is moved on one minute, and moves only through
//               page.clock
//     tables:   { CODE: table } set as window.translations_CODE (small fake translation tables);
//               the build's tables of the other languages are not loaded
//     stubs:    script paths under js/ to serve empty (e.g. 'i18n.js' to leave t undefined)
//     language: the code i18n.init starts with ('en' by default; null leaves the service unstarted)
//   useToolkitPage(options, use) registers the file's set-up: a fresh host and one toolkit page
//     before the first test, handed to use({ host, page }), both closed after the last test.

import { after, before } from 'node:test';

import { openPage, startHost } from './host.mjs';
import { stopClockAt } from './page_clock.mjs';
import { serveStandIns } from './stand_in_scripts.mjs';

export async function openToolkit(host, { timezoneId, locale, clock, tables = {}, stubs = [], language = 'en' } = {}) {
  const opened = await openPage(host, {
    timezoneId, locale,
    prepare: async (page) => {
      await serveStandIns(page, [
        ...stubs.map((path) => [`*/js/${path}`, '']),
        ['*/js/app.js', ''],
        ['*/js/pages/*.js', ''],
        // Only English and the fake tables given: a language without one stays without a table.
        ['*/js/locales/en.js', null],
        ['*/js/locales/*.js', ''],
      ]);
      // Set before the scripts run, where a translation script of the build would put its table.
      await page.addInitScript((given) => {
        for (const [code, table] of Object.entries(given)) window[`translations_${code}`] = table;
      }, tables);
      if (clock !== undefined) await stopClockAt(page, clock);
    },
  });
  const { page } = opened;
  if (clock !== undefined) await page.clock.runFor(60000);
  if (language !== null && !stubs.includes('i18n.js')) {
    await page.evaluate((code) => i18n.init(code), language);
  }
  return opened;
}

export function useToolkitPage(options, use) {
  let host;
  let browser;
  before(async () => {
    host = await startHost();
    const opened = await openToolkit(host, options);
    browser = opened.browser;
    use({ host, page: opened.page });
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });
}

// Replaces one bridge method for the rest of the page's life; calls are kept in
// window.__stubCalls[PATH] as argument lists.
export async function stubApi(page, path, answer) {
  await page.evaluate(([path, answer]) => {
    const [family, method] = path.split('.');
    window.__stubCalls = window.__stubCalls || {};
    window.__stubCalls[path] = [];
    window.api[family][method] = (...args) => {
      window.__stubCalls[path].push(args);
      return 'reject' in answer ? Promise.reject(new Error(answer.reject)) : Promise.resolve(answer.resolve);
    };
  }, [path, answer]);
}
