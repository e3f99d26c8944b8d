// The Google Drive card of the settings page: storing the user's OAuth client file, the browser
// sign-in, and once connected a sync of the pending day reports and a change of account behind
// the PIN check. The card shows the connection as of the page's last drawing.
// Defines: SettingsDriveCard (the page's Drive card, page.driveCard: its markup, listener, click
//          actions and requests); DRIVE_SETUP_STEPS, DRIVE_CONSOLE_LINK, driveConsoleStep,
//          driveClientMember.
// Uses:    the page's container; SettingsPage.redraw, settingsErrorText, settingsBusy,
//          settingsUnavailableBadge (settings.js), window.api, app (updateConnectionStatus), t,
//          Utils, Toast, Modal, PinVerify, PageActions.

'use strict';

// The setup steps after the console link; the two that name a button of the card quote its label.
const DRIVE_SETUP_STEPS = [
    ['settings.driveSetupCreateProject'],
    ['settings.driveSetupEnableApi'],
    ['settings.driveSetupCreateClient'],
    ['settings.driveSetupDesktopApp'],
    ['settings.driveSetupDownloadJson'],
    ['settings.driveSetupClickUpload', 'settings.uploadClientSecrets'],
    ['settings.driveSetupClickConnect', 'settings.connectGoogleDrive'],
];

const DRIVE_CONSOLE_LINK = '<a href="https://console.cloud.google.com/" target="_blank" rel="noopener">Google Cloud Console</a>';

// The first setup step: the link is markup, so it takes its place in the text once that is escaped.
function driveConsoleStep() {
    return Utils.escapeHtml(t('settings.driveSetupOpenConsole')).split('{console}').join(DRIVE_CONSOLE_LINK);
}

// A member that counts as given: present and not null, false, 0 or empty text.
function driveClientMember(value, key) {
    return Boolean(value && typeof value === 'object' && value[key]);
}

class SettingsDriveCard {
    constructor(page) {
        this.page = page;
        // Whether Drive is connected, as the page last read it; SETTINGS_UNAVAILABLE while the
        // read fails.
        this.connected = false;
    }

    renderDriveCard() {
        const esc = Utils.escapeHtml;
        let badge = settingsUnavailableBadge();
        if (this.connected === true) badge = `<span class="badge badge-success">${esc(t('settings.connected'))}</span>`;
        else if (this.connected === false) badge = `<span class="badge badge-warning">${esc(t('settings.notConnected'))}</span>`;
        const step = (number, key) => esc(t('settings.driveStep', { number, title: t(key) }));
        const body = this.connected === true ? `
            <p class="text-success">✅ ${esc(t('settings.driveConnectedHint'))}</p>
            <div class="backup-actions">
                <button type="button" class="btn btn-secondary" data-settings-action="drive-sync">🔄 ${esc(t('settings.syncPendingReports'))}</button>
                <button type="button" class="btn btn-warning" data-settings-action="drive-change">🔄 ${esc(t('settings.changeAccount'))}</button>
            </div>` : `
            <p class="text-muted">${esc(t('settings.driveConnectHint'))}</p>
            <div class="form-group">
                <h4 class="settings-subheading">${step(1, 'settings.uploadCredentials')}</h4>
                <span class="form-hint">${esc(t('settings.driveCredentialsHint'))}</span>
                <input type="file" id="credentialsFile" accept=".json" hidden>
                <button type="button" class="btn btn-secondary" data-settings-action="drive-pick-credentials">📁 ${esc(t('settings.uploadClientSecrets'))}</button>
            </div>
            <div class="form-group" id="gdriveStep2" hidden>
                <h4 class="settings-subheading">${step(2, 'settings.connectAccount')}</h4>
                <button type="button" class="btn btn-primary" data-settings-action="drive-connect">🔗 ${esc(t('settings.connectGoogleDrive'))}</button>
            </div>
            <details class="drive-instructions">
                <summary>📖 ${esc(t('settings.setupInstructions'))}</summary>
                <ol>
                    <li>${driveConsoleStep()}</li>
                    ${DRIVE_SETUP_STEPS.map(([key, button]) => `<li>${esc(t(key, button ? { button: t(button) } : {}))}</li>`).join('')}
                </ol>
            </details>`;
        return `<div class="card settings-card" id="gdriveCard">
            <div class="card-header"><h3 class="card-title">☁️ ${esc(t('settings.googleDriveBackup'))}</h3>${badge}</div>
            ${body}
        </div>`;
    }

    bind() {
        const input = this.page.container.querySelector('#credentialsFile');
        if (input) input.addEventListener('change', () => this.handleCredentialsUpload(input));
    }

