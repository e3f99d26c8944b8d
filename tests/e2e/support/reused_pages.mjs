// Page-test support: a test file's browser tabs, handed out again once a test has ended with
// nothing left behind. A new context costs the browser about a third more than a kept tab opening
// the main page again, and takes half as long again; most tests leave the tab as they found it.
//
//   takePage(browser, options) -> Promise<{ context, page, give }>
//     A context of OPTIONS (timezoneId, locale, viewport; waitTimeoutMs, the time limit of its
//     waits and navigations) with one tab on about:blank: an idle one of the same options when
//     there is one, else a new one. give() hands it back: the listeners, init scripts and routes
//     the test added are taken off, its viewport is put back, the tab's storage is cleared and it
//     goes back to about:blank; the browser sessions it opened on the tab are detached, which
//     ends their request interception. A tab that a test changed in a way that cannot be taken back
//     (bindings, the controlled clock, headers, emulation, a second tab, a second origin) has its
//     context closed instead. A wait of the tab that runs out names the commands still unanswered
//     (unanswered_commands.mjs).
//   closeIdlePages() -> Promise   closes the idle contexts (the file's browser is closing).

import { quietRendering } from './quiet_rendering.mjs';
import { nameUnansweredCommands } from './unanswered_commands.mjs';

const idle = new Map();

// Calls whose effect stays with the tab or context after the test's document is gone, and cannot
// be taken back.
const LASTING_PAGE_CALLS = ['routeFromHAR', 'routeWebSocket', 'exposeBinding', 'exposeFunction',
  'setExtraHTTPHeaders', 'emulateMedia', 'setDefaultTimeout', 'setDefaultNavigationTimeout'];
const LASTING_CONTEXT_CALLS = ['routeFromHAR', 'routeWebSocket', 'exposeBinding', 'exposeFunction',
  'setExtraHTTPHeaders', 'setDefaultTimeout', 'setDefaultNavigationTimeout', 'grantPermissions',
  'setGeolocation', 'setOffline', 'addCookies', 'setHTTPCredentials'];
const LISTENER_CALLS = ['on', 'once', 'addListener', 'prependListener'];

function keyOf({ timezoneId, locale, viewport, waitTimeoutMs }) {
  return JSON.stringify([timezoneId ?? null, locale ?? null, viewport ?? null, waitTimeoutMs]);
}

function markLasting(target, names, tab) {
  for (const name of names) {
    const original = target[name];
    if (typeof original !== 'function') continue;
    target[name] = function lasting(...args) {
      tab.lasting = true;
      return original.apply(this, args);
    };
  }
}

// What METHOD answers is kept in KEPT, to be undone when the tab is handed back: an init script
// answers a handle that removes it again, a browser session one that detaches it (routes are all
// taken off at once).
function recordAnswers(target, method, kept) {
  const original = target[method];
  target[method] = async function recorded(...args) {
    const answer = await original.apply(this, args);
    kept.push(answer);
    return answer;
  };
}

// The test's listeners are taken off when the tab is handed back; the library's own stay.
function recordListeners(target, tab) {
  for (const name of LISTENER_CALLS) {
    const original = target[name];
    target[name] = function recorded(event, listener) {
      tab.listeners.push([target, event, listener]);
      return original.call(this, event, listener);
    };
  }
}

async function newTab(browser, key, { waitTimeoutMs, ...options }) {
  const context = await browser.newContext(options);
  context.setDefaultTimeout(waitTimeoutMs);
  await quietRendering(context);
  const page = await context.newPage();
  nameUnansweredCommands(page);
  const tab = { key, context, page, lasting: false, listeners: [], initScripts: [], sessions: [], origins: new Set(),
    viewport: page.viewportSize() };
  page.on('framenavigated', (frame) => {
    if (frame !== page.mainFrame()) return;
    const { origin } = new URL(frame.url());
    if (origin !== 'null') tab.origins.add(origin);
  });
  markLasting(page, LASTING_PAGE_CALLS, tab);
  markLasting(context, LASTING_CONTEXT_CALLS, tab);
  // page.clock is the context's clock.
  markLasting(context.clock, Object.getOwnPropertyNames(Object.getPrototypeOf(context.clock))
    .filter((name) => name !== 'constructor'), tab);
  recordListeners(page, tab);
  recordListeners(context, tab);
  recordAnswers(page, 'addInitScript', tab.initScripts);
  recordAnswers(context, 'addInitScript', tab.initScripts);
  recordAnswers(context, 'newCDPSession', tab.sessions);
  return tab;
}

// Whether the tab is as a new one would be, once its storage is cleared.
function reusable(tab) {
  return !tab.lasting && !tab.page.isClosed() && tab.context.pages().length === 1 && tab.origins.size <= 1;
}

async function clean(tab) {
  for (const [target, event, listener] of tab.listeners) target.off(event, listener);
  tab.listeners = [];
  await Promise.all(tab.initScripts.splice(0).map((script) => script.dispose()));
  await Promise.all(tab.sessions.splice(0).map((session) => session.detach().catch(() => {})));
  await tab.page.unrouteAll({ behavior: 'ignoreErrors' });
  await tab.context.unrouteAll({ behavior: 'ignoreErrors' });
  if (tab.viewport) await tab.page.setViewportSize(tab.viewport);
  await tab.page.evaluate(() => {
    try {
      localStorage.clear();
      sessionStorage.clear();
    } catch {
      // about:blank and other opaque origins have no storage to clear.
    }
  });
  await tab.context.clearCookies();
  await tab.page.goto('about:blank');
  tab.origins.clear();
}

async function give(tab) {
  if (reusable(tab)) {
    try {
      await clean(tab);
      const tabs = idle.get(tab.key) ?? [];
      tabs.push(tab);
      idle.set(tab.key, tabs);
      return;
    } catch {
      // A tab that cannot be cleaned is not handed out again.
    }
  }
  await tab.context.close();
}

export async function takePage(browser, options) {
  const key = keyOf(options);
  const tab = idle.get(key)?.pop() ?? await newTab(browser, key, options);
  // A test that closes its page twice must not put the tab in the idle list twice.
  let given;
  return { context: tab.context, page: tab.page, give: () => { given ??= give(tab); return given; } };
}

export async function closeIdlePages() {
  const tabs = [...idle.values()].flat();
  idle.clear();
  await Promise.all(tabs.map((tab) => tab.context.close()));
}
