// The Google Drive card of the settings page and the sidebar's Drive status on the real backend,
// whose Google addresses point at a loopback fake of the revoke and Drive endpoints: the client
// file is checked before it is stored, a connected terminal says so in the sidebar and the card,
// a sync counts what reached Drive, and a change of account disconnects after the confirmation.

import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { loadTable } from './support/locale_tables.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;
const CLIENT = JSON.stringify({ web: { client_id: 'page-client', client_secret: 'page-secret' } });

// Google's revoke and Drive endpoints, as far as an upload and a disconnection need them.
async function startGoogleFake() {
  const requests = [];
  let next = 0;
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      requests.push({ method: request.method, path: request.url.split('?')[0], body });
      response.setHeader('Content-Type', 'application/json');
      if (request.method === 'GET') response.end('{"files":[]}');
      else response.end(JSON.stringify({ id: `item-${++next}` }));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, stop: () => new Promise((resolve) => server.close(resolve)) };
}

async function connectDrive(host) {
  await invoke(host, 'gdrive_save_client_secrets', { json: CLIENT });
  const folder = await invoke(host, 'gdrive_get_credentials_path');
  await writeFile(join(folder, 'token.json'), '{"access_token":"page-access"}');
  await invoke(host, 'gdrive_save_client_secrets', { json: CLIENT });  // reads the token too
}

async function openSettings(host) {
  const opened = await openPage(host, { viewport: { width: 1400, height: 900 } });
  const { page } = opened;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.waitForFunction(() => app.isUnlocked === true);
  await page.evaluate(() => app.navigateTo('settings'));
  await page.waitForSelector('#gdriveCard .badge');
  await recordToasts(page);
  return { ...opened, errors };
}

const sidebar = (page) => page.$eval('#connectionStatus', (status) => ({
  dot: [...status.querySelector('.status-dot').classList].filter((name) => name !== 'status-dot'),
  text: status.querySelector('.status-text').textContent,
}));
const sidebarSays = (page, text) => page.waitForFunction((wanted) =>
  document.querySelector('#connectionStatus .status-text').textContent === wanted, text);
const toastCount = (page, count) => page.waitForFunction((n) => window.__toasts.length >= n, count);

