// The settings page: one grid of cards for the business, its taxes, the look of the program, the
// language, the PIN lock and its users, the receipt and the program itself. Every drawing starts
// from the stored values.
// The general, tax, language and About cards are drawn here; the others are parts the page
// makes and holds, each in its own file loaded after this one (they use its helpers).
// Defines: SettingsPage (its page object in SettingsPage.current), window.SettingsPage,
//          settingsErrorText, settingsBusy, settingsSideRead, SETTINGS_UNAVAILABLE,
//          settingsUnavailableBadge, settingsFlagOn.
// Uses:    window.api, app (settings, taxes, loadSettings, updateNavigation, changeLanguage,
//          currentPageInstance), i18n, t, Utils, Toast, Modal, PageActions (toolkit scripts);
//          the card classes of its parts, made only after every script loaded: SettingsLookCard
//          (settingsLook.js), SettingsPinsCard (settingsPins.js), SettingsDriveCard
//          (settingsDrive.js), SettingsBackupCard (settingsBackup.js), SettingsMultiComputerCard
//          (settingsMultiComputer.js) and SettingsJoinForm (settingsMultiComputerJoin.js).

'use strict';

const SETTINGS_CURRENCIES = ['PKR', 'USD', 'EUR', 'GBP', 'INR', 'AED', 'SAR', 'TRY', 'RUB'];
const SETTINGS_BUSINESS_TYPES = [
    ['retail', '🛒', 'settings.businessTypeRetail', 'settings.businessTypeRetailHint'],
    ['manufacturing', '🏭', 'settings.businessTypeManufacturing', 'settings.businessTypeManufacturingHint'],
    ['restaurant', '🍽️', 'settings.businessTypeRestaurant', 'settings.businessTypeRestaurantHint'],
    ['service', '🔧', 'settings.businessTypeService', 'settings.businessTypeServiceHint'],
];

function settingsErrorText(error) {
    return error && error.message ? error.message : String(error);
}

// Runs `work` with `button` disabled, so a second press cannot send the same request twice; the
// button is enabled again when the work ends, whether it succeeded or not.
async function settingsBusy(button, work) {
    if (button && button.disabled) return undefined;
    if (button) button.disabled = true;
    try {
        return await work();
    } finally {
        if (button && button.isConnected) button.disabled = false;
    }
}

// The answer of a read that only one card needs, or SETTINGS_UNAVAILABLE when its command fails
// (a family the backend has not built, a server that refuses): that card then says so and the
// rest of the page is drawn.
const SETTINGS_UNAVAILABLE = Symbol('unavailable');

function settingsSideRead(read) {
    return Promise.resolve().then(read).catch(() => SETTINGS_UNAVAILABLE);
}

function settingsUnavailableBadge() {
    return `<span class="badge badge-neutral">${Utils.escapeHtml(t('status.notAvailable'))}</span>`;
}

function settingsFlagOn(value) {
    return value !== undefined && value !== null && value !== 0 && value !== false;
}

class SettingsPage {
    // The page object last made, where every page class keeps it.
    static current = null;

    constructor() {
        this.container = null;
        this.settings = {};
        this.isDev = false;
        this.lookCard = new SettingsLookCard(this);
        this.pinsCard = new SettingsPinsCard(this);
        this.driveCard = new SettingsDriveCard(this);
        this.backupCard = new SettingsBackupCard(this);
        this.multiComputerCard = new SettingsMultiComputerCard(this);
        this.joinForm = new SettingsJoinForm(this);
        SettingsPage.current = this;
    }

