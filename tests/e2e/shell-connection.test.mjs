// Live server connection of a client terminal after start-up: the timing of the checks (and the
// check at once after a request that could not reach the server), the pill, the lost-connection
// overlay and its retry, and the status dialog. connection_get_config
// and connection_test_server are scripted in the page (support/scripted_shell.mjs) on a fake
// clock, since the test host has no LAN server to lose.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { START_TIME, advance, bootShell, callsOf, pageLog, setAnswers } from './support/scripted_shell.mjs';
import { expectText } from './support/settled.mjs';

const SERVER = 'http://192.168.1.20:3000';
const clientConfig = { resolve: { mode: 'client', serverUrl: SERVER } };
const unreachable = { resolve: { success: false } };
const reachable = { resolve: { success: true, serverName: 'Front Counter' } };
const T0 = START_TIME.getTime();

let host;
before(async () => { host = await startHost(); });
after(async () => { await host.stop(); });

async function withClient(answers, body) {
  const { browser, page } = await bootShell(host, { answers: { connection_get_config: clientConfig, connection_test_server: reachable, ...answers } });
  try {
    await page.waitForFunction(() => (window.__pageLog || []).length > 0);
    await body(page);
  } finally {
    await browser.close();
  }
}

// Offsets from the start of the page of the tests sent after start-up's own check.
async function monitorTests(page) {
  return (await callsOf(page, 'connection_test_server')).slice(1).map((call) => call.at - T0);
}

const pill = (page) => page.evaluate(() => {
  const element = document.getElementById('connectionIndicator');
  return element && element.textContent;
});

const overlayCount = (page) => page.evaluate(() => {
  const element = document.getElementById('disconnectCountdown');
  return element && element.textContent;
});

const toastTexts = (page) => page.$$eval('#toastContainer .toast-message', (nodes) => nodes.map((node) => node.textContent));

async function loseServer(page) {
  await advance(page, 5000);
  await setAnswers(page, { connection_test_server: unreachable });
  await advance(page, 30000);
}

describe('checks', () => {
  test('a standalone terminal reads its mode once, 5 s after start-up, and never shows the pill', async () => {
    const { browser, page } = await bootShell(host);
    try {
      await page.waitForFunction(() => (window.__pageLog || []).length > 0);
      await advance(page, 65000);
      const reads = (await callsOf(page, 'connection_get_config')).map((call) => call.at - T0);
      assert.deepEqual(reads, [0, 0, 5000]);
      assert.equal((await callsOf(page, 'connection_test_server')).length, 0);
      assert.equal(await pill(page), null);
    } finally {
      await browser.close();
    }
  });

  test('a reachable server shows the green pill after 5 s and is tested every 30 s', async () => {
    await withClient({}, async (page) => {
      await advance(page, 4000);
      assert.equal(await pill(page), null);
      await advance(page, 1000);
      assert.equal(await pill(page), '●Connected to Server');
      await advance(page, 60000);
      assert.deepEqual(await monitorTests(page), [5000, 35000, 65000]);
    });
  });

  test('a lost server turns the pill red, brings up the overlay at 10 and is tested every 5 s', async () => {
    await withClient({}, async (page) => {
      await loseServer(page);
      assert.equal(await pill(page), '●Server Disconnected');
      assert.equal(await overlayCount(page), '10');
      assert.equal(await page.evaluate(() => document.getElementById('disconnectProgress').style.width), '100%');
      assert.equal(await page.textContent('#serverDisconnectedOverlay h2'), 'Server Connection Lost');
      await advance(page, 5000);
      assert.equal(await overlayCount(page), '5');
      assert.deepEqual(await monitorTests(page), [5000, 35000, 40000]);
      assert.equal(await page.evaluate(() => document.querySelectorAll('#serverDisconnectedOverlay').length), 1);
    });
  });

  // A check that fails as a command counts as a loss, leaves the pill as it was, and is
  // followed 5 s later by the next. [case, failing answer, tests sent by then]
  const failures = [
    ['the server test fails', { connection_test_server: { reject: 'invalid args: serverUrl' } }, [5000, 35000, 40000]],
    ['the configuration cannot be read, so no URL is known', { connection_get_config: { reject: 'config file unreadable' } }, [5000]],
  ];
  for (const [name, failing, tests] of failures) {
    test(`a check that fails as a command brings up the overlay: ${name}`, async () => {
      await withClient({}, async (page) => {
        await advance(page, 5000);
        await setAnswers(page, failing);
        await advance(page, 30000);
        assert.equal(await pill(page), '●Connected to Server');
        assert.equal(await overlayCount(page), '10');
        await advance(page, 5000);
        assert.deepEqual(await monitorTests(page), tests);
        assert.equal(await overlayCount(page), '5');
      });
    });
  }
});

describe('a request that fails', () => {
  const lostRequest = { reject: `Network error: error sending request for url (${SERVER}/api/items)` };
  // [case, moment of the request, its failure, the server test's answer, tests sent by then,
  //  the pill, the overlay's count-down]
  const cases = [
    ['cannot reach a server that is gone', 8000, lostRequest, unreachable, [5000, 8000], '●Server Disconnected', '10'],
    ['cannot reach the server before the first check', 2000, lostRequest, unreachable, [2000], '●Server Disconnected', '10'],
    ['lost its answer from a server still there', 8000, lostRequest, reachable, [5000, 8000], '●Connected to Server', null],
    ['is refused by a server that answered', 8000, { reject: 'Server error: 500 Internal Server Error' }, unreachable, [5000], '●Connected to Server', null],
  ];
  for (const [name, at, failure, serverTest, tests, shown, count] of cases) {
    const checked = tests.includes(at);
    test(`${checked ? 'has the server checked at once, not at the next poll' : 'leaves the server to the next poll'}, when a request ${name}`, async () => {
      await withClient({}, async (page) => {
        await advance(page, at);
        await setAnswers(page, { items_get_all: failure, connection_test_server: serverTest });
        await page.evaluate(() => window.api.items.getAll().catch(() => null));
        await page.waitForFunction(() => !app._connectionCheckRunning && !window.__hostCallsPending);
        assert.deepEqual(await monitorTests(page), tests);
        assert.equal(await pill(page), shown);
        assert.equal(await overlayCount(page), count);
      });
    });
  }
});