describe('the Google Drive card', () => {
  let google;
  let host;
  before(async () => {
    google = await startGoogleFake();
    host = await startHost({ env: { TILLORA_GOOGLE_ENDPOINTS: google.url } });
    await invoke(host, 'onboarding_complete');
  });
  after(async () => {
    await host?.stop();
    await google?.stop();
  });

  test('the set-up view stores only a client file and then offers the connection', async () => {
    const { browser, page, errors } = await openSettings(host);
    try {
      await sidebarSays(page, 'Google Drive: Offline');
      assert.deepEqual(await sidebar(page), { dot: ['offline'], text: 'Google Drive: Offline' });
      assert.equal(await page.textContent('#gdriveCard .badge'), 'Not Connected');
      assert.equal(await page.isVisible('#gdriveStep2'), false);
      assert.equal(await page.$$eval('#gdriveCard ol li', (items) => items.length), 8);
      if (SHOTS) await page.locator('#gdriveCard').screenshot({ path: join(SHOTS, 'settings-drive-setup.png') });

      const refused = [
        ['not json', '{"installed":', 'Invalid JSON file'],
        ['null', 'null', 'Invalid JSON file'],
        ['no client member', '{"other":{"client_id":"x"}}', 'Invalid credentials file. Please download OAuth client credentials from Google Cloud Console.'],
        ['empty members', '{"installed":"","web":0}', 'Invalid credentials file. Please download OAuth client credentials from Google Cloud Console.'],
      ];
      for (const [index, [name, text, toast]] of refused.entries()) {
        await page.setInputFiles('#credentialsFile', { name: `${name}.json`, mimeType: 'application/json', buffer: Buffer.from(text) });
        await toastCount(page, index + 1);
        assert.equal((await recordedToasts(page))[index], toast, name);
      }
      await assert.rejects(invoke(host, 'gdrive_get_auth_url'), /Client secrets not configured/);
      assert.equal(await page.isVisible('#gdriveStep2'), false);

      await page.setInputFiles('#credentialsFile', { name: 'client_secrets.json', mimeType: 'application/json', buffer: Buffer.from(CLIENT) });
      await page.waitForSelector('#gdriveStep2', { state: 'visible' });
      assert.equal((await recordedToasts(page)).at(-1), 'Credentials uploaded! Now click "Connect Google Drive"');
      assert.match((await invoke(host, 'gdrive_get_auth_url')).url, /client_id=page-client/);

      await page.click('[data-settings-action="drive-connect"]');
      await page.waitForSelector('#modalBody [data-drive-action="authorize"]');
      assert.equal(await page.textContent('#modalTitle'), 'Connect Google Drive');
      if (SHOTS) await page.screenshot({ path: join(SHOTS, 'settings-drive-connect-dialog.png') });
      await page.click('#modalBody [data-modal-action="close"]');
      await page.waitForSelector('#modalOverlay:not(.active)', { state: 'attached' });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('a connected terminal shows it, and a sync counts what reached Drive', async () => {
    await connectDrive(host);
    const made = [];
    for (const date of ['2024-05-01', '2024-05-02', '2024-05-03']) made.push((await invoke(host, 'reports_generate', { date })).filePath);
    await rm(made[1]);
    const { browser, page, errors } = await openSettings(host);
    try {
      await sidebarSays(page, 'Google Drive: Connected');
      assert.deepEqual(await sidebar(page), { dot: ['online'], text: 'Google Drive: Connected' });
      assert.equal(await page.textContent('#gdriveCard .badge'), 'Connected');
      assert.match(await page.textContent('#gdriveCard .text-success'), /Google Drive is connected\./);
      if (SHOTS) await page.locator('#gdriveCard').screenshot({ path: join(SHOTS, 'settings-drive-connected.png') });

      const syncs = [
        [() => {}, 'Synced 2, failed 1'],
        [() => invoke(host, 'reports_generate', { date: '2024-05-02' }), 'Synced 1 report(s) successfully!'],
        [() => {}, 'No pending reports to sync'],
      ];
      for (const [index, [before, toast]] of syncs.entries()) {
        await before();
        await page.click('[data-settings-action="drive-sync"]');
        await toastCount(page, 2 * (index + 1));
        assert.deepEqual((await recordedToasts(page)).slice(-2), ['Syncing pending reports...', toast]);
      }
      const uploads = google.requests.filter((request) => request.path === '/upload/drive/v3/files');
      assert.equal(uploads.length, 3);
      assert.ok(uploads.every((request) => request.body.includes('"name":"Business_Report_2024-05-0')));
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('changing the account asks first, then disconnects and shows the set-up view', async () => {
    await connectDrive(host);
    const { browser, page, errors } = await openSettings(host);
    try {
      await sidebarSays(page, 'Google Drive: Connected');
      await page.click('[data-settings-action="drive-change"]');
      await page.waitForSelector('#confirmBtn');
      assert.equal(await page.textContent('#modalTitle'), 'Change Google Drive Account');
      await page.click('#modalBody [data-modal-action="close"]');
      assert.equal(await invoke(host, 'gdrive_is_connected'), true, 'Cancel keeps the account');

      await page.click('[data-settings-action="drive-change"]');
      await page.click('#confirmBtn');
      await sidebarSays(page, 'Google Drive: Offline');
      await page.waitForFunction(() => document.querySelector('#gdriveCard .badge')?.textContent === 'Not Connected');
      assert.deepEqual(await sidebar(page), { dot: ['offline'], text: 'Google Drive: Offline' });
      assert.ok((await recordedToasts(page)).includes('Google Drive disconnected'));
      assert.equal(await invoke(host, 'gdrive_is_connected'), false);
      const revoke = google.requests.filter((request) => request.path === '/revoke');
      assert.deepEqual(revoke.at(-1), { method: 'POST', path: '/revoke', body: 'token=page-access' });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('in German the connected card, its sync and the change of account speak German', async () => {
    const german = loadTable('de').declared.settings;
    await connectDrive(host);
    await invoke(host, 'settings_update_language', { language: 'de' });
    const { browser, page, errors } = await openSettings(host);
    try {
      const card = await page.$eval('#gdriveCard', (element) => ({
        badge: element.querySelector('.badge').textContent,
        hint: element.querySelector('.text-success').textContent,
        buttons: [...element.querySelectorAll('.backup-actions button')].map((button) => button.textContent),
      }));
      assert.deepEqual(card, {
        badge: german.connected,
        hint: `✅ ${german.driveConnectedHint}`,
        buttons: [`🔄 ${german.syncPendingReports}`, `🔄 ${german.changeAccount}`],
      });
      await page.click('[data-settings-action="drive-sync"]');
      await toastCount(page, 2);
      assert.deepEqual(await recordedToasts(page), [german.syncingPendingReports, german.noPendingReports]);
      await page.click('[data-settings-action="drive-change"]');
      await page.waitForSelector('#confirmBtn');
      assert.equal(await page.textContent('#modalTitle'), german.changeGoogleDriveAccount);
      assert.equal(await page.textContent('#modalBody .mb-2'), german.disconnectWarning);
      await page.click('#confirmBtn');
      await toastCount(page, 3);
      assert.equal((await recordedToasts(page)).at(-1), german.googleDriveDisconnectedToast);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
      await invoke(host, 'settings_update_language', { language: 'en' });
    }
  });
});