    actions() {
        return {
            'drive-pick-credentials': () => document.getElementById('credentialsFile')?.click(),
            'drive-connect': () => this.connectDrive(),
            'drive-sync': (control) => this.syncNow(control),
            'drive-change': () => this.changeGoogleDrive(),
        };
    }

    async handleCredentialsUpload(input) {
        const file = input.files && input.files[0];
        if (!file) return;
        let text;
        try {
            text = await file.text();
        } catch (error) {
            Toast.error(t('settings.credentialsReadError', { message: settingsErrorText(error) }));
            return;
        }
        let value = null;
        try {
            value = JSON.parse(text);
        } catch (error) {
            value = null;
        }
        if (value === null) {
            Toast.error(t('settings.invalidJsonFile'));
            return;
        }
        if (!driveClientMember(value, 'installed') && !driveClientMember(value, 'web')) {
            Toast.error(t('settings.invalidCredentialsFile'));
            return;
        }
        try {
            const result = await window.api.gdrive.saveClientSecrets(text);
            if (result && result.success === true) {
                Toast.success(t('settings.credentialsUploadedClickConnect', { button: t('settings.connectGoogleDrive') }));
                const step2 = document.getElementById('gdriveStep2');
                if (step2) step2.hidden = false;
            } else {
                Toast.error((result && result.error) || t('settings.failedToSaveCredentials'));
            }
        } catch (error) {
            Toast.error(settingsErrorText(error) || t('settings.failedToSaveCredentials'));
        }
    }

    connectDrive() {
        try {
            const esc = Utils.escapeHtml;
            const title = t('settings.connectGoogleDrive');
            Modal.open(title, `<div class="drive-connect">
                    <div class="drive-connect-icon">☁️</div>
                    <h3>${esc(title)}</h3>
                    <p>${esc(t('settings.authorizeAccessHint'))}</p>
                    <p class="form-hint">${esc(t('settings.browserWillOpenRedirect'))}</p>
                    <button type="button" class="btn btn-primary btn-lg" data-drive-action="authorize">🔗 ${esc(t('settings.authorizeGoogleDrive'))}</button>
                    <div class="drive-requirements">
                        <strong>📋 ${esc(t('settings.requirementsHeading'))}</strong>
                        <ul>
                            <li>${esc(t('settings.mustUploadCredentials'))}</li>
                            <li>${esc(t('settings.allowAccessInBrowser'))}</li>
                        </ul>
                    </div>
                </div>
                <div class="modal-footer">
                    <button type="button" class="btn btn-secondary" data-modal-action="close">${esc(t('common.cancel'))}</button>
                </div>`);
            PageActions.bind(document.getElementById('modalBody'), 'data-drive-action', {
                authorize: () => this.startGoogleAuth(),
            });
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: settingsErrorText(error) }));
        }
    }

    async startGoogleAuth() {
        Modal.close();
        Toast.info(t('settings.openingBrowserForAuth'));
        try {
            const result = await window.api.gdrive.startAuthFlow();
            if (result && result.success === true) {
                Toast.success(t('settings.googleDriveConnectedSuccess'));
                if (window.app) app.updateConnectionStatus(true);
                SettingsPage.redraw();
            } else {
                Toast.error((result && result.error) || t('settings.driveConnectionFailed'), 8000);
            }
        } catch (error) {
            Toast.error(settingsErrorText(error) || t('settings.driveConnectionFailed'), 8000);
        }
    }

    syncNow(button) {
        return settingsBusy(button, async () => {
            Toast.info(t('settings.syncingPendingReports'));
            try {
                const results = await window.api.gdrive.syncPending();
                const entries = Array.isArray(results) ? results : [];
                const synced = entries.filter((entry) => entry && entry.success).length;
                const failed = entries.length - synced;
                if (entries.length === 0) Toast.info(t('settings.noPendingReports'));
                else if (failed === 0) Toast.success(t('settings.syncedReportsSuccess', { count: synced }));
                else Toast.warning(t('settings.syncedAndFailed', { synced, failed }));
            } catch (error) {
                Toast.error(t('common.errorMessage', { message: settingsErrorText(error) }));
            }
        });
    }

    changeGoogleDrive() {
        PinVerify.verify(t('settings.verifyPinToChangeGoogleDrive'), () => {
            Modal.confirm(t('settings.changeGoogleDriveAccount'), t('settings.disconnectWarning'),
                async () => {
                    try {
                        await window.api.gdrive.disconnect();
                        Toast.success(t('settings.googleDriveDisconnectedToast'));
                        if (window.app) app.updateConnectionStatus(false);
                        SettingsPage.redraw();
                    } catch (error) {
                        Toast.error(t('common.errorMessage', { message: settingsErrorText(error) }));
                    }
                });
        });
    }
}
