// The copies of the settings page's backup card on the real backend: a copy made from the card
// shows in the list, newest first, with its date in the program's language and the size the
// backend lists; a restore runs only from its confirmation, puts the older data back in use at
// once and draws the page from it; a copy that cannot be restored says why and changes nothing.

import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { withBusinessPage } from './support/catalogue_pages.mjs';
import { invoke, openPage, startHost } from './support/host.mjs';
import { unlock } from './support/lock_screen.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;
const READY = '#backupCopies[aria-busy="false"]';

const rowCount = (page, count) => page.waitForFunction((n) =>
  document.querySelector('#backupCopies[aria-busy="false"]') && document.querySelectorAll('#backupCopies .backup-copy').length === n, count);
const toastCount = (page, count) => page.waitForFunction((n) => window.__toasts.length >= n, count);
const dialogTitle = (page, title) => page.waitForFunction((text) =>
  document.getElementById('modalOverlay').classList.contains('active') && document.getElementById('modalTitle').textContent === text, title);
const dialogClosed = (page) => page.waitForFunction(() => !document.getElementById('modalOverlay').classList.contains('active'));
const customerNames = async (host) => (await invoke(host, 'customers_get_all')).map((customer) => customer.name).sort();
const rows = (page) => page.$$eval('#backupCopies .backup-copy', (items) => items.map((item) => ({
  date: item.querySelector('.backup-copy-date').textContent,
  size: item.querySelector('.backup-copy-size').textContent,
  path: item.querySelector('[data-settings-action="restore-backup-copy"]').dataset.backupPath,
})));
// The date as the language writes it, from the browser's own formatter.
const dateIn = (page, locale, created) => page.evaluate(([language, moment]) => new Intl.DateTimeFormat(language, {
  year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric', calendar: 'gregory',
}).format(new Date(moment)), [locale, created]);

async function restoreRow(page, index) {
  await page.locator('#backupCopies [data-settings-action="restore-backup-copy"]').nth(index).click();
  await dialogTitle(page, 'Restore Backup Copy');
}

