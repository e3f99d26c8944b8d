// The test host's stand-ins for the desktop: with a platform log every thing the program would
// open and every dialog it would show is written there, and opening counts as success; with a
// dialog path every save dialog answers that path; with neither, dialogs are cancelled. The pages
// hand the web view each language they switch to, for its date fields' order.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { countPendingCommands, pageSettled } from './support/pending_commands.mjs';

const csv = { payload: { defaultFilename: 'orders.csv', content: 'id,total\n1,9.5\n' } };
const logLines = async (file) => (await readFile(file, 'utf8')).trim().split('\n').map((line) => JSON.parse(line));

describe('with a platform log and a dialog path', () => {
  let dir;
  let host;
  before(async () => {
    dir = await mkdtemp(join(tmpdir(), 'tillora-platform-'));
    host = await startHost({
      env: { TILLORA_TEST_PLATFORM_LOG: join(dir, 'platform.log'), TILLORA_TEST_DIALOG_PATH: join(dir, 'saved.csv') },
    });
  });
  after(async () => {
    await host?.stop();
    await rm(dir, { recursive: true, force: true });
  });

  test('opening is logged and succeeds, and a save dialog is logged and answers the path', async () => {
    const report = await invoke(host, 'reports_generate', { date: '2024-05-17' });
    await invoke(host, 'reports_open_file', { filePath: report.filePath });
    await invoke(host, 'reports_open_folder');
    const saved = await invoke(host, 'app_save_text_file', csv);
    assert.deepEqual(saved, { success: true, path: join(dir, 'saved.csv') });
    assert.equal(await readFile(join(dir, 'saved.csv'), 'utf8'), csv.payload.content);

    const lines = await logLines(join(dir, 'platform.log'));
    assert.deepEqual(lines.slice(0, 2).map((line) => Object.keys(line)), [['open_path'], ['open_path']]);
    assert.equal(lines[0].open_path, report.filePath);
    assert.ok(report.filePath.startsWith(lines[1].open_path));
    assert.deepEqual(lines[2], {
      dialog: 'save', title: 'Export CSV', proposed_name: 'orders.csv', filters: [{ name: 'CSV', extensions: ['csv'] }],
    });
  });
});

describe('with a platform log, the pages', () => {
  let dir;
  let host;
  let browser;
  before(async () => {
    dir = await mkdtemp(join(tmpdir(), 'tillora-platform-'));
    host = await startHost({ env: { TILLORA_TEST_PLATFORM_LOG: join(dir, 'platform.log') } });
    await invoke(host, 'onboarding_complete');
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    await rm(dir, { recursive: true, force: true });
  });

  test('hand the web view the tag of each language they switch to, Arabic with its western-digit order', async () => {
    let page;
    ({ browser, page } = await openPage(host, {
      prepare: (opening, context) => context.addInitScript(countPendingCommands),
    }));
    await page.waitForFunction(() => window.app && app.isUnlocked === true);
    const tags = async () => (await logLines(join(dir, 'platform.log'))).map((line) => line.page_language);
    assert.equal((await tags()).at(-1), 'en-US');
    const expected = [['de', 'de-DE'], ['ur', 'ur-PK'], ['ar', 'en-GB'], ['hi', 'hi-IN'], ['en', 'en-US']];
    for (const [code, tag] of expected) {
      assert.equal(await page.evaluate((language) => app.changeLanguage(language), code), true);
      // The hand-over runs beside the switch: its line is in the log once its answer is back.
      assert.equal(await pageSettled(page), true);
      assert.equal((await tags()).at(-1), tag, code);
    }
  });
});

describe('without either variable', () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { await host?.stop(); });

  test('a save dialog is cancelled and nothing is written', async () => {
    assert.deepEqual(await invoke(host, 'app_save_text_file', csv), { cancelled: true });
  });
});
