// Page-test support for the page shell: the main page on the test host, with scripted answers
// for the moments the host cannot be made to reach on demand, stand-in page classes and a
// controlled clock.
//
// Every command goes to the real test host unless the test scripts an answer for it. Scripted
// are: gdrive_is_connected, which the host has no command for, and what a test needs at a moment
// of its choosing (an answer held back, a LAN server that goes away or never answers, a PIN
// verified late, a read that fails). The host's shop is reset at each boot: onboarding done, the
// settings of SHOP_SETTINGS with the test's own changes. Answers and the log of calls live in
// sessionStorage, so they survive the reloads that the connection screens trigger.
//
//   bootShell(host, { answers, settings, pages, time, viewport, locale }) -> { browser, page }
//     answers: { COMMAND: ANSWER } merged over the gdrive_is_connected stand-in; an ANSWER is
//       { resolve: VALUE } | { reject: TEXT } | { sequence: [ANSWER, ...] } (one per call, the
//       last one repeats) | { byPin: { PIN: ANSWER }, otherwise: ANSWER } (for pin_verify) |
//       { hold: VALUE } (stays pending until release(page, COMMAND) resolves it with VALUE).
//     settings: changes over SHOP_SETTINGS, stored in the host before the page opens.
//     pages: the page names whose script defines a stand-in class (default: all ten); the
//       other page scripts are served empty. A stand-in draws "page:NAME" into pageContent and
//       logs its construction, render (with app.getCurrency() at that moment) and destroy.
//       The first-run wizard is a stand-in too: startOnboarding sets window.__onboardingStarted.
//     time: the fake clock's start (page.clock is installed before the page loads).
//   setAnswers(page, { COMMAND: ANSWER })   replaces answers from now on
//   callsOf(page, name?)  -> [{ name, args, at, load }]   every call, scripted or not; at:
//                            fake-clock ms; load: page life 1, 2, ...
//   pageLog(page)         -> [[event, page, detail]] of the stand-in pages, this page life only
//   loads(page)           -> number of page lives so far
//   release(page, name)   resolves the held calls of a command
//   advance(page, ms)     moves the fake clock in 1 s steps, letting each step's work (and the
//                         host's answers) settle

import { invoke, openPage } from './host.mjs';
import { stopClockAt } from './page_clock.mjs';
import { serveStandIns } from './stand_in_scripts.mjs';

export const PAGE_NAMES = ['dashboard', 'items', 'customers', 'credits', 'production', 'sales',
  'salesHistory', 'cash', 'reports', 'settings'];

const PAGE_SCRIPTS = {
  dashboard: 'DashboardPage', items: 'ItemsPage', customers: 'CustomersPage', credits: 'CreditsPage',
  production: 'ProductionPage', sales: 'SalesPage', salesHistory: 'SalesHistoryPage', cash: 'CashPage',
  reports: 'ReportsPage', settings: 'SettingsPage',
};

export const START_TIME = new Date('2025-03-07T09:00:00Z');

export const SHOP_SETTINGS = { business_name: 'Corner Bakery', bakery_name: '', currency: 'EUR',
  theme_color: '#3B82F6', credit_enabled: 1, language: 'en' };

// The test host has no Google Drive.
const driveAnswers = { gdrive_is_connected: { resolve: false } };

function stubPageScript(page, className) {
  const destroy = page === 'sales' ? ' destroy() { window.__pageLog.push(["destroy", this.name]); }' : '';
  return `window.__pageLog = window.__pageLog || [];
class ${className} {
  constructor() { this.name = ${JSON.stringify(page)}; window.__pageLog.push(["new", this.name]); }
  render() {
    window.__pageLog.push(["render", this.name, app.getCurrency()]);
    document.getElementById("pageContent").textContent = "page:" + this.name;
    return Promise.resolve();
  }${destroy}
}
window.${className} = ${className};
`;
}

