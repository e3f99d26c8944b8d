// The backup card of a client terminal paired with a LAN server, on the real backend of both: the
// shop's data lives on the server computer, so the client's card says that it is backed up there
// and offers no export or import of the client's own, unused database, whose backup commands
// refuse as well; the server terminal's card keeps both.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { withBusinessPage } from './support/catalogue_pages.mjs';
import { invoke } from './support/host.mjs';
import { startClient, startLanServer } from './support/paired_terminals.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

const ON_SERVER = "The shop's data lives on the server computer and is backed up there: export and import backups in Settings on the server computer.";
const REFUSED = "This computer uses the shop's data on the server computer: make and restore backups there";

describe("a client terminal's backup card", () => {
  let lan;
  let client;
  before(async () => {
    lan = await startLanServer();
    client = await startClient(lan.url, lan.pairingKey);
  });
  after(async () => {
    await client?.stop();
    await lan?.server.stop();
  });

  test('says that the shop is backed up on the server computer and offers no export or import', async () => {
    await withBusinessPage(client, 'settings', '#backupCard #backupOnServer', async (page) => {
      assert.equal(await page.textContent('#backupCard .card-title'), '💾 Backup & Restore');
      assert.equal(await page.textContent('#backupOnServer'), ON_SERVER);
      assert.equal(await page.locator('#backupCard button').count(), 0);
      if (SHOTS) await page.locator('#backupCard').screenshot({ path: `${SHOTS}/client-backup-card.png` });
    });
  });

  test("refuses every backup of the client's own data in the backend too", async () => {
    for (const [name, args] of [['backup_export', {}], ['backup_import', {}], ['backup_create', {}],
      ['backup_restore', { backupPath: '/nowhere/business_backup_x.db' }]]) {
      await assert.rejects(invoke(client, name, args), (error) => error.message === REFUSED, name);
    }
    assert.deepEqual(await invoke(client, 'backup_get_list'), []);
  });

  test("the server terminal's card keeps its export and import", async () => {
    await withBusinessPage(lan.server, 'settings', '#backupCard [data-settings-action="import-backup"]', async (page) => {
      assert.deepEqual(await page.$$eval('#backupCard .backup-actions button', (buttons) => buttons.map((b) => b.textContent)),
        ['📥 Export Backup', '📤 Import Backup']);
      assert.equal(await page.locator('#backupOnServer').count(), 0);
    });
  });
});
