// The PIN Security and User Management cards of the settings page and their dialogs. The backend
// checks no rights: who may manage users is decided here, by which card is drawn. A typed PIN
// goes only into the command's arguments; no PIN or hash is ever shown.
// Defines: SettingsPinsCard (the page's PIN and user cards, page.pinsCard: their markup, click
//          actions and dialogs); SETTINGS_PIN_MIN_LENGTH, SETTINGS_PERMISSION_LABELS,
//          settingsPinField, settingsDialogButtons, settingsOpenDialog, settingsFieldValue,
//          settingsShowError, settingsPinProblem, settingsPermissionBoxes,
//          settingsTickedPermissions.
// Uses:    SettingsPage.redraw, settingsBusy, SETTINGS_UNAVAILABLE, settingsUnavailableBadge
//          (settings.js); window.api, app (getCurrentUser, lock), t, Utils, Toast, Modal (toolkit
//          scripts).

'use strict';

const SETTINGS_PIN_MIN_LENGTH = 4;

// The Add User button reached by Tab is scrolled into view, below the users list that scrolls
// on its own.
document.addEventListener('focusin', (event) => {
    const target = event.target;
    if (target && target.matches && target.matches('[data-settings-action="add-user"]')) target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
});
// Permission name -> translation key of its label.
const SETTINGS_PERMISSION_LABELS = {
    dashboard: 'nav.dashboard', items: 'nav.items', production: 'nav.production', sales: 'settings.permissionSales',
    sales_history: 'nav.salesHistory', customers: 'nav.customers', credits: 'nav.credits', cash: 'nav.cashFlow',
    reports: 'nav.reports', settings: 'nav.settings',
};

function settingsPinField(id, label, hint = '') {
    const esc = Utils.escapeHtml;
    return `<div class="form-group">
        <label class="form-label" for="${id}">${esc(label)}</label>
        <input type="password" class="form-input settings-pin-field" id="${id}" maxlength="6" inputmode="numeric" placeholder="••••••" autocomplete="off">
        ${hint ? `<span class="form-hint">${esc(hint)}</span>` : ''}
    </div>`;
}

function settingsDialogButtons(primaryId, primaryText) {
    const esc = Utils.escapeHtml;
    return `<div class="modal-footer settings-dialog-footer">
        <button type="button" class="btn btn-secondary" data-dialog-cancel>${esc(t('common.cancel'))}</button>
        <button type="button" class="btn btn-primary" id="${primaryId}">${esc(primaryText)}</button>
    </div>`;
}

// Opens a dialog, keeps its PIN fields to digits as they are typed (like the lock keypad), and
// binds Cancel and the primary button, which stays disabled while its request runs. Enter in a
// text field presses the primary button, so it too is refused while the request runs.
function settingsOpenDialog(title, body, primaryId, onPrimary) {
    Modal.open(title, body);
    const dialog = document.getElementById('modalBody');
    dialog.querySelectorAll('.settings-pin-field').forEach((field) => {
        field.addEventListener('input', () => { field.value = field.value.replace(/\D/g, ''); });
    });
    dialog.querySelector('[data-dialog-cancel]').addEventListener('click', () => Modal.close());
    const primary = dialog.querySelector(`#${primaryId}`);
    primary.addEventListener('click', () => settingsBusy(primary, onPrimary));
    // On the fields themselves: the dialog's body element outlives this dialog.
    dialog.querySelectorAll('input.form-input').forEach((field) => {
        field.addEventListener('keydown', (event) => {
            if (event.key !== 'Enter' || event.isComposing) return;
            event.preventDefault();
            primary.click();
        });
    });
}

function settingsFieldValue(id) {
    const field = document.getElementById(id);
    return field ? field.value : '';
}

function settingsShowError(id, message) {
    const line = document.getElementById(id);
    if (line) {
        line.textContent = message;
        line.style.display = 'block';
    }
}

// The checks every new PIN passes: its length, digits only, and the confirmation. Answers the
// message to show, or null.
function settingsPinProblem(pin, confirmation, { tooShort, mismatch }) {
    if (pin.length < SETTINGS_PIN_MIN_LENGTH) return tooShort;
    if (!/^[0-9]+$/.test(pin)) return 'PIN must contain only numbers';
    if (confirmation !== pin) return mismatch;
    return null;
}

