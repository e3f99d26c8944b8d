// The Backup & Restore card of the settings page: the copies this terminal keeps in its backups
// folder, newest first, with a button that makes one and a restore of each after the PIN check
// and a confirmation; and the archive the user exports to keep elsewhere or, after the PIN check,
// imports in place of the current data. The backend puts restored or imported data in use at
// once, so the page then draws itself and the shell's settings afresh from it. A client
// terminal's own database is not the shop's: there the card only says that the shop's data is
// backed up on the server computer.
// Defines: SettingsBackupCard (the page's backup card, page.backupCard: its markup, list of
//          copies, click actions and requests).
// Uses:    the page's container; SettingsPage (redraw, current), settingsErrorText, settingsBusy
//          (settings.js), window.api, app (loadSettings, isCurrentPage, currentPage), t, Utils,
//          Toast, Modal, PinVerify (toolkit scripts).

'use strict';

class SettingsBackupCard {
    constructor(page) {
        this.page = page;
        // True on a client terminal, whose data commands go to its server.
        this.usesServerData = false;
        // The number of the newest read of the list of copies.
        this.copiesRead = 0;
    }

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
            <div class="backup-copies-head">
                <h4 class="backup-copies-title">${esc(t('settings.backupCopies'))}</h4>
                <button type="button" class="btn btn-secondary btn-sm" data-settings-action="make-backup-copy">➕ ${esc(t('settings.makeBackupCopy'))}</button>
            </div>
            <div id="backupCopies" class="backup-copies" aria-busy="true"><div class="spinner"></div></div>
        </div>`;
    }

    // Fills the list of copies. Only the newest read draws, so a list read before a new copy was
    // made never replaces the list that shows it.
    async loadBackupCopies() {
        if (this.usesServerData) return;
        const read = (this.copiesRead || 0) + 1;
        this.copiesRead = read;
        let markup;
        try {
            markup = this.backupCopiesMarkup(await window.api.backup.getList());
        } catch (error) {
            markup = `<p class="text-danger" id="backupCopiesError">${Utils.escapeHtml(t('settings.backupCopiesError') + settingsErrorText(error))}</p>`;
        }
        if (read !== this.copiesRead || (window.app && !app.isCurrentPage(this.page))) return;
        const list = this.page.container.querySelector('#backupCopies');
        list.innerHTML = markup;
        list.setAttribute('aria-busy', 'false');
    }

    actions() {
        return {
            'export-backup': (control) => this.exportBackup(control),
            'import-backup': (control) => this.importBackup(control),
            'make-backup-copy': (control) => this.makeBackupCopy(control),
            'restore-backup-copy': (control) => this.restoreBackupCopy(control),
        };
    }

    // The copies as the backend lists them, newest first: the date in the program's language and
    // the size as the backend writes it, so the card and every backup answer name one size.
    backupCopiesMarkup(copies) {
        const esc = Utils.escapeHtml;
        if (!Array.isArray(copies) || copies.length === 0) {
            return `<p class="text-muted" id="backupCopiesNone">${esc(t('settings.backupCopiesNone'))}</p>`;
        }
        const rows = copies.map((copy) => `<li class="backup-copy">
                <span class="backup-copy-date">${esc(this.backupDateText(copy.created))}</span>
                <span class="backup-copy-size">${esc(copy.sizeFormatted)}</span>
                <button type="button" class="btn btn-warning btn-sm" data-settings-action="restore-backup-copy"
                    data-backup-path="${esc(copy.path)}" data-backup-created="${esc(copy.created)}">↩️ ${esc(t('settings.restoreBackupCopy'))}</button>
            </li>`).join('');
        return `<ul class="backup-copy-list">${rows}</ul>`;
    }

    // A dialog with a large check mark, the given lines and one primary button that closes it.
    showBackupDone(title, lines, buttonText) {
        Modal.open(title, `<div class="backup-done">
                <div class="backup-done-icon">✅</div>
                ${lines}
            </div>
            <div class="modal-footer">
                <button type="button" class="btn btn-primary" data-modal-action="close">${Utils.escapeHtml(buttonText)}</button>
            </div>`);
    }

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
                this.showBackupDone(t('settings.backupExportedTitle'),
                    `<p>${esc(t('settings.backupSavedNote'))}</p>
                    <p class="text-muted">${esc(t('settings.backupFileSize'))}<strong>${esc(size)}</strong><br>${esc(t('settings.backupKeepSafe'))}</p>`,
                    t('settings.done'));
            } catch (error) {
                Toast.error(t('settings.exportError') + settingsErrorText(error));
            }
        });
    }

    // The moment an archive or a copy was made, in the program's language, or "Unknown".
    backupDateText(date) {
        if (!date) return t('settings.backupDateUnknown');
        return Utils.formatWith(date, 'numericDateTime') || t('settings.backupDateUnknown');
    }

    // After a restore or an import: the page still shows the replaced data, which a save would
    // write back, so the shell's settings and the page are read afresh; then the dialog says
    // whose data is in use.
    async showDataReplaced(title, doneText, dateLabel, date) {
        const esc = Utils.escapeHtml;
        Toast.success(doneText);
        if (window.app) {
            await app.loadSettings();
            if (app.currentPage === 'settings') SettingsPage.redraw();
        }
        this.showBackupDone(title,
            `<p>${esc(doneText)}</p>
            <p class="text-muted">${esc(dateLabel)}<strong>${esc(date)}</strong><br><br>${esc(t('settings.backupDataInUse'))}</p>`,
            t('common.ok'));
    }

    makeBackupCopy(button) {
        return settingsBusy(button, async () => {
            try {
                await window.api.backup.create();
                Toast.success(t('settings.backupCopyMade'));
            } catch (error) {
                Toast.error(t('settings.backupCopyError') + settingsErrorText(error));
            }
            if (SettingsPage.current) await SettingsPage.current.backupCard.loadBackupCopies();
        });
    }

    // The copy's data replaces the current data only from the confirmation's button, after a
    // correct PIN when PIN users exist; the backend makes a copy of the current data first.
    restoreBackupCopy(button) {
        const { backupPath, backupCreated } = button.dataset;
        const date = this.backupDateText(backupCreated);
        PinVerify.verify(t('settings.verifyPinToRestoreBackup'), () => Modal.confirm(t('settings.restoreBackupCopyTitle'),
            t('settings.restoreBackupCopyConfirm', { date }), () => settingsBusy(button, async () => {
                try {
                    await window.api.backup.restore(backupPath);
                } catch (error) {
                    Toast.error(t('settings.restoreError') + settingsErrorText(error));
                    if (SettingsPage.current) await SettingsPage.current.backupCard.loadBackupCopies();
                    return;
                }
                await this.showDataReplaced(t('settings.backupRestoredTitle'), t('settings.backupRestored'),
                    t('settings.restoredCopyDateIs'), date);
            })));
    }

    importBackup(button) {
        PinVerify.verify(t('settings.verifyPinToImportBackup'), () => settingsBusy(button, async () => {
            Toast.info(t('settings.selectBackupToImport'));
            try {
                const result = await window.api.backup.import();
                if (result && result.cancelled === true) return;
                if (!(result && result.success === true)) {
                    Toast.error((result && result.error) || t('settings.importFailed'));
                    return;
                }
                const manifest = result.manifest && typeof result.manifest === 'object' ? result.manifest : {};
                await this.showDataReplaced(t('settings.backupImportedTitle'), t('settings.backupImported'),
                    t('settings.originalBackupDateIs'), this.backupDateText(manifest.exportDate));
            } catch (error) {
                Toast.error(t('settings.importError') + settingsErrorText(error));
            }
        }));
    }
}
