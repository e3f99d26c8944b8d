// The Backup & Restore card of the settings page: export this terminal's data as an archive the
// user keeps elsewhere, and, after the PIN check, import one in place of the current data. The
// backend puts the imported data in use at once, so the page then draws itself and the shell's
// settings afresh from it. A client terminal's own database is not the shop's: there the card only
// says that the shop's data is backed up on the server computer.
// Defines: on SettingsPage, the prototype method renderBackupCard and the static methods
//          showBackupDone, exportBackup, backupDateText and importBackup.
// Uses:    SettingsPage, settingsErrorText, settingsBusy (settings.js), window.api, app
//          (loadSettings), t, Utils, Toast, Modal, PinVerify (toolkit scripts).

'use strict';

Object.assign(SettingsPage.prototype, {
    renderBackupCard() {
        const esc = Utils.escapeHtml;
        const header = `<div class="card-header"><h3 class="card-title">💾 ${esc(t('settings.backupRestore'))}</h3></div>`;
        if (this.usesServerData) {
            return `<div class="card settings-card" id="backupCard">${header}
                <p class="text-muted" id="backupOnServer">${esc(t('settings.backupOnServer'))}</p>
            </div>`;
        }
        return `<div class="card settings-card" id="backupCard">${header}
            <p class="text-muted">${esc(t('settings.backupDesc'))}</p>
            <div class="backup-actions">
                <button type="button" class="btn btn-success" data-settings-action="export-backup">📥 ${esc(t('settings.exportBackup'))}</button>
                <button type="button" class="btn btn-warning" data-settings-action="import-backup">📤 ${esc(t('settings.importBackup'))}</button>
            </div>
            <p class="backup-hint text-muted"><strong>${esc(t('settings.export'))}:</strong> ${esc(t('settings.exportHint'))}<br>
                <strong>${esc(t('settings.import'))}:</strong> ${esc(t('settings.importHint'))}</p>
        </div>`;
    },
});

Object.assign(SettingsPage, {
    // A dialog with a large check mark, the given lines and one primary button that closes it.
    showBackupDone(title, lines, buttonText) {
        Modal.open(title, `<div class="backup-done">
                <div class="backup-done-icon">✅</div>
                ${lines}
            </div>
            <div class="modal-footer">
                <button type="button" class="btn btn-primary" data-modal-action="close">${Utils.escapeHtml(buttonText)}</button>
            </div>`);
    },

    exportBackup(button) {
        return settingsBusy(button, async () => {
            const esc = Utils.escapeHtml;
            Toast.info(t('settings.preparingBackupExport'));
            try {
                const result = await window.api.backup.export();
                if (result && result.cancelled === true) return;
                if (!(result && result.success === true)) {
                    Toast.error((result && result.error) || t('settings.exportFailed'));
                    return;
                }
                const size = String(result.sizeFormatted);
                Toast.success(`${t('settings.backupExported')} (${size})`);
                SettingsPage.showBackupDone(t('settings.backupExportedTitle'),
                    `<p>${esc(t('settings.backupSavedNote'))}</p>
                    <p class="text-muted">${esc(t('settings.backupFileSize'))}<strong>${esc(size)}</strong><br>${esc(t('settings.backupKeepSafe'))}</p>`,
                    t('settings.done'));
            } catch (error) {
                Toast.error(t('settings.exportError') + settingsErrorText(error));
            }
        });
    },

    // The date the archive was made, in the program's language, or "Unknown".
    backupDateText(manifest) {
        const date = manifest && typeof manifest === 'object' ? manifest.exportDate : undefined;
        if (!date) return t('settings.backupDateUnknown');
        return Utils.formatWith(date, 'numericDateTime') || t('settings.backupDateUnknown');
    },

    importBackup(button) {
        PinVerify.verify(t('settings.verifyPinToImportBackup'), () => settingsBusy(button, async () => {
            const esc = Utils.escapeHtml;
            Toast.info(t('settings.selectBackupToImport'));
            try {
                const result = await window.api.backup.import();
                if (result && result.cancelled === true) return;
                if (!(result && result.success === true)) {
                    Toast.error((result && result.error) || t('settings.importFailed'));
                    return;
                }
                Toast.success(t('settings.backupImported'));
                // The page still shows the replaced data, which a save would write back.
                if (window.app) {
                    await app.loadSettings();
                    if (app.currentPage === 'settings') SettingsPage.redraw();
                }
                SettingsPage.showBackupDone(t('settings.backupImportedTitle'),
                    `<p>${esc(t('settings.backupImported'))}</p>
                    <p class="text-muted">${esc(t('settings.originalBackupDateIs'))}<strong>${esc(SettingsPage.backupDateText(result.manifest))}</strong><br><br>${esc(t('settings.backupDataInUse'))}</p>`,
                    t('common.ok'));
            } catch (error) {
                Toast.error(t('settings.importError') + settingsErrorText(error));
            }
        }));
    },
});