function settingsPermissionBoxes(names, isTicked) {
    const esc = Utils.escapeHtml;
    return `<div class="permissions-grid">${names.map((name) => {
        const label = Object.prototype.hasOwnProperty.call(SETTINGS_PERMISSION_LABELS, name) ? t(SETTINGS_PERMISSION_LABELS[name]) : name;
        return `<label class="permission-checkbox"><input type="checkbox" value="${esc(name)}"${isTicked(name) ? ' checked' : ''}><span>${esc(label)}</span></label>`;
    }).join('')}</div>`;
}

function settingsTickedPermissions() {
    return Array.from(document.querySelectorAll('#modalBody .permission-checkbox input:checked')).map((box) => box.value);
}

class SettingsPinsCard {
    constructor(page) {
        this.page = page;
        // As the page last read them; each is SETTINGS_UNAVAILABLE while its read fails.
        this.pinEnabled = false;
        this.userPins = [];
        this.adminPinExists = false;
    }

    // The cards' click actions: data-settings-action name -> (control) => void.
    actions() {
        // The controls of a user's row act on that user; a row without a readable id does nothing.
        const onUser = (run) => (control) => {
            const pinId = Number(control.closest('[data-pin-id]')?.dataset.pinId);
            if (Number.isSafeInteger(pinId)) run(pinId, control);
        };
        return {
            'setup-pin': () => this.showSetPinModal(),
            'change-pin': () => this.showChangePinModal(),
            'lock-now': () => app.lock(),
            'add-user': () => this.showAddUserModal(),
            'edit-user': onUser((pinId) => this.editUserPin(pinId)),
            'user-code': onUser((pinId) => this.changeUserPinCode(pinId)),
            'delete-user': onUser((pinId, control) => this.deleteUserPin(pinId, control)),
        };
    }

    canManageUsers() {
        const user = app.getCurrentUser();
        return !user || user.isAdmin === true;
    }

    // Without the lock's state neither its set-up nor its change can be offered.
    renderPinSecuritySection() {
        const esc = Utils.escapeHtml;
        if (this.pinEnabled === SETTINGS_UNAVAILABLE) {
            return `<div class="card settings-card" id="pinSecurityCard">
                <div class="card-header"><h3 class="card-title">🔐 ${esc(t('settings.pinSecurity'))}</h3>${settingsUnavailableBadge()}</div>
                <p class="form-hint">${esc(t('settings.pinSecurityDesc'))}</p>
            </div>`;
        }
        const badge = this.pinEnabled
            ? `<span class="badge badge-success">${esc(t('status.enabled'))}</span>`
            : `<span class="badge badge-warning">${esc(t('status.disabled'))}</span>`;
        const buttons = this.pinEnabled
            ? `<button type="button" class="btn btn-secondary" data-settings-action="change-pin">🔄 ${esc(t('settings.changePin'))}</button>
               <button type="button" class="btn btn-secondary" data-settings-action="lock-now">🔒 ${esc(t('settings.lockNow'))}</button>`
            : `<button type="button" class="btn btn-primary" data-settings-action="setup-pin">🔐 ${esc(t('settings.setupPin'))}</button>`;
        return `<div class="card settings-card" id="pinSecurityCard">
            <div class="card-header"><h3 class="card-title">🔐 ${esc(t('settings.pinSecurity'))}</h3>${badge}</div>
            <p class="form-hint">${esc(t('settings.pinSecurityDesc'))}</p>
            <div class="settings-card-actions">${buttons}</div>
        </div>`;
    }