    // Only the settings themselves are needed to draw the page; without them it shows why.
    // IN_PLACE: a redraw after a save, which keeps the page shown until the new values are in,
    // so the page keeps its height and place meanwhile.
    async render({ inPlace = false } = {}) {
        this.container = document.getElementById('pageContent');
        if (!inPlace) this.container.innerHTML = '<div class="loading"><div class="spinner"></div></div>';
        const side = [
            () => window.api.gdrive.isConnected(), () => window.api.pin.isEnabled(), () => window.api.pins.getAll(),
            () => window.api.pin.hasAdmin(), () => window.api.app.isDev(), () => window.api.connection.getConfig(),
        ].map(settingsSideRead);
        let answers;
        try {
            answers = await Promise.all([window.api.settings.get(), ...side]);
        } catch (error) {
            if (window.app && !app.isCurrentPage(this)) return;
            console.error('Error loading settings:', error);
            const text = t('settings.errorLoadingSettings', { message: settingsErrorText(error) });
            // A client that the server does not let in still reaches the card that takes its key.
            this.container.innerHTML = `<div class="empty-state" id="settingsLoadError"><div class="empty-state-icon">⚠️</div>` +
                `<div class="empty-state-text">${Utils.escapeHtml(text)}</div></div>` +
                `<div class="dashboard-grid settings-grid">${this.multiComputerCard.renderMultiComputerCard()}</div>`;
            Toast.error(text);
            this.multiComputerCard.loadMultiComputerCard();
            return;
        }
        if (window.app && !app.isCurrentPage(this)) return;
        const [settings, gdrive, pinEnabled, pins, hasAdmin, isDev, connection] = answers;
        const orUnavailable = (value, read) => (value === SETTINGS_UNAVAILABLE ? value : read(value));
        this.settings = settings && typeof settings === 'object' ? settings : {};
        this.driveCard.connected = orUnavailable(gdrive, (value) => value === true);
        this.pinsCard.pinEnabled = orUnavailable(pinEnabled, (value) => value === true);
        this.pinsCard.userPins = orUnavailable(pins, (value) => (Array.isArray(value) ? value : []));
        this.pinsCard.adminPinExists = orUnavailable(hasAdmin, (value) => value === true);
        // Without the answer the developer's wizard button is simply left out.
        this.isDev = isDev === true;
        this.backupCard.usesServerData = Boolean(connection && connection.mode === 'client' && connection.serverUrl);
        this.renderContent();
    }

    renderContent() {
        const userCard = this.pinsCard.canManageUsers() ? this.pinsCard.renderUserManagementSection() : '';
        this.container.innerHTML = `<div class="dashboard-grid settings-grid">
            ${this.renderGeneralCard()}
            ${this.lookCard.renderAppearanceCard()}
            ${this.renderLanguageCard()}
            ${this.pinsCard.renderPinSecuritySection()}
            ${userCard}
            ${this.lookCard.renderReceiptCard()}
            ${this.driveCard.renderDriveCard()}
            ${this.backupCard.renderBackupCard()}
            ${this.multiComputerCard.renderMultiComputerCard()}
            ${this.renderAboutCard()}
        </div>`;
        this.bindHandlers();
        this.lookCard.loadExistingLogo();
        this.lookCard.loadReceiptLogo();
        this.backupCard.loadBackupCopies();
        this.multiComputerCard.loadMultiComputerCard();
    }

    // ------------------------------------------------------------------------------------------
    // General Settings and the tax editor
    // ------------------------------------------------------------------------------------------

