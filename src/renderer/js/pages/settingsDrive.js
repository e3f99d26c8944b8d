// The Google Drive card of the settings page: storing the user's OAuth client file, the browser
// sign-in, and once connected a sync of the pending day reports and a change of account behind
// the PIN check. The card shows the connection as of the page's last drawing.
// Defines: the prototype method renderDriveCard and the static methods handleCredentialsUpload,
//          connectDrive, startGoogleAuth, syncNow and changeGoogleDrive of SettingsPage.
// Uses:    SettingsPage, settingsErrorText, settingsBusy, settingsUnavailableBadge (settings.js),
//          window.api, app (updateConnectionStatus), t, Utils, Toast, Modal, PinVerify,
//          PageActions.

'use strict';

const DRIVE_SETUP_STEPS = [
    'Create a new project',
    'Enable Google Drive API',
    'Go to Credentials → Create OAuth client ID',
    'Select "Desktop app" as application type',
    'Download the credentials JSON file',
    'Click "Upload client_secrets.json" above',
    'Then click "Connect Google Drive"',
];

// A member that counts as given: present and not null, false, 0 or empty text.
function driveClientMember(value, key) {
    return Boolean(value && typeof value === 'object' && value[key]);
}

Object.assign(SettingsPage.prototype, {
    renderDriveCard() {
        const esc = Utils.escapeHtml;
        let badge = settingsUnavailableBadge();
        if (this.gdriveConnected === true) badge = '<span class="badge badge-success">Connected</span>';
        else if (this.gdriveConnected === false) badge = '<span class="badge badge-warning">Not Connected</span>';
        const body = this.gdriveConnected === true ? `
            <p class="text-success">✅ Google Drive is connected. Reports will be automatically uploaded.</p>
            <div class="backup-actions">
                <button type="button" class="btn btn-secondary" data-settings-action="drive-sync">🔄 Sync Pending Reports</button>
                <button type="button" class="btn btn-warning" data-settings-action="drive-change">🔄 Change Account</button>
            </div>` : `
            <p class="text-muted">Connect your Google Drive to automatically backup daily reports.</p>
            <div class="form-group">
                <h4 class="settings-subheading">Step 1: Upload Credentials</h4>
                <span class="form-hint">Download OAuth credentials from Google Cloud Console, then upload the JSON file.</span>
                <input type="file" id="credentialsFile" accept=".json" hidden>
                <button type="button" class="btn btn-secondary" data-settings-action="drive-pick-credentials">📁 Upload client_secrets.json</button>
            </div>
            <div class="form-group" id="gdriveStep2" hidden>
                <h4 class="settings-subheading">Step 2: Connect Account</h4>
                <button type="button" class="btn btn-primary" data-settings-action="drive-connect">🔗 Connect Google Drive</button>
            </div>
            <details class="drive-instructions">
                <summary>📖 Setup Instructions</summary>
                <ol>
                    <li>Go to <a href="https://console.cloud.google.com/" target="_blank" rel="noopener">Google Cloud Console</a></li>
                    ${DRIVE_SETUP_STEPS.map((step) => `<li>${esc(step)}</li>`).join('')}
                </ol>
            </details>`;
        return `<div class="card settings-card" id="gdriveCard">
            <div class="card-header"><h3 class="card-title">☁️ Google Drive Backup</h3>${badge}</div>
            ${body}
        </div>`;
    },

    bindDriveCard() {
        const input = this.container.querySelector('#credentialsFile');
        if (input) input.addEventListener('change', () => SettingsPage.handleCredentialsUpload(input));
    },
});

