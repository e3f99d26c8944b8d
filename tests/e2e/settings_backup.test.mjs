// The Backup & Restore card of the settings page on the real backend, whose dialogs answer the
// test's archive path: an export names its size in the toast and the dialog; an import asks for
// the PIN first when PIN users exist, shows the archive's date, says that the imported data is in
// use, and the running program and the page answer it at once; a refused archive shows the
// backend's text after the prefix.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

async function openSettings(host) {
  const opened = await openPage(host, { path: '/test-host/invoke.js' });
  const { page } = opened;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(host.url + '/index.html');
  return { ...opened, errors };
}

async function enterSettings(page) {
  await page.waitForFunction(() => app.isUnlocked === true);
  await page.evaluate(() => app.navigateTo('settings'));
  await page.waitForSelector('#backupCard [data-settings-action="import-backup"]');
  await recordToasts(page);
}

const toastCount = (page, count) => page.waitForFunction((n) => window.__toasts.length >= n, count);
const dialogTitle = (page, title) => page.waitForFunction((text) =>
  document.getElementById('modalOverlay').classList.contains('active') && document.getElementById('modalTitle').textContent === text, title);
const dialogLog = async (file) => (await readFile(file, 'utf8').catch(() => '')).trim().split('\n').filter(Boolean)
  .map((line) => JSON.parse(line)).filter((line) => line.dialog);

describe('the backup card', () => {
  let dir;
  let host;
  let archive;
  let log;
  before(async () => {
    dir = await mkdtemp(join(tmpdir(), 'tillora-backup-'));
    archive = join(dir, 'shop.zip');
    log = join(dir, 'platform.log');
    host = await startHost({ env: { TILLORA_TEST_DIALOG_PATH: archive, TILLORA_TEST_PLATFORM_LOG: log } });
    await invoke(host, 'onboarding_complete');
    await invoke(host, 'settings_update', { settings: { business_name: 'Amina Bakery', currency: 'PKR' } });
    await invoke(host, 'customers_create', { customer: { name: 'Amina', phone: '03001234567' } });
  });
  after(async () => {
    await host?.stop();
    await rm(dir, { recursive: true, force: true });
  });

  test('exports an archive, with its size in the toast and the dialog', async () => {
    const { browser, page, errors } = await openSettings(host);
    try {
      await enterSettings(page);
      assert.deepEqual(await page.$$eval('#backupCard .backup-actions button', (buttons) => buttons.map((b) => b.textContent)),
        ['📥 Export Backup', '📤 Import Backup']);
      if (SHOTS) await page.locator('#backupCard').screenshot({ path: join(SHOTS, 'settings-backup-card.png') });
      await page.click('[data-settings-action="export-backup"]');
      await dialogTitle(page, 'Backup Exported');
      if (SHOTS) await page.screenshot({ path: join(SHOTS, 'settings-backup-exported.png') });
      const size = await page.textContent('#modalBody strong');
      assert.match(size, /^\d+\.\d\d (Bytes|KB|MB)$/);
      assert.ok((await stat(archive)).size > 0);
      assert.deepEqual(await recordedToasts(page), ['Preparing backup for export...', `Backup exported successfully! (${size})`]);
      assert.match(await page.textContent('#modalBody'), /Your backup has been saved!\s*File size: .*Keep this file safe\./s);
      await page.click('#modalBody [data-modal-action="close"]');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('imports an archive, says that its data is in use, and the program and the page show it at once', async () => {
    await invoke(host, 'customers_create', { customer: { name: 'Later', phone: '03007654321' } });
    await invoke(host, 'settings_update', { settings: { business_name: 'Later Name', currency: 'PKR' } });
    const { browser, page, errors } = await openSettings(host);
    try {
      await enterSettings(page);
      assert.equal(await page.inputValue('#business_name'), 'Later Name');
      await page.click('[data-settings-action="import-backup"]');
      await dialogTitle(page, 'Backup Imported');
      const date = await page.textContent('#modalBody strong');
      assert.notEqual(date, 'Unknown');
      assert.match(await page.textContent('#modalBody'),
        /^\s*✅\s*Backup imported successfully!\s*Original backup date: .+This computer now works with the backup's data\.\s*OK\s*$/s);
      assert.doesNotMatch(await page.textContent('#modalOverlay'), /restart/i);
      assert.deepEqual(await recordedToasts(page), ['Select a backup file to import...', 'Backup imported successfully!']);
      assert.deepEqual((await invoke(host, 'customers_get_all')).map((c) => c.name), ['Amina']);
      // The page and the shell are drawn again from the imported data, so a save keeps it.
      await page.waitForFunction(() => document.getElementById('business_name')?.value === 'Amina Bakery');
      await page.waitForFunction(() => document.querySelector('.logo-text').textContent === 'Amina Bakery');
      if (SHOTS) await page.screenshot({ path: join(SHOTS, 'settings-backup-imported.png') });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('asks for the PIN first when PIN users exist; a cancelled PIN opens no file dialog', async () => {
    await invoke(host, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['settings'], createdBy: null });
    const { browser, page, errors } = await openSettings(host);
    try {
      await lockScreenShown(page);
      await page.fill('#pinInput', '2580');
      await page.press('#pinInput', 'Enter');
      await enterSettings(page);
      const dialogsBefore = (await dialogLog(log)).length;
      await page.click('[data-settings-action="import-backup"]');
      await dialogTitle(page, '🔐 Verify PIN to Import Backup');
      await page.click('#modalBody [data-modal-action="close"]');
      assert.deepEqual(await recordedToasts(page), []);
      assert.equal((await dialogLog(log)).length, dialogsBefore);

      await page.click('[data-settings-action="import-backup"]');
      await dialogTitle(page, '🔐 Verify PIN to Import Backup');
      await page.fill('#verifyPinInput', '2580');
      await page.click('#verifyPinBtn');
      await dialogTitle(page, 'Backup Imported');
      assert.equal((await dialogLog(log)).length, dialogsBefore + 1);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('a refused archive shows the backend text after the prefix and changes nothing', async () => {
    await writeFile(archive, 'not an archive');
    const { browser, page, errors } = await openSettings(host);
    try {
      await enterSettings(page);
      await page.click('[data-settings-action="import-backup"]');
      await toastCount(page, 2);
      assert.deepEqual(await recordedToasts(page), ['Select a backup file to import...', 'Error importing backup: Not a zip archive']);
      assert.deepEqual((await invoke(host, 'customers_get_all')).map((c) => c.name), ['Amina']);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
});