    renderGeneralCard() {
        const esc = Utils.escapeHtml;
        const s = this.settings;
        const name = s.business_name || s.bakery_name || '';
        const type = s.business_type || 'manufacturing';
        const typeOptions = SETTINGS_BUSINESS_TYPES.map(([value, sign, key]) =>
            `<option value="${value}"${value === type ? ' selected' : ''}>${sign} ${esc(t(key))}</option>`).join('');
        // A currency the list lacks (the wizard offers BDT, MYR and IDR) stays selectable, so a
        // save never silently turns it into the first option.
        const stored = typeof s.currency === 'string' ? s.currency : '';
        const codes = stored !== '' && !SETTINGS_CURRENCIES.includes(stored) ? [...SETTINGS_CURRENCIES, stored] : SETTINGS_CURRENCIES;
        const currencyOptions = codes.map((code) => {
            const key = `currencies.${code}`;
            const label = t(key) === key ? code : t(key);
            return `<option value="${esc(code)}"${code === stored ? ' selected' : ''}>${esc(label)}</option>`;
        }).join('');
        const check = (field, key, hint = '', id = '') => `<div class="form-group">
            <label class="form-label"><input type="checkbox" name="${field}"${id ? ` id="${id}"` : ''}${settingsFlagOn(s[field]) ? ' checked' : ''}> ${esc(t(key))}</label>
            ${hint ? `<span class="form-hint">${esc(t(hint))}</span>` : ''}
        </div>`;
        return `<div class="card settings-card">
            <div class="card-header"><h3 class="card-title">⚙️ ${esc(t('settings.generalSettings'))}</h3></div>
            <form id="settingsForm">
                <div class="form-group">
                    <label class="form-label" for="business_name">${esc(t('settings.businessName'))}</label>
                    <input type="text" class="form-input" name="business_name" id="business_name" value="${esc(name)}" placeholder="${esc(t('settings.enterBusinessName'))}">
                </div>
                <div class="form-group">
                    <label class="form-label" for="businessTypeSelect">${esc(t('settings.businessType'))}</label>
                    <select class="form-select" name="business_type" id="businessTypeSelect">${typeOptions}</select>
                    <span class="form-hint" id="businessTypeHint">${esc(this.getBusinessTypeHint(type))}</span>
                </div>
                <div class="form-group">
                    <label class="form-label" for="currencySelect">${esc(t('settings.currency'))}</label>
                    <select class="form-select" name="currency" id="currencySelect">${currencyOptions}</select>
                </div>
                ${check('auto_excel_generation', 'settings.autoExcelGeneration')}
                ${check('low_stock_alert', 'settings.lowStockAlerts')}
                ${check('credit_enabled', 'settings.enableCreditSystem', 'settings.creditSystemHint')}
                <hr class="settings-separator">
                <h4 class="settings-subheading">🧾 ${esc(t('settings.taxConfiguration'))}</h4>
                ${check('tax_enabled', 'settings.enableTax', 'settings.taxHint', 'taxEnabledCheckbox')}
                <div id="taxFieldsContainer" style="display: ${settingsFlagOn(s.tax_enabled) ? 'block' : 'none'};">
                    <div id="taxList" class="tax-list">${SettingsPage.renderTaxListHTML()}</div>
                    <button type="button" class="btn btn-secondary btn-sm" data-settings-action="add-tax">+ ${esc(t('settings.addTax'))}</button>
                </div>
                <button type="submit" class="btn btn-primary settings-save" id="saveSettingsBtn">💾 ${esc(t('common.save'))}</button>
            </form>
        </div>`;
    }

    getBusinessTypeHint(type) {
        const found = SETTINGS_BUSINESS_TYPES.find(([value]) => value === type);
        return found ? t(found[3]) : '';
    }

    static taxRowHTML(tax, isNew) {
        const esc = Utils.escapeHtml;
        const id = isNew ? tax.id : String(tax.id);
        return `<div class="tax-row" data-tax-id="${esc(id)}"${isNew ? ' data-is-new="true"' : ''}>
            <input type="checkbox" class="tax-enabled" title="${esc(t('settings.taxEnabled'))}"${settingsFlagOn(tax.enabled) ? ' checked' : ''}>
            <input type="text" class="form-input tax-name" value="${esc(tax.name == null ? '' : String(tax.name))}" placeholder="${esc(t('settings.taxNamePlaceholder'))}">
            <input type="number" class="form-input tax-rate" value="${esc(tax.rate == null ? '' : String(tax.rate))}" placeholder="0" min="0" max="100" step="0.01">
            <span class="tax-percent">%</span>
            <button type="button" class="btn btn-ghost btn-sm tax-remove" data-settings-action="remove-tax" title="${esc(t('settings.taxDeleteConfirm'))}">✕</button>
        </div>`;
    }

    // Only rows whose id is a safe integer can be sent back: a stored list from a LAN server
    // could hold anything.
    static renderTaxListHTML() {
        const taxes = (window.app && Array.isArray(app.taxes) ? app.taxes : [])
            .filter((tax) => tax && Number.isSafeInteger(tax.id));
        if (taxes.length === 0) {
            return `<p class="form-hint" id="noTaxesMsg">${Utils.escapeHtml(t('settings.noTaxesConfigured'))}</p>`;
        }
        return taxes.map((tax) => SettingsPage.taxRowHTML(tax, false)).join('');
    }

    static toggleTaxFields() {
        const box = document.getElementById('taxEnabledCheckbox');
        const fields = document.getElementById('taxFieldsContainer');
        if (box && fields) fields.style.display = box.checked ? 'block' : 'none';
    }