Object.assign(SettingsPage, {
    driveActions() {
        return {
            'drive-pick-credentials': () => document.getElementById('credentialsFile')?.click(),
            'drive-connect': () => SettingsPage.connectDrive(),
            'drive-sync': (control) => SettingsPage.syncNow(control),
            'drive-change': () => SettingsPage.changeGoogleDrive(),
        };
    },

    async handleCredentialsUpload(input) {
        const file = input.files && input.files[0];
        if (!file) return;
        let text;
        try {
            text = await file.text();
        } catch (error) {
            Toast.error('Error reading file: ' + settingsErrorText(error));
            return;
        }
        let value = null;
        try {
            value = JSON.parse(text);
        } catch (error) {
            value = null;
        }
        if (value === null) {
            Toast.error('Invalid JSON file');
            return;
        }
        if (!driveClientMember(value, 'installed') && !driveClientMember(value, 'web')) {
            Toast.error('Invalid credentials file. Please download OAuth client credentials from Google Cloud Console.');
            return;
        }
        try {
            const result = await window.api.gdrive.saveClientSecrets(text);
            if (result && result.success === true) {
                Toast.success('Credentials uploaded! Now click "Connect Google Drive"');
                const step2 = document.getElementById('gdriveStep2');
                if (step2) step2.hidden = false;
            } else {
                Toast.error((result && result.error) || 'Failed to save credentials');
            }
        } catch (error) {
            Toast.error(settingsErrorText(error) || 'Failed to save credentials');
        }
    },

    connectDrive() {
        try {
            Modal.open('Connect Google Drive', `<div class="drive-connect">
                    <div class="drive-connect-icon">☁️</div>
                    <h3>Connect Google Drive</h3>
                    <p>Click the button below to authorize access to Google Drive.</p>
                    <p class="form-hint">A browser window will open. After you grant access, you'll be redirected back automatically.</p>
                    <button type="button" class="btn btn-primary btn-lg" data-drive-action="authorize">🔗 Authorize Google Drive</button>
                    <div class="drive-requirements">
                        <strong>📋 Requirements:</strong>
                        <ul>
                            <li>You must have uploaded the client_secrets.json file first</li>
                            <li>Make sure to allow access when prompted in the browser</li>
                        </ul>
                    </div>
                </div>
                <div class="modal-footer">
                    <button type="button" class="btn btn-secondary" data-modal-action="close">Cancel</button>
                </div>`);
            PageActions.bind(document.getElementById('modalBody'), 'data-drive-action', {
                authorize: () => SettingsPage.startGoogleAuth(),
            });
        } catch (error) {
            Toast.error('Error: ' + settingsErrorText(error));
        }
    },

    async startGoogleAuth() {
        Modal.close();
        Toast.info('Opening browser for authorization...');
        try {
            const result = await window.api.gdrive.startAuthFlow();
            if (result && result.success === true) {
                Toast.success('Google Drive connected successfully!');
                if (window.app) app.updateConnectionStatus(true);
                SettingsPage.redraw();
            } else {
                Toast.error((result && result.error) || 'Connection failed', 8000);
            }
        } catch (error) {
            Toast.error(settingsErrorText(error) || 'Connection failed', 8000);
        }
    },

    syncNow(button) {
        return settingsBusy(button, async () => {
            Toast.info('Syncing pending reports...');
            try {
                const results = await window.api.gdrive.syncPending();
                const entries = Array.isArray(results) ? results : [];
                const synced = entries.filter((entry) => entry && entry.success).length;
                const failed = entries.length - synced;
                if (entries.length === 0) Toast.info('No pending reports to sync');
                else if (failed === 0) Toast.success(`Synced ${synced} report(s) successfully!`);
                else Toast.warning(`Synced ${synced}, failed ${failed}`);
            } catch (error) {
                Toast.error('Error: ' + settingsErrorText(error));
            }
        });
    },

    changeGoogleDrive() {
        PinVerify.verify(t('settings.verifyPinToChangeGoogleDrive'), () => {
            Modal.confirm('Change Google Drive Account',
                'This will disconnect the current Google Drive account. You will need to connect a new account.',
                async () => {
                    try {
                        await window.api.gdrive.disconnect();
                        Toast.success('Google Drive disconnected');
                        if (window.app) app.updateConnectionStatus(false);
                        SettingsPage.redraw();
                    } catch (error) {
                        Toast.error('Error: ' + settingsErrorText(error));
                    }
                });
        });
    },
});
