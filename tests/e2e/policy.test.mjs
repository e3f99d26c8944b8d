// The content-security policy sent with each page: script hashes computed from the files as they
// stand, the print page's inline-script hash and its per-load style nonce.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { openPage, startHost } from './support/host.mjs';
import { recordInvoke, recordedCalls } from './support/recorded_invoke.mjs';

const rendererDir = fileURLToPath(new URL('../../src/renderer/', import.meta.url));

const hashSource = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;

async function scriptFileHashes() {
  const entries = await readdir(rendererDir, { recursive: true });
  const scripts = entries.filter((entry) => entry.endsWith('.js'));
  return Promise.all(scripts.map(async (entry) => hashSource(await readFile(join(rendererDir, entry)))));
}

async function printInlineScript() {
  const page = await readFile(join(rendererDir, 'print.html'), 'utf8');
  const found = /<script>([\s\S]*?)<\/script>/.exec(page);
  return found[1];
}

function directives(policy) {
  return Object.fromEntries(policy.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...sources]) => [name, sources]));
}

let host;
before(async () => { host = await startHost(); });
after(async () => { await host?.stop(); });

async function served(path) {
  const response = await fetch(host.url + path);
  assert.equal(response.status, 200);
  return { policy: directives(response.headers.get('content-security-policy')), body: await response.text() };
}

describe('the main page', () => {
  test('carries a hash for every script file, no nonce, and blocks handler attributes', async () => {
    const { policy, body } = await served('/index.html');
    const hashes = await scriptFileHashes();
    assert.deepEqual(policy['script-src'].filter((source) => source.startsWith("'sha256-")).sort(), hashes.sort());
    assert.ok(policy['script-src'].includes("'self'"));
    assert.deepEqual(policy['script-src-attr'], ["'none'"]);
    assert.deepEqual(policy['style-src'], ["'self'", "'unsafe-inline'"]);
    assert.ok(!body.includes('nonce'));
  });
});

describe('the print page', () => {
  test('carries the script hashes, its inline hash, and blocks handler attributes', async () => {
    const { policy } = await served('/print.html');
    const expected = [...(await scriptFileHashes()), hashSource(await printInlineScript())];
    assert.deepEqual(policy['script-src'].filter((source) => source.startsWith("'sha256-")).sort(), expected.sort());
    assert.deepEqual(policy['script-src-attr'], ["'none'"]);
  });

  test('gives its style element a nonce that the policy lists and that changes on every load', async () => {
    const nonces = [];
    for (let load = 0; load < 3; load += 1) {
      const { policy, body } = await served('/print.html');
      const listed = policy['style-src'].filter((source) => source.startsWith("'nonce-"));
      assert.equal(listed.length, 1);
      const nonce = /<style nonce="([^"]+)">/.exec(body)[1];
      assert.equal(listed[0], `'nonce-${nonce}'`);
      nonces.push(nonce);
    }
    assert.equal(new Set(nonces).size, nonces.length);
  });

  const job = '<html><body><p id="job">receipt</p></body></html>';
  const loads = [
    { title: 'runs its inline script as built', change: (text) => text, runs: true },
    {
      title: 'does not run an inline script changed after the build',
      change: (text) => text.replace("invoke('get_print_html', {})", "invoke('get_print_html', { changed: 1 })"),
      runs: false,
    },
  ];
  for (const { title, change, runs } of loads) {
    test(title, async () => {
      const { browser, page } = await openPage(host, { path: '/styles/main.css' });
      try {
        await recordInvoke(page, { get_print_html: { resolve: job } });
        await page.addInitScript(() => { window.print = () => {}; });
        await page.route(`${host.url}/print.html`, async (route) => {
          const response = await route.fetch();
          await route.fulfill({ response, body: change(await response.text()) });
        });
        await page.goto(`${host.url}/print.html`);
        await page.waitForLoadState('load');
        assert.equal((await recordedCalls(page)).length, runs ? 1 : 0);
        assert.equal(await page.locator('#job').count(), runs ? 1 : 0);
        if (!runs) assert.equal(await page.locator('#status').textContent(), 'Loading print preview…');
      } finally {
        await browser.close();
      }
    });
  }
});