describe('the lost-connection overlay', () => {
  test('goes silently when the next check finds the server first', async () => {
    await withClient({}, async (page) => {
      await loseServer(page);
      const drawn = (await pageLog(page)).length;
      await setAnswers(page, { connection_test_server: reachable });
      await advance(page, 5000);
      assert.equal(await page.$('#serverDisconnectedOverlay'), null);
      assert.equal(await pill(page), '●Connected to Server');
      assert.deepEqual(await toastTexts(page), []);
      assert.equal((await pageLog(page)).length, drawn);
    });
  });

  test('its retry that finds the server greets with a toast and draws the current page afresh', async () => {
    await withClient({}, async (page) => {
      await loseServer(page);
      await setAnswers(page, { connection_test_server: reachable });
      await page.click('text=🔄 Retry Now');
      await page.waitForFunction(() => !document.getElementById('serverDisconnectedOverlay'));
      assert.deepEqual(await toastTexts(page), ['Reconnected to server']);
      assert.deepEqual((await pageLog(page)).slice(-2), [['new', 'dashboard'], ['render', 'dashboard', 'EUR']]);
      assert.equal(await pill(page), '●Connected to Server');
    });
  });

  test('counts down to its own retry, and comes back at 10 when that finds no server', async () => {
    await withClient({}, async (page) => {
      await loseServer(page);
      await advance(page, 9000);
      assert.equal(await overlayCount(page), '1');
      await advance(page, 1000);
      assert.equal(await overlayCount(page), '10');
      assert.equal(await page.evaluate(() => document.getElementById('disconnectProgress').style.width), '100%');
    });
  });

  test('Disconnect stops the count-down; Keep Waiting retries at once', async () => {
    await withClient({}, async (page) => {
      await loseServer(page);
      await page.click('text=⚙️ Disconnect');
      await expectText(page, '#serverDisconnectedOverlay h2', 'Disconnect from Server?');
      assert.equal(await page.textContent('#serverDisconnectedOverlay .disconnect-question'),
        'This computer works on its own again, with the data it held before it joined the server. ' +
        'Its pairing key is removed, and no setup runs.');
      await setAnswers(page, { connection_test_server: reachable });
      // The periodic check would find the server at the next 5 s; only the count-down is stopped.
      await page.evaluate(() => clearTimeout(app._connectionCheckTimer));
      await advance(page, 20000);
      assert.ok(await page.$('#serverDisconnectedOverlay'));
      await page.click('text=← Keep Waiting');
      await page.waitForFunction(() => !document.getElementById('serverDisconnectedOverlay'));
      assert.deepEqual(await toastTexts(page), ['Reconnected to server']);
    });
  });

  test('is not shown over the start-up waiting screen', async () => {
    await withClient({}, async (page) => {
      await advance(page, 5000);
      await setAnswers(page, { connection_test_server: unreachable });
      await page.click('#connectionIndicator');
      await page.click('#connectionRetryBtn');
      await page.waitForSelector('#retryCountdown');
      await advance(page, 30000);
      assert.equal(await page.$('#serverDisconnectedOverlay'), null);
      assert.equal(await page.evaluate(() => document.querySelectorAll('#connectionOverlay').length), 1);
    });
  });
});

describe('the status dialog', () => {
  test('shows a server name holding markup literally', async () => {
    const named = { resolve: { success: true, serverName: '<b onmouseover="x">Till 1</b>' } };
    await withClient({ connection_test_server: named }, async (page) => {
      await advance(page, 5000);
      await page.click('#connectionIndicator');
      await page.waitForFunction(() => document.getElementById('modalOverlay').classList.contains('active'));
      assert.equal(await page.textContent('#modalTitle'), '🔗 Connection Status');
      const body = await page.textContent('#modalBody');
      assert.ok(body.includes('Connected'));
      assert.ok(body.includes('Server: <b onmouseover="x">Till 1</b>'), body);
      assert.equal(await page.$('#modalBody b'), null);
    });
  });

  test('offers a retry while the server is down, without touching the pill', async () => {
    await withClient({}, async (page) => {
      await advance(page, 5000);
      await setAnswers(page, { connection_test_server: unreachable });
      await page.click('#connectionIndicator');
      await page.waitForSelector('#connectionRetryBtn');
      const body = await page.textContent('#modalBody');
      assert.ok(body.includes('Disconnected') && body.includes('Cannot reach server'), body);
      assert.equal(await pill(page), '●Connected to Server');
    });
  });

  test('a failing read shows the error instead of a dialog', async () => {
    await withClient({}, async (page) => {
      await advance(page, 5000);
      await setAnswers(page, { connection_get_config: { reject: 'config file unreadable' } });
      await page.click('#connectionIndicator');
      await page.waitForSelector('.toast-message');
      assert.deepEqual(await toastTexts(page), ['Error: config file unreadable']);
      assert.equal(await page.evaluate(() => document.getElementById('modalOverlay').classList.contains('active')), false);
    });
  });
});
