// Every page of the navigation, opened on the real backend with nothing standing in for any
// command, on a new data folder and on the sample data: none may ask for a file the program does
// not hold, show an error toast, write a console error, throw, leave a loading state on screen
// for more than 10 s, or be other than the page object its class keeps as current. The pages are
// entered one after the other through the shell in one page load, as a user clicks through them.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { seededHost } from './support/catalogue_pages.mjs';
import { countPendingCommands, pageSettled } from './support/pending_commands.mjs';

const NAVIGATION = ['dashboard', 'items', 'customers', 'credits', 'production', 'sales', 'salesHistory',
  'cash', 'reports', 'settings'];

// The icon the browser asks for on its own; every other file the program asks for must exist.
const BROWSER_OWN_REQUEST = '/favicon.ico';
// The loads of the program's own files (commands travel as fetches and answer their errors).
const FILE_LOADS = ['document', 'script', 'stylesheet', 'image', 'font'];

function browserOwnRequest(url) {
  return url !== '' && new URL(url).pathname === BROWSER_OWN_REQUEST;
}

// Installed before the page's scripts: keeps the text of every error toast the page adds.
function watchToasts() {
  window.__errorToasts = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.nodeType !== Node.ELEMENT_NODE || !node.matches('.toast.error')) continue;
        const message = node.querySelector('.toast-message');
        window.__errorToasts.push((message || node).textContent);
      }
    }
  }).observe(document, { childList: true, subtree: true });
}

async function visitEveryPage(host) {
  await invoke(host, 'onboarding_complete');
  // The first address is only a place to stand while the watcher is installed.
  const { browser, context, page } = await openPage(host, { path: '/test-host/invoke.js' });
  const problems = [];
  let shown = 'start-up';
  page.on('console', (message) => {
    if (message.type() !== 'error' || browserOwnRequest(message.location().url)) return;
    problems.push(`${shown}: console error: ${message.text()} (${message.location().url})`);
  });
  page.on('pageerror', (error) => problems.push(`${shown}: uncaught: ${error.message}`));
  page.on('response', (response) => {
    if (response.status() >= 400 && FILE_LOADS.includes(response.request().resourceType()) &&
        !browserOwnRequest(response.url())) {
      problems.push(`${shown}: ${response.status()} for ${new URL(response.url()).pathname}`);
    }
  });
  try {
    await context.addInitScript(watchToasts);
    await context.addInitScript(countPendingCommands);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(host.url + '/index.html');
    await page.waitForFunction(() => window.app && app.isUnlocked === true);
    for (const name of [null, ...NAVIGATION]) {
      if (name) {
        shown = name;
        // The page's buttons and dialogs act on the object its class keeps as current.
        const kept = await page.evaluate((pageName) => {
          app.navigateTo(pageName);
          return app.pages[pageName].current === app.currentPageInstance;
        }, name);
        if (!kept) problems.push(`${shown}: its class does not keep the page shown as current`);
      }
      if (!(await pageSettled(page))) problems.push(`${shown}: still loading`);
      for (const text of await page.evaluate(() => window.__errorToasts.splice(0))) problems.push(`${shown}: error toast: ${text}`);
    }
  } finally {
    await browser.close();
  }
  return problems;
}

// The two data cases run side by side in the file's one browser.
describe('every page of the navigation on the real backend', { concurrency: true }, () => {
  const hosts = {};
  before(async () => { [hosts.fresh, hosts.seeded] = await Promise.all([startHost(), seededHost()]); });
  after(async () => { await Promise.all(Object.values(hosts).map((host) => host.stop())); });

  test('opens on a new data folder without an error or an endless loading state', async () => {
    assert.deepEqual(await visitEveryPage(hosts.fresh), []);
  });

  test('opens on the sample data without an error or an endless loading state', async () => {
    assert.deepEqual(await visitEveryPage(hosts.seeded), []);
  });
});
