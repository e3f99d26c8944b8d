// How long the desktop program takes from its start to a drawn dashboard, against a bare WebKitGTK
// window that shows the same embedded page (build/tillora-bare-window, bench/bare_window.cpp), and
// with a big shop against an empty one. Each start is a cold one: a fresh data folder (the
// empty or the big shop's database copied in, no page storage, no web cache) and a new process.
// The time runs from the start of the process to its line "smoke result: ...", which the program
// prints once TILLORA_SMOKE_SCRIPT has found the page ready: for the program, the dashboard's
// figures drawn and one more frame painted; for the bare window, the page loaded and one frame
// painted. The median of the runs. Goals: the empty shop within 1.2 times the bare window, the
// big shop (100,000 products, 100,000 orders of ten lines over the last year) within 2 times the
// empty shop. Under Xvfb, WebKit draws without a GPU, and the first frame with content can take
// seconds in the bare window and the program alike, in some runs and not others. Both programs
// inherit the bench's environment: WEBKIT_DISABLE_DMABUF_RENDERER=1 takes that stall out of both
// and steadies the figures.
//
// Each program runs in a network namespace that has only loopback, so that nothing it does at
// start probes the local network (`unshare --net`, which needs root or user namespaces; without
// it the bench says so and runs them in the machine's network). `make bench-start` builds both
// programs and runs this under Xvfb; by hand, after building tillora and tillora-bare-window:
//
//   xvfb-run -a -s "-screen 0 1600x900x24" node bench/cold_start.mjs
//
// COLD_START_RUNS sets the runs of each (default 5); BUILD_DIR the build folder (default build).
// The shops are written with the sqlite3 command into a database that the program made itself.

import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { seededProductsSql } from './seeded_products.mjs';

const buildDir = process.env.BUILD_DIR || 'build';
const program = join(buildDir, 'tillora');
const bareWindow = join(buildDir, 'tillora-bare-window');
const runs = Number(process.env.COLD_START_RUNS || 5);
const goals = { emptyToBare: 1.2, bigToEmpty: 2 };
const bigShop = { products: 100_000, orders: 100_000, linesPerOrder: 10, days: 365 };
const startLimitMs = 120_000;

// Resolves once the page is ready: the dashboard's content drawn, then one more frame painted.
// Answers the page's own milliseconds from its navigation.
const dashboardReady = `await new Promise((resolve) => {
  const check = () => {
    if (document.querySelector('#pageContent .dashboard-page')) requestAnimationFrame(() => resolve());
    else requestAnimationFrame(check);
  };
  check();
});
return Math.round(performance.now());`;
const pageShown = 'await new Promise((resolve) => requestAnimationFrame(() => resolve())); return Math.round(performance.now());';

const work = mkdtempSync(join(tmpdir(), 'tillora-cold-start-'));
const loopbackOnly = spawnSync('unshare', ['--net', 'true']).status === 0;

// The command line that starts ARGV in a namespace of its own with loopback up, where allowed.
function isolated(argv) {
  if (!loopbackOnly) return argv;
  return ['unshare', '--net', 'sh', '-c', 'ip link set lo up 2>/dev/null; exec "$0" "$@"', ...argv];
}

// A data folder that holds DATABASE (or nothing) as the program's business file.
function freshHome(database) {
  const home = mkdtempSync(join(work, 'home-'));
  const data = join(home, 'data', 'com.tillora.manager', 'data');
  mkdirSync(data, { recursive: true, mode: 0o700 });
  if (database) copyFileSync(database, join(data, 'business.db'));
  return home;
}

// Starts PATH on a fresh data folder and answers the milliseconds until its ready line, with the
// page's own share of them.
function timeStart(path, script, database) {
  const home = freshHome(database);
  const env = {
    ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    TILLORA_SMOKE_SCRIPT: script,
  };
  const [command, ...args] = isolated([path]);
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
    const limit = setTimeout(() => child.kill(), startLimitMs);
    let ready = null;
    createInterface({ input: child.stdout }).on('line', (line) => {
      if (ready === null && line.startsWith('smoke ')) ready = { ms: performance.now() - start, line };
    });
    child.on('error', reject);
    child.on('close', (status) => {
      clearTimeout(limit);
      rmSync(home, { recursive: true, force: true });
      if (!ready || !ready.line.startsWith('smoke result: ')) {
        reject(new Error(`${path} did not get ready (status ${status}): ${ready ? ready.line : 'no ready line'}`));
      } else {
        resolve({ ms: ready.ms, pageMs: Number(ready.line.slice('smoke result: '.length)) });
      }
    });
  });
}