    static onTaxRowChange(row) {
        if (row && row.dataset.isNew !== 'true') row.dataset.dirty = 'true';
    }

    static addTaxRow() {
        const list = document.getElementById('taxList');
        if (!list) return;
        const hint = document.getElementById('noTaxesMsg');
        if (hint) hint.remove();
        list.insertAdjacentHTML('beforeend', SettingsPage.taxRowHTML({ id: `new_${Date.now()}`, name: '', rate: 0, enabled: 1 }, true));
    }

    static async deleteTaxRow(taxId, button) {
        if (!window.confirm(t('settings.taxDeleteConfirm'))) return;
        await settingsBusy(button, async () => {
            try {
                await window.api.taxes.delete(taxId);
                app.taxes = await window.api.taxes.getAll();
                const list = document.getElementById('taxList');
                if (list) list.innerHTML = SettingsPage.renderTaxListHTML();
                Toast.success(t('toast.settingsSaved'));
            } catch (error) {
                Toast.error(`${t('toast.error')}: ${settingsErrorText(error)}`);
            }
        });
    }

    // Rows in list order; a saved new row becomes a stored row (its id and change tracking), so a
    // second Save never creates it again.
    static async saveTaxes() {
        const rows = Array.from(document.querySelectorAll('#taxList .tax-row'));
        for (const row of rows) {
            const name = row.querySelector('.tax-name').value.trim();
            if (name === '') continue;
            const rate = parseFloat(row.querySelector('.tax-rate').value);
            const data = { name, rate: Number.isFinite(rate) ? rate : 0, enabled: row.querySelector('.tax-enabled').checked ? 1 : 0 };
            if (row.dataset.isNew === 'true') {
                const created = await window.api.taxes.create(data);
                const id = created && created.id;
                if (!Number.isSafeInteger(id)) throw new Error('the new tax has no id');
                row.dataset.taxId = String(id);
                delete row.dataset.isNew;
            } else if (row.dataset.dirty === 'true') {
                await window.api.taxes.update(Number(row.dataset.taxId), data);
                delete row.dataset.dirty;
            }
        }
        app.taxes = await window.api.taxes.getAll();
    }

    static async saveSettings(form) {
        const button = form.querySelector('#saveSettingsBtn');
        await settingsBusy(button, async () => {
            const checked = (name) => Boolean(form.elements[name] && form.elements[name].checked);
            const settings = {
                business_name: form.elements.business_name.value,
                business_type: form.elements.business_type.value,
                currency: form.elements.currency.value,
                auto_excel_generation: checked('auto_excel_generation'),
                low_stock_alert: checked('low_stock_alert'),
                credit_enabled: checked('credit_enabled') ? 1 : 0,
                tax_enabled: checked('tax_enabled') ? 1 : 0,
            };
            try {
                await SettingsPage.saveTaxes();
                await window.api.settings.update(settings);
            } catch (error) {
                Toast.error(`${t('toast.error')}: ${settingsErrorText(error)}`);
                return;
            }
            Toast.success(t('toast.settingsSaved'));
            await app.loadSettings();
            app.updateNavigation();
            const about = document.getElementById('aboutBusinessName');
            if (about) about.textContent = SettingsPage.aboutName(app.settings || {});
        });
    }

    // ------------------------------------------------------------------------------------------
    // Language
    // ------------------------------------------------------------------------------------------

    renderLanguageCard() {
        const esc = Utils.escapeHtml;
        return `<div class="card settings-card">
            <div class="card-header"><h3 class="card-title">🌐 ${esc(t('settings.language'))}</h3></div>
            <div class="form-group">
                <label class="form-label" for="languageSelect">${esc(t('settings.selectLanguage'))}</label>
                <select class="form-select" id="languageSelect">${this.renderLanguageOptions()}</select>
                <span class="form-hint">${esc(t('settings.languageHint'))}</span>
            </div>
        </div>`;
    }

    renderLanguageOptions() {
        const esc = Utils.escapeHtml;
        const current = i18n.getLanguage();
        return i18n.getAvailableLanguages().map((language) =>
            `<option value="${esc(language.code)}"${language.code === current ? ' selected' : ''}>${esc(language.nativeName)} (${esc(language.name)})</option>`).join('');
    }

