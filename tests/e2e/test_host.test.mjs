// The loopback test host itself: many keep-alive clients at once, only its own origin, and
// arguments nested too deeply.

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import { startHost } from './support/host.mjs';

let host;
before(async () => { host = await startHost(); });
after(async () => { await host?.stop(); });

// One request on the agent's connections; answers { status, body }.
function request(agent, path, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const sent = http.request({ host: '127.0.0.1', port: host.port, path, method, headers, agent }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body: text }));
    });
    sent.on('error', reject);
    sent.end(body);
  });
}

test('a new client is answered while 64 keep-alive clients hold their connections open', async () => {
  const agents = Array.from({ length: 64 }, () => new http.Agent({ keepAlive: true, maxSockets: 1 }));
  const closed = [];
  const answers = await Promise.all(agents.map((agent) => request(agent, '/invoke/app_get_version', { method: 'POST' })));
  assert.ok(answers.every(({ status }) => status === 200));
  for (const agent of agents) {
    for (const sockets of Object.values(agent.freeSockets)) {
      for (const socket of sockets) socket.once('close', () => closed.push(socket));
    }
  }
  const newcomer = new http.Agent({ keepAlive: false });
  const answer = await request(newcomer, '/invoke/app_get_version', { method: 'POST' });
  assert.equal(answer.status, 200);
  // A host with too few threads answers the newcomer only once idle connections have timed out.
  assert.equal(closed.length, 0);
  for (const agent of agents) agent.destroy();
});

test('refuses a request from any other origin', async () => {
  const agent = new http.Agent();
  const cases = [
    [{}, 200],
    [{ Origin: host.url }, 200],
    [{ Origin: 'http://example.com' }, 403],
    [{ Origin: `http://localhost:${host.port}` }, 403],
    [{ Origin: 'null' }, 403],
  ];
  for (const [headers, status] of cases) {
    for (const [method, path] of [['POST', '/invoke/app_get_version'], ['GET', '/index.html']]) {
      const answer = await request(agent, path, { method, headers });
      assert.equal(answer.status, status, `${method} ${path} ${JSON.stringify(headers)}`);
    }
  }
});

test('refuses arguments nested too deeply and goes on answering', async () => {
  const agent = new http.Agent();
  const deep = `{"item":${'['.repeat(100000)}${']'.repeat(100000)}}`;
  const refused = await request(agent, '/invoke/items_create', { method: 'POST', body: deep });
  assert.deepEqual(JSON.parse(refused.body), { error: 'the request body is not JSON: JSON nested deeper than 256 levels' });
  const answer = await request(agent, '/invoke/app_get_version', { method: 'POST' });
  assert.equal(answer.status, 200);
});

test('takes a command body only when it is exactly one JSON value', async () => {
  const agent = new http.Agent({ keepAlive: false });
  const call = async (name, body) => JSON.parse((await request(agent, `/invoke/${name}`, { method: 'POST', body })).body);
  const { ok: item } = await call('items_create', JSON.stringify({
    item: { name: 'Tea', category: 'Drinks', cost_price: 1, selling_price: 2, unit_type: 'piece', low_stock_threshold: 0 },
  }));
  await call('inventory_adjust_stock', JSON.stringify({ itemId: item.id, quantity: 5, notes: null }));
  const order = JSON.stringify({
    orderData: { date: '2026-12-17', items: [{ item_id: item.id, quantity: 1, selling_price: 2 }], payment_method: 'cash' },
  });
  const settings = JSON.stringify({ settings: { bakery_name: 'Changed' } });
  const before = (await call('settings_get', '')).ok;
  const trailers = [['a NUL and text', '\u0000{"x":1}'], ['a NUL alone', '\u0000'], ['text', ' x'], ['a second value', ' {}']];
  for (const [what, trailer] of trailers) {
    for (const [name, body] of [['orders_create', order], ['settings_update', settings]]) {
      const answer = await call(name, body + trailer);
      assert.match(answer.error ?? '', /^the request body is not JSON: /, `${name} + ${what}`);
    }
  }
  assert.deepEqual((await call('orders_get_by_date', JSON.stringify({ date: '2026-12-17' }))).ok, []);
  assert.deepEqual((await call('settings_get', '')).ok, before);
  // White space after the value is still one value.
  const stored = await call('orders_create', `${order} \r\n`);
  assert.ok('ok' in stored, JSON.stringify(stored));
});

test('keeps the last printed document for GET /test-host/printed', async () => {
  const agent = new http.Agent({ keepAlive: false });
  const html = '<!DOCTYPE html><html><body><p>Printed &amp; kept</p></body></html>';
  const printed = await request(agent, '/invoke/print_html', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ html }),
  });
  assert.deepEqual(JSON.parse(printed.body), { ok: null });
  const answer = await request(agent, '/test-host/printed');
  assert.deepEqual(answer, { status: 200, body: html });
});
