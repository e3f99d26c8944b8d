// The test host's memory under two loads, on a busy shop's year of 100,000 orders: 200,000
// everyday requests from 8 clients at once (the resident memory before and after, which grows by
// every malloc arena the busiest moments made when the arenas are not bounded), then the whole
// year through orders_get_by_date_range (its time, its size and the process's peak while it is
// written). Run by hand
// after `make build`:
//
//   node bench/host_memory.mjs
//
// TILLORA_TEST_HOST names the test host (default build/tillora-test-host). The orders are written
// straight into the host's database file with the sqlite3 command.

import { readFileSync, writeFileSync } from 'node:fs';

import { invoke, runSql, startHost } from '../tests/e2e/support/host.mjs';

const YEAR_ORDERS = 100_000;
const REQUESTS = 200_000;
const CLIENTS = 8;
const PEAK_GOAL = 3;  // the year answer's peak memory over its size

const megabytes = (kb) => (kb / 1024).toFixed(1);

function statusKb(pid, key) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((entry) => entry.startsWith(key));
  return Number(line.split(/\s+/)[1]);
}

// 100,000 orders over the 365 days of 2025, each with one sale line.
function seedYear(host) {
  runSql(host, `INSERT INTO items (name, category, selling_price) VALUES ('Bread', 'Bakery', 12.5);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${YEAR_ORDERS})
INSERT INTO orders (date, payment_method, subtotal, total_amount, item_count, notes)
  SELECT date('2025-01-01', '+' || (i % 365) || ' days'), 'cash', 12.5, 12.5, 1, 'counter sale' FROM n;
INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, payment_method, order_id)
  SELECT 1, date, 1, 12.5, 12.5, 'cash', id FROM orders;`);
}

async function measureYear(host) {
  await invoke(host, 'orders_get_by_date', { date: '2025-01-01' });
  const before = statusKb(host.pid, 'VmRSS:');
  writeFileSync(`/proc/${host.pid}/clear_refs`, '5');
  const started = performance.now();
  const response = await fetch(`${host.url}/invoke/orders_get_by_date_range`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ start: '2025-01-01', end: '2025-12-31' }),
  });
  const text = await response.text();
  const seconds = (performance.now() - started) / 1000;
  const peakKb = statusKb(host.pid, 'VmHWM:') - before;
  const answerKb = Buffer.byteLength(text) / 1024;
  console.log(`a year of ${YEAR_ORDERS.toLocaleString('en')} orders: ${seconds.toFixed(2)} s, answer ${megabytes(answerKb)} MB,`
    + ` peak ${megabytes(peakKb)} MB above ${megabytes(before)} MB = ${(peakKb / answerKb).toFixed(2)} x the answer`
    + ` (goal: at most ${PEAK_GOAL})`);
}

// The till's and the history's everyday reads, round and round.
const everyday = [
  ['items_get_all', {}],
  ['orders_get_by_date', { date: '2025-03-01' }],
  ['orders_get_by_date_range', { start: '2025-03-01', end: '2025-03-07' }],
  ['customers_search', { query: 'a' }],
  ['cash_get_balance', {}],
  ['settings_get', {}],
];

// The host closes a kept-alive connection after a number of requests; a read sent on it just then
// is sent again (every request here only reads).
async function read(host, name, args, attempts = 3) {
  try {
    return await invoke(host, name, args);
  } catch (error) {
    if (error.cause?.code !== 'UND_ERR_SOCKET' || attempts === 1) throw error;
    return read(host, name, args, attempts - 1);
  }
}

async function measureRequests(host) {
  const before = statusKb(host.pid, 'VmRSS:');
  let sent = 0;
  const started = performance.now();
  const client = async () => {
    while (sent < REQUESTS) {
      const [name, args] = everyday[sent++ % everyday.length];
      await read(host, name, args);
    }
  };
  await Promise.all(Array.from({ length: CLIENTS }, client));
  const seconds = (performance.now() - started) / 1000;
  console.log(`${REQUESTS.toLocaleString('en')} requests from ${CLIENTS} clients in ${seconds.toFixed(1)} s:`
    + ` resident memory ${megabytes(before)} MB before, ${megabytes(statusKb(host.pid, 'VmRSS:'))} MB after`);
}

// The requests first, on a process that has answered nothing yet.
const host = await startHost();
try {
  await invoke(host, 'onboarding_complete');
  seedYear(host);
  await measureRequests(host);
  await measureYear(host);
} finally {
  await host.stop();
}