    // Rows whose id is not a safe integer (a LAN server's answer could hold anything) are left
    // out: their buttons could not name the user. The card needs both the list and whether an
    // administrator exists.
    renderUserManagementSection() {
        const esc = Utils.escapeHtml;
        if (this.userPins === SETTINGS_UNAVAILABLE || this.adminPinExists === SETTINGS_UNAVAILABLE) {
            return `<div class="card settings-card" id="userManagementCard">
                <div class="card-header"><h3 class="card-title">👥 ${esc(t('settings.userManagement'))}</h3>${settingsUnavailableBadge()}</div>
                <p class="form-hint">${esc(t('settings.userManagementDesc'))}</p>
            </div>`;
        }
        const users = this.userPins.filter((user) => user && Number.isSafeInteger(user.id));
        const rows = users.length === 0
            ? `<p class="form-hint">${esc(t('settings.noUsersYet'))}</p>`
            : users.map((user) => {
                const admin = user.is_admin === 1;
                return `<div class="user-pin-item" data-pin-id="${user.id}">
                    <div class="user-pin-info">
                        <span>${admin ? '👑' : '👤'}</span>
                        <span class="user-pin-name">${esc(user.name == null ? '' : String(user.name))}</span>
                        <span class="badge ${admin ? 'badge-primary' : 'badge-secondary'} user-pin-badge">${esc(t(admin ? 'settings.admin' : 'settings.user'))}</span>
                        ${user.active === 1 ? '' : `<span class="badge badge-warning user-pin-badge">${esc(t('settings.inactive'))}</span>`}
                    </div>
                    <div class="user-pin-actions">
                        <button type="button" class="btn btn-ghost btn-sm" data-settings-action="edit-user" title="${esc(t('common.edit'))}">✏️</button>
                        <button type="button" class="btn btn-ghost btn-sm" data-settings-action="user-code" title="${esc(t('settings.changePin'))}">🔑</button>
                        ${admin ? '' : `<button type="button" class="btn btn-ghost btn-sm" data-settings-action="delete-user" title="${esc(t('common.delete'))}">🗑️</button>`}
                    </div>
                </div>`;
            }).join('');
        const foot = this.adminPinExists
            ? `<button type="button" class="btn btn-primary" data-settings-action="add-user">➕ ${esc(t('settings.addUser'))}</button>`
            : `<div class="settings-warning-box">⚠️ <strong>${esc(t('settings.adminPinRequired'))}</strong> ${esc(t('settings.adminPinRequiredDesc'))}</div>`;
        return `<div class="card settings-card" id="userManagementCard">
            <div class="card-header"><h3 class="card-title">👥 ${esc(t('settings.userManagement'))}</h3>
                <span class="badge badge-secondary">${users.length} ${esc(t('settings.users'))}</span></div>
            <p class="form-hint">${esc(t('settings.userManagementDesc'))}</p>
            <div class="user-pins-list" id="userPinsList">${rows}</div>
            <div class="settings-card-actions">${foot}</div>
        </div>`;
    }

    showSetPinModal() {
        const esc = Utils.escapeHtml;
        settingsOpenDialog(`🔐 ${t('settings.setupPin')}`, `<div class="user-modal">
            <p class="form-hint">${esc(t('settings.createAdminPinDesc'))}</p>
            <div class="form-group">
                <label class="form-label" for="adminName">${esc(t('settings.adminName'))}</label>
                <input type="text" class="form-input" id="adminName" value="${esc(t('settings.admin'))}" placeholder="${esc(t('settings.adminNamePlaceholder'))}">
            </div>
            ${settingsPinField('newPin', t('settings.newPin'), t('settings.pinHint'))}
            ${settingsPinField('confirmPin', t('settings.confirmPin'))}
            <p class="form-error" id="setPinError" style="display: none;"></p>
            ${settingsDialogButtons('setPinBtn', t('settings.setupPin'))}
        </div>`, 'setPinBtn', () => this.setPin());
    }

    async setPin() {
        const name = settingsFieldValue('adminName').trim() || t('settings.admin');
        const pin = settingsFieldValue('newPin');
        const problem = settingsPinProblem(pin, settingsFieldValue('confirmPin'),
            { tooShort: t('settings.pinMinLength'), mismatch: t('settings.pinsDoNotMatch') });
        if (problem) return settingsShowError('setPinError', problem);
        try {
            const result = await window.api.pin.createAdmin(name, pin);
            if (result && result.success === true) {
                Modal.close();
                Toast.success(t('settings.pinSetSuccess'));
                SettingsPage.redraw();
            } else {
                settingsShowError('setPinError', (result && result.error) || t('settings.failedToSetPin'));
            }
        } catch (error) {
            settingsShowError('setPinError', t('settings.errorSettingPin'));
        }
        return undefined;
    }