    static async changeLanguage(language) {
        try {
            await window.api.settings.updateLanguage(language);
        } catch (error) {
            Toast.error(`${t('toast.languageChangeFailed')}: ${settingsErrorText(error)}`);
            return;
        }
        if (await app.changeLanguage(language)) Toast.success(t('toast.languageChanged'));
        else Toast.error(t('toast.languageChangeFailed'));
    }

    // ------------------------------------------------------------------------------------------
    // About
    // ------------------------------------------------------------------------------------------

    static aboutName(settings) {
        return `${settings.business_name || settings.bakery_name || t('common.business')} Manager`;
    }

    renderAboutCard() {
        const esc = Utils.escapeHtml;
        const wizard = this.isDev ? `<hr class="settings-separator">
            <button type="button" class="btn btn-secondary" data-settings-action="run-wizard">🚀 ${esc(t('settings.runSetupWizardAgain'))}</button>
            <span class="form-hint">${esc(t('settings.runSetupWizardHint'))}</span>` : '';
        return `<div class="card settings-card">
            <div class="card-header"><h3 class="card-title">ℹ️ ${esc(t('settings.about'))}</h3></div>
            <p><strong id="aboutBusinessName">${esc(SettingsPage.aboutName(this.settings))}</strong></p>
            <p>${esc(t('settings.version'))} 1.0.0</p>
            <p class="form-hint">${esc(t('settings.aboutDesc'))}</p>
            ${wizard}
        </div>`;
    }

    static runSetupWizard() {
        Modal.confirm('🚀 ' + t('settings.runSetupWizard'), t('settings.runSetupWizardConfirm'), async () => {
            try {
                await window.api.onboarding.reset();
                location.reload();
            } catch (error) {
                Toast.error(t('common.errorMessage', { message: settingsErrorText(error) }));
            }
        });
    }

    // ------------------------------------------------------------------------------------------
    // Events: one delegated click handler and the form and field listeners
    // ------------------------------------------------------------------------------------------

    bindHandlers() {
        const root = this.container;
        const form = root.querySelector('#settingsForm');
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            SettingsPage.saveSettings(form);
        });
        root.querySelector('#businessTypeSelect').addEventListener('change', (event) => {
            root.querySelector('#businessTypeHint').textContent = this.getBusinessTypeHint(event.target.value);
        });
        root.querySelector('#taxEnabledCheckbox').addEventListener('change', () => SettingsPage.toggleTaxFields());
        const taxList = root.querySelector('#taxList');
        for (const kind of ['input', 'change']) {
            taxList.addEventListener(kind, (event) => SettingsPage.onTaxRowChange(event.target.closest('.tax-row')));
        }
        root.querySelector('#languageSelect').addEventListener('change', (event) => SettingsPage.changeLanguage(event.target.value));
        this.lookCard.bind(root);
        this.driveCard.bind(root);
        // The page container outlives this page, so the click actions are bound through
        // PageActions, which keeps one listener however often the page is drawn.
        PageActions.bind(root, 'data-settings-action', this.clickActions());
    }

    clickActions() {
        const actions = {
            'add-tax': () => SettingsPage.addTaxRow(),
            'remove-tax': (control) => {
                const taxRow = control.closest('.tax-row');
                if (taxRow.dataset.isNew === 'true') taxRow.remove();
                else SettingsPage.deleteTaxRow(Number(taxRow.dataset.taxId), control);
            },
            'run-wizard': () => SettingsPage.runSetupWizard(),
            ...this.lookCard.actions(),
            ...this.pinsCard.actions(),
            ...this.driveCard.actions(),
            ...this.backupCard.actions(),
        };
        // The controls sit inside the settings forms, which a click must not submit.
        return Object.fromEntries(Object.entries(actions).map(([name, run]) => [name, (control, event) => {
            event.preventDefault();
            run(control);
        }]));
    }

    // Draws the page afresh from the stored values, as after a change of users, where the user
    // had scrolled to.
    static redraw() {
        const page = new SettingsPage();
        if (window.app) app.currentPageInstance = page;
        return Utils.keepingScroll(() => page.render({ inPlace: true }));
    }
}

window.SettingsPage = SettingsPage;
