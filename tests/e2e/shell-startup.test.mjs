// Page shell start-up: the order of its steps in standalone, server and client mode, the
// connection screens of a client terminal whose server does not answer, and the settings the
// shell shows, on the test host (support/scripted_shell.mjs). A test scripts only the answers
// the host cannot give on demand: a failed read, another mode, a server that does not answer.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { advance, bootShell, callsOf, loads, pageLog, setAnswers } from './support/scripted_shell.mjs';
import { expectText } from './support/settled.mjs';

const SERVER = 'http://192.168.1.20:3000';
const clientConfig = { resolve: { mode: 'client', serverUrl: SERVER } };
const unreachable = { resolve: { success: false } };
const reachable = { resolve: { success: true, serverName: 'Front Counter' } };
const JOIN_KEY = 'a'.repeat(63) + 'b';

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function withShell(options, body) {
  const { browser, page } = await bootShell(host, options);
  try {
    await body(page);
  } finally {
    await browser.close();
  }
}

function names(calls) {
  return calls.map((call) => call.name);
}

const isShown = (id) => (page) => page.evaluate((elementId) => {
  const element = document.getElementById(elementId);
  return Boolean(element) && getComputedStyle(element).display !== 'none';
}, id);

describe('standalone start-up', () => {
  test('runs language, server check, onboarding, PIN and settings in order, then draws the first page with the loaded currency', async () => {
    await withShell({}, async (page) => {
      await page.waitForFunction(() => (window.__pageLog || []).some(([event]) => event === 'render'));
      // The language step hands the web view its language for the date fields' order.
      assert.deepEqual(names(await callsOf(page)).slice(0, 8), [
        'settings_get', 'app_use_page_language', 'connection_get_config', 'onboarding_is_completed',
        'pin_is_enabled', 'settings_get', 'taxes_get_all', 'settings_get_logo',
      ]);
      assert.deepEqual(await pageLog(page), [['new', 'dashboard'], ['render', 'dashboard', 'EUR']]);
      assert.equal(await page.title(), 'Corner Bakery - Manager');
      assert.equal(await page.textContent('.logo-text'), 'Corner Bakery');
      assert.equal(await page.textContent('#pageTitle'), 'Dashboard');
      assert.equal(await page.textContent('#currentDate'), 'Friday, March 7, 2025');
      assert.equal(await isShown('appContainer')(page), true);
      assert.equal(await isShown('lockScreen')(page), false);
      assert.equal(await page.textContent('#connectionStatus .status-text'), 'Google Drive: Offline');
    });
  });

  test('refreshes the header date every minute', async () => {
    await withShell({ time: new Date('2025-03-07T23:59:30Z') }, async (page) => {
      await page.waitForFunction(() => document.getElementById('currentDate').textContent !== '');
      assert.equal(await page.textContent('#currentDate'), 'Friday, March 7, 2025');
      await advance(page, 60000);
      assert.equal(await page.textContent('#currentDate'), 'Saturday, March 8, 2025');
    });
  });

  test('shows the lock screen when the PIN check fails rather than opening every page', async () => {
    await withShell({ answers: { pin_is_enabled: { reject: 'database is locked' } } }, async (page) => {
      await lockScreenShown(page);
      assert.equal(await isShown('appContainer')(page), false);
      assert.equal(await page.evaluate(() => app.isUnlocked), false);
      assert.deepEqual(await pageLog(page), []);
      await page.evaluate(() => app.navigateTo('settings'));
      assert.deepEqual(await pageLog(page), []);
    });
  });

  test('starts the first-run wizard and nothing after it when onboarding is not completed', async () => {
    await withShell({ answers: { onboarding_is_completed: { resolve: false } } }, async (page) => {
      await page.waitForFunction(() => window.__onboardingStarted === true);
      await advance(page, 6000);
      const sent = names(await callsOf(page));
      // The PIN check decides whether the lock screen must come before the wizard.
      assert.deepEqual(sent, ['settings_get', 'app_use_page_language', 'connection_get_config', 'onboarding_is_completed',
        'pin_is_enabled']);
      assert.equal(await isShown('appContainer')(page), false);
      assert.equal(await isShown('lockScreen')(page), false);
    });
  });

  test('keeps defaults when the settings cannot be read: fallback name, PKR, no theme written', async () => {
    await withShell({ answers: { settings_get: { reject: 'no such table: settings' } } }, async (page) => {
      await page.waitForFunction(() => (window.__pageLog || []).some(([event]) => event === 'render'));
      assert.deepEqual(await pageLog(page), [['new', 'dashboard'], ['render', 'dashboard', 'PKR']]);
      assert.equal(await page.title(), 'Business Manager');
      assert.equal(await page.textContent('.logo-text'), 'Business Manager');
      assert.equal(await page.evaluate(() => document.documentElement.style.length), 0);
    });
  });

  test('falls back from an empty business name to the bakery name', async () => {
    const settings = { resolve: { business_name: '', bakery_name: 'Rose Bakes', currency: '' } };
    await withShell({ answers: { settings_get: settings } }, async (page) => {
      await page.waitForFunction(() => document.title !== 'Business Manager');
      assert.equal(await page.title(), 'Rose Bakes - Manager');
      assert.equal(await page.evaluate(() => app.getCurrency()), 'PKR');
    });
  });

  test('shows the stored logo as an image in the sidebar', async () => {
    const logo = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
    await withShell({ answers: { settings_get_logo: { resolve: logo }, gdrive_is_connected: { resolve: true } } }, async (page) => {
      await page.waitForSelector('.logo-icon img');
      assert.equal(await page.getAttribute('.logo-icon img', 'src'), logo);
      assert.equal(await page.getAttribute('.logo-icon img', 'alt'), 'Logo');
      assert.equal(await page.textContent('#connectionStatus .status-text'), 'Google Drive: Connected');
    });
  });
});