    showChangePinModal() {
        settingsOpenDialog(`🔄 ${t('settings.changePin')}`, `<div class="user-modal">
            ${settingsPinField('currentPin', t('settings.currentPin'))}
            ${settingsPinField('newPinChange', t('settings.newPin'))}
            ${settingsPinField('confirmPinChange', t('settings.confirmNewPin'))}
            <p class="form-error" id="changePinError" style="display: none;"></p>
            ${settingsDialogButtons('changePinBtn', t('settings.changePin'))}
        </div>`, 'changePinBtn', () => this.changePin());
    }

    // Changes the signed-in user's own code: the id goes with the request, so a current PIN that
    // belongs to someone else changes nothing of theirs.
    async changePin() {
        const newPin = settingsFieldValue('newPinChange');
        const problem = settingsPinProblem(newPin, settingsFieldValue('confirmPinChange'),
            { tooShort: t('settings.newPinMinLength'), mismatch: t('settings.newPinsDoNotMatch') });
        if (problem) return settingsShowError('changePinError', problem);
        const user = app.getCurrentUser();
        const pinId = user && Number.isSafeInteger(user.id) ? user.id : null;
        try {
            const result = await window.api.pin.change(settingsFieldValue('currentPin'), newPin, pinId);
            if (result && result.success === true) {
                Modal.close();
                Toast.success(t('settings.pinChanged'));
            } else {
                settingsShowError('changePinError', (result && result.error) || t('settings.failedToChangePin'));
            }
        } catch (error) {
            settingsShowError('changePinError', t('settings.errorChangingPin'));
        }
        return undefined;
    }

    async adminMissing() {
        if ((await window.api.pin.hasAdmin()) === true) return false;
        Toast.error(t('settings.createAdminPinFirst'));
        return true;
    }

    async showAddUserModal() {
        const esc = Utils.escapeHtml;
        let names;
        try {
            if (await this.adminMissing()) return;
            names = await window.api.pins.getAllPermissions();
        } catch (error) {
            Toast.error(t('settings.errorAddingUser'));
            return;
        }
        const boxes = settingsPermissionBoxes(Array.isArray(names) ? names : [], (name) => name !== 'settings');
        settingsOpenDialog(`➕ ${t('settings.addUser')}`, `<div class="user-modal">
            <div class="form-group">
                <label class="form-label" for="newUserName">${esc(t('settings.userName'))}</label>
                <input type="text" class="form-input" id="newUserName" placeholder="${esc(t('settings.userNamePlaceholder'))}">
            </div>
            ${settingsPinField('newUserPin', t('settings.userPin'), t('settings.pinHint'))}
            ${settingsPinField('confirmUserPin', t('settings.confirmPin'))}
            <div class="form-group" role="group" aria-labelledby="permissionsLabel"><span class="form-label" id="permissionsLabel">${esc(t('settings.permissions'))}</span>${boxes}</div>
            <p class="form-error" id="addUserError" style="display: none;"></p>
            ${settingsDialogButtons('addUserBtn', t('settings.addUser'))}
        </div>`, 'addUserBtn', () => this.addUser());
    }

    async addUser() {
        try {
            if (await this.adminMissing()) return;
            const name = settingsFieldValue('newUserName').trim();
            const pin = settingsFieldValue('newUserPin');
            const permissions = settingsTickedPermissions();
            if (name === '') return settingsShowError('addUserError', t('settings.enterUserName'));
            const problem = settingsPinProblem(pin, settingsFieldValue('confirmUserPin'),
                { tooShort: t('settings.pinMinLength'), mismatch: t('settings.pinsDoNotMatch') });
            if (problem) return settingsShowError('addUserError', problem);
            if (permissions.length === 0) return settingsShowError('addUserError', t('settings.selectAtLeastOnePermission'));
            const user = app.getCurrentUser();
            const createdBy = user && Number.isSafeInteger(user.id) ? user.id : null;
            const result = await window.api.pins.create(name, pin, permissions, createdBy);
            if (result && result.success === true) {
                Modal.close();
                Toast.success(t('settings.userAdded'));
                SettingsPage.redraw();
            } else {
                settingsShowError('addUserError', (result && result.error) || t('settings.failedToAddUser'));
            }
        } catch (error) {
            settingsShowError('addUserError', t('settings.errorAddingUser'));
        }
        return undefined;
    }

