// Page-test support: the test host and a headless Chromium pointed at it.
//
//   startHost({ dataDir, serverName, lanAddress, env } = {})
//     -> Promise<{ url, port, pid, dataDir, stop }>
//     Spawns the test host (TILLORA_TEST_HOST, default build/tillora-test-host) on a free
//     loopback port with DIR as its application data folder: a fresh temporary folder unless
//     dataDir is given. serverName is the name its LAN health route answers; lanAddress the
//     address whose network its server search probes (127.0.0.1 unless given, so that no test
//     probes the machine's own network); env the variables added to its environment. Resolves
//     once the host prints its "listening on" line; url is "http://127.0.0.1:PORT", pid the
//     host's process. stop() ends the host and removes the folder if it made it.
//
//   openPage(host, { path = '/index.html', timezoneId, locale, viewport, prepare } = {})
//     -> Promise<{ browser, context, page }>
//     Takes a tab with empty storage on about:blank, in a context of the given time zone, locale
//     and viewport, in the test file's one headless Chromium (reused_pages.mjs: a tab an earlier
//     test left as it found it, else a new context), awaits prepare(page, context) when given
//     (listeners, routes, init scripts, the clock: whatever must be in place before the first
//     document), and navigates to host.url + path. The page gets window.__tilloraInvoke from the
//     host, as in the desktop shell. browser.close() hands the tab back; the real browser is
//     launched on first use and closed after the file's last test.
//
//   closeSharedBrowser() -> Promise
//     Closes that browser now (for a script run outside the test runner).
//
//   invoke(host, name, args = {}) -> Promise<value>
//     Runs one command from Node (for seeding data). Resolves with its value; rejects with an
//     Error whose message is the command's error text.
//
//   runSql(host, sql)
//     Runs SQL in Debian's sqlite3 shell on the host's business database, for data or damage
//     that no command makes. Throws naming the package when the shell is not installed.

import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after } from 'node:test';
import { chromium } from 'playwright-core';

import { closeIdlePages, takePage } from './reused_pages.mjs';
import { timed } from './timings.mjs';

const hostProgram = process.env.TILLORA_TEST_HOST ?? 'build/tillora-test-host';
// A machine running four suites on six cores took longer than 20 s to start a host.
const startTimeoutMs = 120000;

// Debian's headless shell: the full browser in headless mode also runs its own window's web
// interface in a renderer of its own for every context, which cost the suite more than half its
// processor time.
const chromiumProgram = '/usr/lib/chromium/chromium-headless-shell';
const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export async function startHost({ dataDir, serverName, lanAddress = '127.0.0.1', env } = {}) {
  const ownDir = dataDir === undefined;
  const dir = ownDir ? await mkdtemp(join(tmpdir(), 'tillora-e2e-')) : dataDir;
  const args = ['--data-dir', dir, '--lan-address', lanAddress];
  if (serverName !== undefined) args.push('--server-name', serverName);
  const child = spawn(hostProgram, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.once('exit', resolve));

  let port;
  try {
    port = await timed('host-start', new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${hostProgram} did not start: ${stderr}`)), startTimeoutMs);
      child.once('error', (error) => { clearTimeout(timer); reject(error); });
      exited.then((code) => { clearTimeout(timer); reject(new Error(`${hostProgram} exited with ${code}: ${stderr}`)); });
      createInterface({ input: child.stdout }).on('line', (line) => {
        const found = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(line);
        if (found) { clearTimeout(timer); resolve(Number(found[1])); }
      });
    }));
  } catch (error) {
    child.kill();
    if (ownDir) await rm(dir, { recursive: true, force: true });
    throw error;
  }

  async function stop() {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await exited;
    }
    if (ownDir) await rm(dir, { recursive: true, force: true });
  }

  return { url: `http://127.0.0.1:${port}`, port, pid: child.pid, dataDir: dir, stop };
}

// Starting Chromium costs far more than a context, so a test file shares one browser and each
// test gets a context of its own. Registered at import, so the hook belongs to the whole file.
let sharedBrowser;
after(closeSharedBrowser);

// Closes the shared Chromium; a script that runs outside the test runner (a benchmark) calls it
// itself, since no after-hook ends the browser there.
export async function closeSharedBrowser() {
  const launching = sharedBrowser;
  sharedBrowser = undefined;
  if (!launching) return;
  await closeIdlePages();
  await (await launching).close();
}

// A program the tests run that is not on this machine: the error names the package to install.
function notInstalled(program, packageName) {
  return new Error(`${program} is not installed (Debian package: ${packageName})`);
}

function fileBrowser() {
  if (!existsSync(chromiumProgram)) throw notInstalled(chromiumProgram, 'chromium-headless-shell');
  sharedBrowser ??= chromium.launch({ executablePath: chromiumProgram, headless: true, args: chromiumArgs });
  return sharedBrowser;
}

// A loaded machine has taken longer than playwright's 30 s for a context's first document, its
// scripts and style sheets compiled afresh (a suite run beside two others), and for the till's
// first drawing (two cores kept busy by other work). Every wait and navigation of a page
// test gets this limit unless it names its own.
const waitTimeoutMs = 120000;

export async function openPage(host, { path = '/index.html', timezoneId, locale, viewport, prepare } = {}) {
  const { context, page, give } = await timed('context', (async () => takePage(await fileBrowser(),
    { timezoneId, locale, viewport, waitTimeoutMs }))());
  const browser = { close: give };
  try {
    if (prepare) await prepare(page, context);
    await timed('page-load', page.goto(host.url + path));
    return { browser, context, page };
  } catch (error) {
    await give();
    throw error;
  }
}

// A fresh connection per call: the host closes an idle kept-alive connection after a few seconds,
// and a loaded machine let a call go out on one the host was closing ("fetch failed").
export async function invoke(host, name, args = {}) {
  const body = JSON.stringify(args);
  const text = await new Promise((resolve, reject) => {
    const sent = request(`${host.url}/invoke/${encodeURIComponent(name)}`, {
      method: 'POST',
      agent: false,
      headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) },
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
      response.on('error', reject);
    });
    sent.on('error', reject);
    sent.end(body);
  });
  const answer = JSON.parse(text);
  if ('error' in answer) throw new Error(answer.error);
  return answer.ok;
}

export function runSql(host, sql) {
  try {
    execFileSync('sqlite3', [join(host.dataDir, 'data', 'business.db')], { input: sql });
  } catch (error) {
    if (error.code === 'ENOENT') throw notInstalled('sqlite3', 'sqlite3');
    throw error;
  }
}