describe('server terminal start-up', () => {
  const cases = [
    ['starts the LAN server when it is not running', { running: false }, true],
    ['does not start the LAN server again after a reload', { running: true }, false],
  ];
  for (const [name, status, starts] of cases) {
    test(name, async () => {
      const answers = {
        connection_get_config: { resolve: { mode: 'server', serverUrl: null } },
        server_status: { resolve: status },
        server_start: { resolve: { success: true } },
      };
      await withShell({ answers }, async (page) => {
        await page.waitForFunction(() => (window.__pageLog || []).length > 0);
        await page.waitForFunction(() => JSON.parse(sessionStorage.__shellBackend).calls.some((c) => c.name === 'server_status'));
        await page.evaluate(() => 0);
        assert.equal((await callsOf(page, 'server_start')).length, starts ? 1 : 0);
      });
    });
  }
});

describe('client terminal start-up', () => {
  test('goes on once the server answers its second try, after a 2 s pause showing the retry count', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: { sequence: [unreachable, reachable] } };
    await withShell({ answers }, async (page) => {
      await page.waitForSelector('#connectionOverlay .connection-status');
      await page.waitForFunction(() => document.querySelector('#connectionOverlay .connection-status').textContent.startsWith('Retrying'));
      assert.equal(await page.textContent('#connectionOverlay .connection-status'), 'Retrying... (1/3)');
      assert.equal(await page.textContent('#connectionOverlay .connection-url'), SERVER);
      await advance(page, 2000);
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      assert.equal(await page.$('#connectionOverlay'), null);
      const tests = await callsOf(page, 'connection_test_server');
      assert.deepEqual(tests.map((call) => call.at - tests[0].at), [0, 2000]);
      assert.deepEqual(tests[0].args, { serverUrl: SERVER });
      assert.ok(names(await callsOf(page)).includes('pin_is_enabled'));
    });
  });

  test('stops at the waiting screen after three unanswered tries, counting down from 10', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: unreachable };
    await withShell({ answers }, async (page) => {
      await advance(page, 4000);
      await page.waitForSelector('#retryCountdown');
      const tests = await callsOf(page, 'connection_test_server');
      assert.deepEqual(tests.map((call) => call.at - tests[0].at), [0, 2000, 4000]);
      assert.equal(await page.textContent('#connectionOverlay h2'), 'Waiting for Server');
      assert.equal(await page.textContent('#retryCountdown'), '10');
      assert.equal(await page.evaluate(() => document.getElementById('retryProgress').style.width), '100%');
      assert.equal(await isShown('appContainer')(page), false);
      assert.equal(await isShown('lockScreen')(page), false);

      await advance(page, 1000);
      assert.equal(await page.textContent('#retryCountdown'), '9');
      assert.equal(await page.evaluate(() => document.getElementById('retryProgress').style.width), '90%');
      await advance(page, 8000);
      assert.equal(await page.textContent('#retryCountdown'), '1');
      assert.equal((await callsOf(page, 'connection_test_server')).length, 3);

      await advance(page, 1000);
      await page.waitForSelector('#retryCountdown');
      assert.equal(await page.textContent('#retryCountdown'), '10');
      assert.equal((await callsOf(page, 'connection_test_server')).length, 4);

      await advance(page, 30000);
      const sent = names(await callsOf(page));
      for (const command of ['onboarding_is_completed', 'pin_is_enabled', 'taxes_get_all', 'gdrive_is_connected']) {
        assert.ok(!sent.includes(command), `${command} was sent`);
      }
      assert.equal(await page.evaluate(() => document.querySelectorAll('#connectionOverlay').length), 1);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('connectionOverlay')).position), 'fixed');
      assert.equal(await page.textContent('#currentDate'), '');
    });
  });

  test('reloads and starts again when a retry finds the server', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: unreachable };
    await withShell({ answers }, async (page) => {
      await advance(page, 4000);
      await page.waitForSelector('#retryCountdown');
      await setAnswers(page, { connection_test_server: reachable });
      const reloaded = page.waitForEvent('load');
      await page.click('#connectionOverlay .btn-retry');
      await reloaded;
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      assert.equal(await loads(page), 2);
      assert.equal(await page.$('#connectionOverlay'), null);
    });
  });

  test('Connection Options stops the count-down until the user chooses', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: unreachable };
    await withShell({ answers }, async (page) => {
      await advance(page, 4000);
      await page.waitForSelector('#retryCountdown');
      await page.click('text=⚙️ Connection Options');
      await expectText(page, '#connectionOverlay h2', 'Connection Options');
      await advance(page, 30000);
      assert.equal((await callsOf(page, 'connection_test_server')).length, 3);
      await page.click('text=Continue Waiting');
      await page.waitForSelector('#retryCountdown');
      assert.equal((await callsOf(page, 'connection_test_server')).length, 4);
    });
  });

  // From the waiting screen, through Connection Options, to the scan's answer.
  async function scanFromWaiting(page) {
    await advance(page, 4000);
    await page.waitForSelector('#retryCountdown');
    await page.click('text=⚙️ Connection Options');
    await page.click('text=Scan Network');
  }

  // Picks found server NUMBER and types the key on the screen that asks for it.
  async function typeKeyFor(page, number) {
    await page.click(`.connection-server >> nth=${number}`);
    await page.waitForSelector('#connectionJoinKey');
    await page.keyboard.type(JOIN_KEY, { delay: 2 });
  }

  test('lists found servers literally, naming one without a name "POS Server", and joins the chosen one with its key', async () => {
    const servers = [
      { url: 'http://192.168.1.30:3000', name: '<img src=x onerror="window.__hacked=1">Till' },
      { url: 'http://192.168.1.31:3000', name: null },
    ];
    const answers = {
      connection_get_config: clientConfig,
      connection_test_server: unreachable,
      connection_quick_scan: { resolve: servers },
      connection_set_mode: { resolve: { success: true } },
    };
    await withShell({ answers }, async (page) => {
      await scanFromWaiting(page);
      await page.waitForSelector('.connection-server');
      const listed = await page.$$eval('.connection-server strong', (nodes) => nodes.map((node) => node.textContent));
      assert.deepEqual(listed, [servers[0].name, 'POS Server']);
      assert.equal(await page.evaluate(() => window.__hacked), undefined);

      await typeKeyFor(page, 1);
      assert.equal(await page.textContent('#connectionOverlay .connection-url'), servers[1].url);
      await setAnswers(page, { connection_test_server: reachable });
      const reloaded = page.waitForEvent('load');
      await page.click('#connectionOverlay [data-action="joinNewServer"]');
      await reloaded;
      // The chosen server is checked once before the switch; the page that starts again checks
      // the stored server itself.
      const checked = (await callsOf(page, 'connection_test_server')).filter((call) => call.args.serverUrl === servers[1].url);
      assert.equal(checked.length, 1);
      const switched = await callsOf(page, 'connection_set_mode');
      assert.deepEqual(switched.map((call) => call.args), [{ mode: 'client', serverUrl: servers[1].url, pairingKey: JOIN_KEY }]);
    });
  });

  const refusedJoins = [
    ['no server answers at the chosen address', { connection_test_server: unreachable }, 'Server not responding', 0],
    ['the server refuses the key', { connection_test_server: reachable, connection_set_mode: { reject: 'Pairing key refused by the server' } },
      'Pairing key refused by the server', 1],
  ];
  for (const [name, refusal, message, switches] of refusedJoins) {
    test(`a refused join keeps the key screen as typed and shows why: ${name}`, async () => {
      const found = 'http://192.168.1.30:3000';
      const answers = {
        connection_get_config: clientConfig,
        connection_test_server: unreachable,
        connection_quick_scan: { resolve: [{ url: found, name: 'Back Office' }] },
      };
      await withShell({ answers }, async (page) => {
        await scanFromWaiting(page);
        await typeKeyFor(page, 0);
        await setAnswers(page, refusal);
        await page.click('#connectionOverlay [data-action="joinNewServer"]');
        await expectText(page, '.toast-message', message);
        await page.waitForFunction(() => !document.querySelector('#connectionOverlay [data-action="joinNewServer"]').disabled);
        assert.equal(await page.textContent('#connectionOverlay .connection-url'), found);
        assert.equal(await page.inputValue('#connectionJoinKey'), JOIN_KEY);
        assert.equal((await callsOf(page, 'connection_set_mode')).length, switches);
        assert.equal(await loads(page), 1);
      });
    });
  }

  test('an empty scan offers Scan Again and Back', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: unreachable, connection_quick_scan: { resolve: [] } };
    await withShell({ answers }, async (page) => {
      await scanFromWaiting(page);
      await page.waitForSelector('text=No Servers Found');
      await page.click('text=← Back');
      await expectText(page, '#connectionOverlay h2', 'Connection Options');
    });
  });

  test('disconnecting switches to standalone and reloads without a connection screen', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: unreachable, connection_set_mode: { resolve: { success: true } } };
    await withShell({ answers }, async (page) => {
      await advance(page, 4000);
      await page.waitForSelector('#retryCountdown');
      await page.click('text=⚙️ Connection Options');
      await page.click('text=Disconnect from Server');
      await expectText(page, '#connectionOverlay h2', 'Are You Sure?');
      assert.equal(await page.textContent('#connectionOverlay .connection-consequences'),
        'This computer works on its own again, with the data it held before it joined the server.' +
        'Its pairing key is removed, and no setup runs.');
      await setAnswers(page, { connection_get_config: { resolve: { mode: 'standalone', serverUrl: null } } });
      const reloaded = page.waitForEvent('load');
      await page.click('text=Yes, Disconnect');
      await reloaded;
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      assert.deepEqual((await callsOf(page, 'connection_set_mode')).map((call) => call.args), [{ mode: 'standalone' }]);
      assert.equal(await page.$('#connectionOverlay'), null);
    });
  });

  test('a server check that fails as a command lets start-up go on', async () => {
    const answers = { connection_get_config: clientConfig, connection_test_server: { reject: 'invalid args: serverUrl' } };
    await withShell({ answers }, async (page) => {
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      assert.equal(await page.$('#connectionOverlay'), null);
    });
  });
});