    async editUserPin(pinId) {
        const esc = Utils.escapeHtml;
        let user;
        let names;
        try {
            [user, names] = await Promise.all([window.api.pins.getById(pinId), window.api.pins.getAllPermissions()]);
        } catch (error) {
            Toast.error(t('settings.errorLoadingUser'));
            return;
        }
        if (!user) {
            Toast.error(t('settings.userNotFound'));
            return;
        }
        const admin = user.is_admin === 1;
        const held = Array.isArray(user.permissions) ? user.permissions : [];
        const permissions = admin
            ? `<p class="form-hint"><em>${esc(t('settings.adminHasAllPermissions'))}</em></p>`
            : `<div class="form-group" role="group" aria-labelledby="permissionsLabel"><span class="form-label" id="permissionsLabel">${esc(t('settings.permissions'))}</span>${settingsPermissionBoxes(Array.isArray(names) ? names : [], (name) => held.includes(name))}</div>`;
        settingsOpenDialog(`✏️ ${t('settings.editUser')}`, `<div class="user-modal">
            <div class="form-group">
                <label class="form-label" for="editUserName">${esc(t('settings.userName'))}</label>
                <input type="text" class="form-input" id="editUserName" value="${esc(user.name == null ? '' : String(user.name))}">
            </div>
            ${permissions}
            <p class="form-error" id="editUserError" style="display: none;"></p>
            ${settingsDialogButtons('saveUserBtn', t('common.save'))}
        </div>`, 'saveUserBtn', () => this.saveUserEdit(pinId, admin));
    }

    async saveUserEdit(pinId, isAdmin) {
        const name = settingsFieldValue('editUserName').trim();
        if (name === '') return settingsShowError('editUserError', t('settings.enterUserName'));
        try {
            const renamed = await window.api.pins.update(pinId, name);
            if (!renamed || renamed.success !== true) {
                return settingsShowError('editUserError', (renamed && renamed.error) || t('settings.failedToUpdateUser'));
            }
            if (!isAdmin) {
                const set = await window.api.pins.setPermissions(pinId, settingsTickedPermissions());
                if (!set || set.success !== true) {
                    return settingsShowError('editUserError', (set && set.error) || t('settings.failedToUpdatePermissions'));
                }
            }
        } catch (error) {
            return settingsShowError('editUserError', t('settings.errorUpdatingUser'));
        }
        Modal.close();
        Toast.success(t('settings.userUpdated'));
        SettingsPage.redraw();
        return undefined;
    }

    changeUserPinCode(pinId) {
        settingsOpenDialog(`🔑 ${t('settings.changePin')}`, `<div class="user-modal">
            ${settingsPinField('newPinCode', t('settings.newPin'))}
            ${settingsPinField('confirmNewPinCode', t('settings.confirmNewPin'))}
            <p class="form-error" id="changePinError" style="display: none;"></p>
            ${settingsDialogButtons('savePinCodeBtn', t('common.save'))}
        </div>`, 'savePinCodeBtn', () => this.savePinCode(pinId));
    }

    async savePinCode(pinId) {
        const pin = settingsFieldValue('newPinCode');
        const problem = settingsPinProblem(pin, settingsFieldValue('confirmNewPinCode'),
            { tooShort: t('settings.pinMinLength'), mismatch: t('settings.pinsDoNotMatch') });
        if (problem) return settingsShowError('changePinError', problem);
        try {
            const result = await window.api.pins.changePin(pinId, pin);
            if (result && result.success === true) {
                Modal.close();
                Toast.success(t('settings.pinChanged'));
            } else {
                settingsShowError('changePinError', (result && result.error) || t('settings.failedToChangePin'));
            }
        } catch (error) {
            settingsShowError('changePinError', t('settings.errorChangingPin'));
        }
        return undefined;
    }

    deleteUserPin(pinId, button) {
        Modal.confirm(t('settings.deleteUserConfirm'), t('settings.deleteUserConfirmDesc'), () => settingsBusy(button, async () => {
            try {
                const result = await window.api.pins.delete(pinId);
                if (result && result.success === true) {
                    Toast.success(t('settings.userDeleted'));
                    SettingsPage.redraw();
                } else {
                    Toast.error((result && result.error) || t('settings.failedToDeleteUser'));
                }
            } catch (error) {
                Toast.error(t('settings.errorDeletingUser'));
            }
        }));
    }
}