function installScriptedInvoke(initialAnswers) {
  const KEY = '__shellBackend';
  if (!location.pathname.endsWith('/index.html')) return;
  const state = JSON.parse(sessionStorage.getItem(KEY) || 'null') || { answers: initialAnswers, calls: [], loads: 0 };
  state.loads += 1;
  const save = () => sessionStorage.setItem(KEY, JSON.stringify(state));
  save();
  window.__shellBackend = { state, save, key: KEY };
  const pick = (name, args) => {
    let answer = state.answers[name];
    if (answer && Array.isArray(answer.sequence)) {
      answer = answer.sequence.length > 1 ? answer.sequence.shift() : answer.sequence[0];
    }
    if (answer && answer.byPin) {
      answer = Object.prototype.hasOwnProperty.call(answer.byPin, args.pin) ? answer.byPin[args.pin] : answer.otherwise;
    }
    return answer;
  };
  // The host's own invoke script sets window.__tilloraInvoke after this one: it is kept for the
  // commands without a scripted answer.
  let hostInvoke = () => Promise.reject(new Error('the test host has not given its invoke'));
  const scripted = (name, args) => {
    const sent = JSON.parse(JSON.stringify(args ?? {}));
    state.calls.push({ name, args: sent, at: Date.now(), load: state.loads });
    const answer = pick(name, sent);
    save();
    if (answer === undefined) {
      // Counted, so that advance() moves the fake clock only once the host has answered.
      window.__hostCallsPending = (window.__hostCallsPending || 0) + 1;
      return hostInvoke(name, args).finally(() => { window.__hostCallsPending -= 1; });
    }
    if ('hold' in answer) {
      return new Promise((resolve) => {
        window.__held = window.__held || {};
        (window.__held[name] = window.__held[name] || []).push(() => resolve(answer.hold));
      });
    }
    if ('reject' in answer) return Promise.reject(answer.reject);
    return Promise.resolve(answer.resolve);
  };
  Object.defineProperty(window, '__tilloraInvoke', {
    get: () => scripted,
    set: (given) => { hostInvoke = given; },
  });
}

export async function bootShell(host, { answers = {}, settings = {}, pages = PAGE_NAMES, time = START_TIME,
  viewport = { width: 1400, height: 900 }, locale } = {}) {
  await invoke(host, 'onboarding_complete');
  const shop = { ...SHOP_SETTINGS, ...settings };
  await invoke(host, 'settings_update', { settings: shop });
  // The colour has a command of its own; the general update leaves it as it was.
  await invoke(host, 'settings_update_theme_color', { color: shop.theme_color });
  return openPage(host, {
    locale, timezoneId: 'UTC', viewport,
    prepare: async (page) => {
      const standIns = Object.entries(PAGE_SCRIPTS).map(([name, className]) =>
        [`*/js/pages/${name}.js`, pages.includes(name) ? stubPageScript(name, className) : '']);
      standIns.push(['*/js/pages/onboarding.js',
        'function startOnboarding() { window.__onboardingStarted = true; return Promise.resolve(); }']);
      // The wizard's other parts extend the class the stand-in leaves out.
      for (const part of ['onboardingSteps', 'onboardingFinish']) standIns.push([`*/js/pages/${part}.js`, '']);
      await serveStandIns(page, standIns);
      await page.addInitScript(installScriptedInvoke, { ...driveAnswers, ...answers });
      await stopClockAt(page, time);
    },
  });
}

export async function setAnswers(page, patch) {
  await page.evaluate((changes) => {
    const backend = window.__shellBackend;
    Object.assign(backend.state.answers, changes);
    backend.save();
  }, patch);
}

export async function callsOf(page, name) {
  const calls = await page.evaluate(() => JSON.parse(sessionStorage.getItem('__shellBackend')).calls);
  return name ? calls.filter((call) => call.name === name) : calls;
}

export function pageLog(page) {
  return page.evaluate(() => window.__pageLog || []);
}

export function loads(page) {
  return page.evaluate(() => JSON.parse(sessionStorage.getItem('__shellBackend')).loads);
}

export async function release(page, name) {
  await page.evaluate((command) => {
    const held = (window.__held && window.__held[command]) || [];
    window.__held[command] = [];
    held.forEach((resolve) => resolve());
  }, name);
}

// Timers that page code sets from a promise continuation are set once the step has ended, so
// the steps are kept at the whole seconds all the shell's delays are made of. The host answers
// on real time: each step waits for its answers first, as if it answered at once.
export async function advance(page, ms) {
  for (let left = ms; left > 0; left -= 1000) {
    await page.waitForFunction(() => !window.__hostCallsPending);
    await page.clock.runFor(Math.min(1000, left));
    await page.evaluate(() => 0);
  }
}