describe('the backup copies', () => {
  let host;
  before(async () => {
    host = await startHost();
    await invoke(host, 'settings_update', { settings: { business_name: 'Amina Bakery', currency: 'PKR' } });
    await invoke(host, 'customers_create', { customer: { name: 'Amina', phone: '03001234567' } });
  });
  after(() => host?.stop());

  test('makes copies that the list shows newest first, with their dates and the sizes the backend lists', async () => {
    await withBusinessPage(host, 'settings', READY, async (page) => {
      assert.equal(await page.textContent('#backupCopiesNone'), 'No copies yet.');
      await page.click('[data-settings-action="make-backup-copy"]');
      await rowCount(page, 1);
      await invoke(host, 'customers_create', { customer: { name: 'Later', phone: '03007654321' } });
      await invoke(host, 'settings_update', { settings: { business_name: 'Later Name', currency: 'PKR' } });
      await page.click('[data-settings-action="make-backup-copy"]');
      await rowCount(page, 2);
      assert.deepEqual(await recordedToasts(page), ['Copy made!', 'Copy made!']);

      const listed = await invoke(host, 'backup_get_list');
      assert.equal(listed.length, 2);
      assert.ok(listed[0].created > listed[1].created);
      const expected = [];
      for (const copy of listed) expected.push({ date: await dateIn(page, 'en-US', copy.created), size: copy.sizeFormatted, path: copy.path });
      assert.deepEqual(await rows(page), expected);
      for (const { size } of expected) assert.match(size, /^\d+\.\d\d (KB|MB)$/);
      if (SHOTS) await page.locator('#backupCard').screenshot({ path: join(SHOTS, 'backup-card.png') });
    });
  });

  test('writes the dates as the chosen language does', async () => {
    const [copy] = await invoke(host, 'backup_get_list');
    // Arabic writes western digits, as every Arabic screen does.
    for (const [language, locale] of [['de', 'de-DE'], ['ar', 'ar-SA-u-nu-latn']]) {
      await invoke(host, 'settings_update_language', { language });
      await withBusinessPage(host, 'settings', READY, async (page) => {
        const expected = await dateIn(page, locale, copy.created);
        assert.notEqual(expected, await dateIn(page, 'en-US', copy.created));
        assert.equal((await rows(page))[0].date, expected, language);
      });
    }
    await invoke(host, 'settings_update_language', { language: 'en' });
  });

  test('restores the older copy only from its confirmation, and the page shows its data at once', async () => {
    await withBusinessPage(host, 'settings', READY, async (page) => {
      const [, older] = await invoke(host, 'backup_get_list');
      const olderDate = (await rows(page))[1].date;
      await restoreRow(page, 1);
      assert.equal(await page.textContent('#modalBody .mb-2'),
        `The copy of ${olderDate} replaces this computer's current data. A copy of the current data is made first.`);
      await page.click('#modalBody [data-modal-action="close"]');
      await dialogClosed(page);
      assert.deepEqual(await customerNames(host), ['Amina', 'Later']);
      assert.equal((await invoke(host, 'backup_get_list')).length, 2);
      assert.deepEqual(await recordedToasts(page), []);

      await restoreRow(page, 1);
      await page.click('#confirmBtn');
      await dialogTitle(page, 'Backup Restored');
      assert.match(await page.textContent('#modalBody'),
        new RegExp(`^\\s*✅\\s*Backup restored successfully!\\s*Copy made on: ${olderDate.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\s*This computer now works with the backup's data\\.\\s*OK\\s*$`, 's'));
      assert.deepEqual(await customerNames(host), ['Amina']);
      assert.equal((await invoke(host, 'settings_get')).business_name, 'Amina Bakery');
      await page.waitForFunction(() => document.getElementById('business_name')?.value === 'Amina Bakery');
      await page.waitForFunction(() => document.querySelector('.logo-text').textContent === 'Amina Bakery');
      // The copy of the replaced data is listed too, and the restored copy is still there.
      await rowCount(page, 3);
      assert.ok((await rows(page)).some((row) => row.path === older.path));
      assert.deepEqual(await recordedToasts(page), ['Backup restored successfully!']);
    });
  });

  // The file of the newest copy changed after the list was drawn; the list is read again after.
  const refusals = [
    ['a copy removed meanwhile', (path) => rm(path), 'Backup file not found', -1],
    ['a copy overwritten meanwhile', (path) => writeFile(path, 'not a database at all'), 'Invalid backup file: not a database', 0],
  ];
  for (const [index, [name, damage, reason, rowChange]] of refusals.entries()) {
    test(`refuses ${name}, says why and keeps the data`, async () => {
      await invoke(host, 'customers_create', { customer: { name: `Kept ${name}`, phone: `0300111222${index}` } });
      const before = await customerNames(host);
      await withBusinessPage(host, 'settings', READY, async (page) => {
        const shown = await rows(page);
        await damage(shown[0].path);
        await restoreRow(page, 0);
        await page.click('#confirmBtn');
        await toastCount(page, 1);
        assert.deepEqual(await recordedToasts(page), [`Error restoring backup: ${reason}`]);
        assert.deepEqual(await customerNames(host), before);
        assert.equal((await invoke(host, 'backup_get_list')).length, shown.length + rowChange);
        await rowCount(page, shown.length + rowChange);
        assert.equal(await page.locator('#modalOverlay.active').count(), 0);
      });
    });
  }

  // Last, as the PIN lock stays on for the rest of the file.
  test('asks for the PIN first when PIN users exist; a cancelled PIN changes nothing', async () => {
    await invoke(host, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['settings'], createdBy: null });
    const before = await customerNames(host);
    const { browser, page } = await openPage(host);
    try {
      await unlock(page, '2580');
      await page.evaluate(() => app.navigateTo('settings'));
      await page.waitForSelector(READY);
      await recordToasts(page);
      const restore = page.locator('#backupCopies [data-settings-action="restore-backup-copy"]').last();
      await restore.click();
      await dialogTitle(page, '🔐 Verify PIN to Restore Backup');
      await page.click('#modalBody [data-modal-action="close"]');
      await dialogClosed(page);
      assert.deepEqual(await customerNames(host), before);

      await restore.click();
      await dialogTitle(page, '🔐 Verify PIN to Restore Backup');
      await page.click('#verifyPinInput');
      await page.keyboard.type('2580', { delay: 20 });
      await page.click('#verifyPinBtn');
      await dialogTitle(page, 'Restore Backup Copy');
      await page.click('#confirmBtn');
      await dialogTitle(page, 'Backup Restored');
      assert.deepEqual(await recordedToasts(page), ['Backup restored successfully!']);
      assert.deepEqual(await customerNames(host), ['Amina']);
    } finally {
      await browser.close();
    }
  });
});