function sqlite(database, sql) {
  execFileSync('sqlite3', [database], { input: sql });
}

// The database the program makes on its first start, with the first-run wizard done.
async function emptyShop() {
  const home = freshHome(null);
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    TILLORA_SMOKE_SCRIPT: 'return 0;' };
  const [command, ...args] = isolated([program]);
  execFileSync(command, args, { env, stdio: 'ignore', timeout: startLimitMs });
  const database = join(work, 'empty.db');
  copyFileSync(join(home, 'data', 'com.tillora.manager', 'data', 'business.db'), database);
  rmSync(home, { recursive: true, force: true });
  sqlite(database, 'UPDATE settings SET onboarding_completed = 1;');
  return database;
}

// The empty shop with the big shop's catalogue and year of orders: each order of ten cash lines
// of one unit at 10, with its cash-book row, spread over the last year up to today.
function bigShopFrom(empty) {
  const database = join(work, 'big.db');
  copyFileSync(empty, database);
  const { products, orders, linesPerOrder, days } = bigShop;
  sqlite(database, `
    BEGIN;
    ${seededProductsSql(products)}
    INSERT INTO orders (date, payment_method, subtotal, total_amount, item_count)
      SELECT DATE('now', 'localtime', printf('-%d days', value % ${days})), 'cash', ${10 * linesPerOrder},
             ${10 * linesPerOrder}, ${linesPerOrder}
      FROM generate_series(1, ${orders});
    INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, payment_method, order_id, item_discount)
      SELECT (o.id + line.value) % ${products} + 1, o.date, 1, 10, 10, 'cash', o.id, 0
      FROM orders o, generate_series(1, ${linesPerOrder}) line;
    INSERT INTO cash_flow (date, type, category, amount, description)
      SELECT date, 'IN', 'Sales', total_amount, printf('Order #%d', id) FROM orders;
    COMMIT;
    PRAGMA wal_checkpoint(TRUNCATE);`);
  return database;
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const seconds = (ms) => `${(ms / 1000).toFixed(3)} s`;

function verdict(name, ratio, goal) {
  return `${name}: ${ratio.toFixed(2)}x (goal <= ${goal}x ${ratio <= goal ? 'met' : 'MISSED'})`;
}

try {
  if (!loopbackOnly) console.log('note: unshare --net is not allowed here; the programs run in the machine\'s network');
  const empty = await emptyShop();
  const big = bigShopFrom(empty);
  const kinds = {
    bare: () => timeStart(bareWindow, pageShown, null),
    empty: () => timeStart(program, dashboardReady, empty),
    big: () => timeStart(program, dashboardReady, big),
  };
  const samples = { bare: [], empty: [], big: [] };
  // Taken in turn, so that a busy moment of the machine falls on each kind alike.
  for (let run = 0; run < runs; run += 1) {
    for (const [kind, time] of Object.entries(kinds)) samples[kind].push(await time());
  }
  const result = {};
  for (const [kind, values] of Object.entries(samples)) {
    result[kind] = { ms: median(values.map((value) => value.ms)), pageMs: median(values.map((value) => value.pageMs)) };
    console.log(`${kind.padEnd(5)} ready in ${seconds(result[kind].ms)} (page's own clock ${seconds(result[kind].pageMs)}), ` +
      `${runs} runs: ${values.map((value) => seconds(value.ms)).join(', ')}`);
  }
  console.log(verdict('empty shop / bare window', result.empty.ms / result.bare.ms, goals.emptyToBare));
  console.log(verdict('big shop / empty shop', result.big.ms / result.empty.ms, goals.bigToEmpty));
} finally {
  rmSync(work, { recursive: true, force: true });
}
