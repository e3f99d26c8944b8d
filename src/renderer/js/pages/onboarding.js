// The first-run wizard: a full-window overlay that sets this computer up as a terminal of its own
// (business, currency, language, categories, administrator PIN) or joins it to a LAN server. It
// ends only by reloading the page. Its texts are fixed English: the translations are not loaded
// for a shop that has not chosen its language yet.
// Defines: OnboardingWizard, onboardingWizard, startOnboarding (also on window).
// Uses:    window.api, Toast, Utils (toolkit scripts).

'use strict';

const ONBOARDING_STEPS = ['Setup Type', 'Business', 'Language', 'Categories', 'Admin PIN'];
const ONBOARDING_PIN_STEP = 5;
const ONBOARDING_SCAN_MIN_MS = 2000;
const ONBOARDING_IMPORT_RELOAD_MS = 1500;
const ONBOARDING_CONFETTI_PIECES = 100;
const ONBOARDING_CONFETTI_GAP_MS = 20;
const ONBOARDING_CONFETTI_LIFE_MS = 6000;
const ONBOARDING_CONFETTI_COLOURS = ['#22c55e', '#3b82f6', '#f59e0b', '#ef4444', '#8b5cf6', '#ec4899', '#14b8a6'];

const ONBOARDING_CURRENCIES = [
    ['PKR', 'Rs'], ['USD', '$'], ['EUR', '€'], ['GBP', '£'], ['INR', '₹'],
    ['AED', 'د.إ'], ['SAR', '﷼'], ['BDT', '৳'], ['MYR', 'RM'], ['IDR', 'Rp'],
];
const ONBOARDING_LANGUAGES = [
    ['en', 'English', '🇺🇸'], ['ur', 'اردو (Urdu)', '🇵🇰'], ['ar', 'العربية (Arabic)', '🇸🇦'],
    ['hi', 'हिंदी (Hindi)', '🇮🇳'], ['es', 'Español', '🇪🇸'], ['fr', 'Français', '🇫🇷'],
];
const ONBOARDING_CATEGORIES = [
    'General', 'Food & Beverages', 'Electronics', 'Clothing', 'Groceries', 'Services',
    'Health & Beauty', 'Home & Garden', 'Accessories', 'Stationery', 'Sports', 'Other',
];

function onboardingEscape(value) {
    return Utils.escapeHtml(value == null ? '' : String(value));
}

function onboardingErrorText(error) {
    return error && error.message ? error.message : String(error);
}

// Category names travel through attributes URL-encoded, so no name can break the markup.
function onboardingDecode(value) {
    try {
        return decodeURIComponent(value);
    } catch (error) {
        return value;
    }
}

class OnboardingWizard {
    // `skipPinStep`: an unlocked administrator runs the wizard again, so no administrator PIN is
    // made (one exists, and `pin_create_admin` refuses once any PIN exists).
    constructor({ skipPinStep = false } = {}) {
        this.currentStep = 1;
        this.data = {
            connectionMode: 'standalone',
            serverUrl: '',
            businessName: '',
            currency: 'PKR',
            language: 'en',
            categories: [],
            adminName: '',
        };
        this.scanningServers = false;
        this.foundServers = [];
        this.scanCompleted = false;
        this.scanError = null;
        this.isClientMode = false;
        this.container = null;
        this.skipPinStep = skipPinStep;
        // Set once the administrator exists, so a retry after a failed finishing step goes
        // straight to the finishing steps instead of asking for a second administrator.
        this.adminCreated = false;
        this.finishing = false;
    }

    get lastStep() {
        return this.skipPinStep ? ONBOARDING_PIN_STEP - 1 : ONBOARDING_PIN_STEP;
    }

    async show() {
        window.onboardingWizard = this;
        const overlay = document.createElement('div');
        overlay.id = 'onboardingOverlay';
        overlay.className = 'onboarding-overlay';
        overlay.addEventListener('click', (event) => this.handleClick(event), true);
        document.body.appendChild(overlay);
        this.container = overlay;
        this.render(false);
        overlay.classList.add('active');
    }

    // ------------------------------------------------------------------------------------------
    // Drawing
    // ------------------------------------------------------------------------------------------

    render(skipAnimation) {
        const steps = ONBOARDING_STEPS.slice(0, this.lastStep);
        const progress = steps.map((label, index) => {
            const number = index + 1;
            const state = number < this.currentStep ? 'done' : (number === this.currentStep ? 'active' : '');
            return `<div class="progress-item ${state}">
                <div class="progress-circle">${number < this.currentStep ? '✓' : number}</div>
                <div class="progress-label">${label}</div>
            </div>`;
        }).join('');
        const features = ['Easy inventory tracking', 'Quick sales & billing', 'Customer management', 'Daily reports']
            .map((text) => `<div class="brand-feature"><span class="feature-check">✓</span>${text}</div>`).join('');
        const back = this.currentStep >= 3
            ? '<button type="button" class="btn-back" data-ob-nav="back">← Back</button>' : '<span></span>';
        const next = this.currentStep >= 2 && this.currentStep < ONBOARDING_PIN_STEP
            ? this.nextButtonMarkup() : '<span></span>';
        this.container.innerHTML = `<div class="onboarding-fullscreen">
            <div class="onboarding-brand">
                <div class="brand-content">
                    <div class="brand-logo">📊</div>
                    <div>
                        <div class="brand-title">Tillora</div>
                        <div class="brand-subtitle">Inventory &amp; Sales Management</div>
                    </div>
                    <div class="brand-features">${features}</div>
                </div>
                <div class="brand-progress">${progress}</div>
            </div>
            <div class="onboarding-form">
                <div class="form-wrapper${skipAnimation ? '' : ' animate-in'}">${this.stepMarkup()}</div>
                <div class="onboarding-actions">${back}${next}</div>
            </div>
        </div>`;
        this.attachEventListeners();
    }

    // On the last step without a PIN step, "Continue" finishes the set-up.
    nextButtonMarkup() {
        if (this.currentStep === this.lastStep) {
            return '<button type="button" class="btn-next btn-success" id="obFinishBtn" data-ob-nav="finish">Complete Setup</button>';
        }
        return '<button type="button" class="btn-next btn-primary" data-ob-nav="next">Continue</button>';
    }

    stepMarkup() {
        switch (this.currentStep) {
            case 1: return this.setupTypeMarkup();
            case 2: return this.businessMarkup();
            case 3: return this.languageMarkup();
            case 4: return this.categoriesMarkup();
            default: return this.pinMarkup();
        }
    }

    heading(title, text) {
        return `<h2 class="step-heading">${title}</h2><p class="step-desc">${text}</p>`;
    }

    setupTypeMarkup() {
        const card = (mode, icon, title, text, points) => {
            const selected = this.data.connectionMode === mode;
            return `<div class="setup-type-card${selected ? ' selected' : ''}" data-mode="${mode}" role="button" tabindex="0">
                ${selected ? '<span class="setup-type-check">✓</span>' : ''}
                <div class="setup-type-icon">${icon}</div>
                <div class="setup-type-title">${title}</div>
                <div class="setup-type-desc">${text}</div>
                <ul class="setup-type-points">${points.map((point) => `<li>✓ ${point}</li>`).join('')}</ul>
            </div>`;
        };
        const client = this.data.connectionMode === 'client';
        const ready = this.data.serverUrl
            ? `<div class="server-ready-banner">✓ Ready to connect to: <strong>${onboardingEscape(this.data.serverUrl)}</strong></div>`
            : '';
        let forward;
        if (!client) {
            forward = '<button type="button" class="btn-next btn-primary" id="obStandaloneBtn">Continue Setup →</button>';
        } else if (this.data.serverUrl) {
            forward = '<button type="button" class="btn-next btn-primary" id="obConnectBtn">Connect &amp; Continue →</button>';
        } else {
            forward = '<button type="button" class="btn-next btn-primary" id="obConnectBtn" disabled>Select Server First</button>';
        }
        return `<div class="step-content">
            ${this.heading('Setup Type', 'How will this computer be used?')}
            <div class="setup-type-grid">
                ${card('standalone', '💻', 'New Setup', 'This is a fresh installation or the main computer for your business',
                    ['First time setup', 'Single computer use', 'Or main server for multiple computers'])}
                ${card('client', '🔗', 'Connect to Existing Server', 'Connect this computer to a POS server already running on your network',
                    ['Additional POS terminal', 'Share data with main computer', 'No separate setup needed'])}
            </div>
            ${client ? this.serverSearchMarkup() : ''}
            ${ready}
            <div class="setup-type-forward">${forward}</div>
        </div>`;
    }

    serverSearchMarkup() {
        const scanning = this.scanningServers;
        return `<div class="server-search">
            <div class="server-search-title">Find Your Server</div>
            <div class="server-search-buttons">
                <button type="button" class="btn-scan" id="obScanBtn"${scanning ? ' disabled' : ''}>${scanning ? '⏳ Scanning...' : '🔍 Scan Network'}</button>
                <button type="button" class="btn-manual" id="obManualBtn">✏️ Enter Manually</button>
            </div>
            <div class="server-search-result">${this.scanResultMarkup()}</div>
            <div class="manual-entry" id="obManualEntry" style="display: none;">
                <label for="obServerUrl">Server URL</label>
                <input type="text" class="input-field" id="obServerUrl" value="${onboardingEscape(this.data.serverUrl)}" placeholder="http://192.168.1.100:3847">
                <span class="input-help">Enter the URL shown on the server computer</span>
                <button type="button" class="btn-test" id="obTestBtn">🔗 Test Connection</button>
            </div>
        </div>`;
    }

    scanResultMarkup() {
        if (this.scanningServers) {
            return '<div class="scan-state"><div class="spinner"></div><strong>Scanning Network...</strong><p>Looking for POS servers on your network</p></div>';
        }
        if (this.scanError === 'no_servers') {
            const checklist = [
                'Server computer is turned on and connected to network',
                'POS app is open on the server computer',
                'Server Mode is started (Settings → Multi-Computer Setup → Start Server)',
                'Both computers are on the same WiFi/network',
                'No firewall blocking port 3847',
                'Server shows "Server running on..." with multiple URLs',
            ].map((point) => `<li>${onboardingEscape(point)}</li>`).join('');
            return `<div class="scan-state scan-empty"><strong>No Servers Found</strong>
                <p>Make sure the server is running on the main computer</p>
                <div class="scan-checklist"><strong>Troubleshooting Checklist:</strong><ul>${checklist}</ul></div>
                <button type="button" class="btn-scan-again" data-ob-scan>🔄 Scan Again</button></div>`;
        }
        if (this.scanError) {
            return `<div class="scan-state scan-error"><strong>Scan Error</strong><p>${onboardingEscape(this.scanError)}</p>
                <button type="button" class="btn-scan-again" data-ob-scan>🔄 Try Again</button></div>`;
        }
        if (this.scanCompleted) {
            const count = this.foundServers.length;
            const rows = this.foundServers.map((server, index) => {
                const selected = server.url === this.data.serverUrl;
                return `<div class="found-server${selected ? ' selected' : ''}" data-server-index="${index}" role="button" tabindex="0">
                    <div class="found-server-info">
                        <div class="found-server-name">${onboardingEscape(server.name || 'POS Server')}</div>
                        <div class="found-server-url">${onboardingEscape(server.url)}</div>
                    </div>
                    <span class="found-server-pick">${selected ? '✓ Selected' : 'Select'}</span>
                </div>`;
            }).join('');
            return `<div class="scan-found"><strong>✅ Found ${count} server${count > 1 ? 's' : ''}:</strong>${rows}</div>`;
        }
        return '<div class="scan-state"><strong>Ready to Search</strong><p>Click "Scan Network" to find POS servers</p></div>';
    }

    businessMarkup() {
        const options = ONBOARDING_CURRENCIES.map(([code, sign]) => {
            const selected = code === this.data.currency;
            return `<label class="currency-option${selected ? ' selected' : ''}">
                <input type="radio" name="obCurrency" value="${code}"${selected ? ' checked' : ''}>
                <span class="currency-symbol">${sign}</span><span class="currency-code">${code}</span>
            </label>`;
        }).join('');
        return `<div class="step-content">
            ${this.heading('Setup Your Business', 'Basic information for your receipts and reports')}
            <div class="input-group">
                <label for="obBusinessName">Business Name <span class="required">*</span></label>
                <input type="text" class="input-field" id="obBusinessName" value="${onboardingEscape(this.data.businessName)}" placeholder="Enter your business name">
                <span class="input-help">This will appear on receipts</span>
            </div>
            <div class="input-group">
                <label>Currency <span class="required">*</span></label>
                <div class="currency-grid">${options}</div>
            </div>
            <div class="import-section">
                <span class="divider-text">or</span>
                <button type="button" class="btn-import" data-ob-nav="import-backup">📥 Import existing backup</button>
            </div>
        </div>`;
    }

    languageMarkup() {
        const options = ONBOARDING_LANGUAGES.map(([code, name, flag]) => {
            const selected = code === this.data.language;
            return `<label class="language-option${selected ? ' selected' : ''}">
                <input type="radio" name="obLanguage" value="${code}"${selected ? ' checked' : ''}>
                <span class="lang-flag">${flag}</span><span class="lang-name">${name}</span>
                <span class="lang-check">${selected ? '✓' : ''}</span>
            </label>`;
        }).join('');
        return `<div class="step-content">
            ${this.heading('Choose Language', 'Select your preferred language')}
            <div class="language-list">${options}</div>
        </div>`;
    }

    categoriesMarkup() {
        const chosen = this.data.categories;
        const suggestions = ONBOARDING_CATEGORIES.map((name) => {
            const selected = chosen.includes(name);
            return `<button type="button" class="category-btn${selected ? ' selected' : ''}" data-category="${encodeURIComponent(name)}">${selected ? '✓ ' : ''}${onboardingEscape(name)}</button>`;
        }).join('');
        const tags = chosen.length === 0 ? '' : `<div class="selected-tags">
            <label>Selected (${chosen.length}):</label>
            <div class="tags-list">${chosen.map((name) => `<span class="tag">${onboardingEscape(name)}<button type="button" data-ob-remove-cat="${encodeURIComponent(name)}">×</button></span>`).join('')}</div>
        </div>`;
        return `<div class="step-content">
            ${this.heading('Product Categories', 'Select categories for your products (optional)')}
            <div class="categories-grid">${suggestions}</div>
            <div class="custom-category-section">
                <div class="input-row">
                    <input type="text" class="input-field" id="obCustomCategory" placeholder="Add custom category...">
                    <button type="button" class="btn-add" data-ob-nav="add-category">Add</button>
                </div>
            </div>
            ${tags}
            <p class="skip-hint">You can add more categories later in Settings</p>
        </div>`;
    }

    pinMarkup() {
        return `<div class="step-content">
            ${this.heading('Create Admin PIN', 'Set up a secure PIN for the administrator. This PIN will have full access to all features.')}
            <div class="input-group">
                <label for="obAdminName">Your Name <span class="required">*</span></label>
                <input type="text" class="input-field" id="obAdminName" value="${onboardingEscape(this.data.adminName)}" placeholder="e.g., Owner, Manager">
                <span class="input-help">This name identifies the admin user</span>
            </div>
            <div class="input-group">
                <label for="obPin">PIN <span class="required">*</span></label>
                <input type="password" class="input-field" id="obPin" maxlength="6" inputmode="numeric" placeholder="Enter 4-6 digit PIN" autocomplete="off">
                <span class="input-help">4-6 digits, used to unlock the app</span>
            </div>
            <div class="input-group">
                <label for="obPinConfirm">Confirm PIN <span class="required">*</span></label>
                <input type="password" class="input-field" id="obPinConfirm" maxlength="6" inputmode="numeric" placeholder="Re-enter PIN" autocomplete="off">
            </div>
            <div class="pin-setup-error" id="pinSetupError" style="display: none;"></div>
            <div class="pin-info-box">
                <strong>Why is this required?</strong>
                <p>The admin PIN secures your business data and controls who can access the app — especially important when other computers connect to your store over the network.</p>
                <p>You can add more users with limited permissions later in Settings.</p>
            </div>
            <button type="button" class="btn-next btn-success" id="obCreatePinBtn" data-ob-nav="create-pin">Complete Setup</button>
        </div>`;
    }

    // ------------------------------------------------------------------------------------------
    // Events
    // ------------------------------------------------------------------------------------------

    byId(id) {
        return this.container ? this.container.querySelector(`#${id}`) : null;
    }

    attachEventListeners() {
        const root = this.container;
        const onEnter = (element, action) => {
            if (element) element.addEventListener('keydown', (event) => { if (event.key === 'Enter') action(); });
        };
        const name = this.byId('obBusinessName');
        if (name) name.addEventListener('input', () => { this.data.businessName = name.value; });
        this.bindRadios('obCurrency', 'currency', '.currency-option');
        this.bindRadios('obLanguage', 'language', '.language-option');
        onEnter(this.byId('obCustomCategory'), () => this.addCustomCategory());
        const admin = this.byId('obAdminName');
        if (admin) admin.addEventListener('input', () => { this.data.adminName = admin.value; });
        for (const id of ['obPin', 'obPinConfirm']) {
            const field = this.byId(id);
            if (field) field.addEventListener('input', () => { field.value = field.value.replace(/\D/g, ''); });
        }
        onEnter(this.byId('obPinConfirm'), () => this.createAdminPin());

        root.querySelectorAll('.setup-type-card[data-mode]').forEach((card) => {
            this.bindActivate(card, () => this.selectMode(card.dataset.mode));
        });
        root.querySelectorAll('.found-server[data-server-index]').forEach((row) => {
            this.bindActivate(row, () => this.selectServer(Number(row.dataset.serverIndex)));
        });
        const buttons = {
            obStandaloneBtn: () => this.continueWithStandalone(),
            obConnectBtn: () => this.continueWithClient(),
            obScanBtn: () => this.scanForServers(),
            obManualBtn: () => this.toggleManualEntry(),
            obTestBtn: () => this.testManualServer(),
        };
        for (const [id, action] of Object.entries(buttons)) {
            const button = this.byId(id);
            if (button && !button.disabled) button.addEventListener('click', action);
        }
        root.querySelectorAll('[data-ob-scan]').forEach((button) => {
            button.addEventListener('click', () => this.scanForServers());
        });
    }

    bindActivate(element, action) {
        element.addEventListener('click', action);
        element.addEventListener('keydown', (event) => {
            if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                action();
            }
        });
    }

    bindRadios(name, field, optionSelector) {
        this.container.querySelectorAll(`input[name="${name}"]`).forEach((radio) => {
            radio.addEventListener('change', () => {
                this.data[field] = radio.value;
                this.container.querySelectorAll(optionSelector).forEach((option) => {
                    const mine = option.contains(radio);
                    option.classList.toggle('selected', mine);
                    const check = option.querySelector('.lang-check');
                    if (check) check.textContent = mine ? '✓' : '';
                });
            });
        });
    }

    handleClick(event) {
        const target = event.target instanceof Element ? event.target : null;
        if (!target) return;
        const remove = target.closest('[data-ob-remove-cat]');
        if (remove) {
            event.preventDefault();
            this.removeCategory(onboardingDecode(remove.dataset.obRemoveCat));
            return;
        }
        const category = target.closest('button.category-btn[data-category]');
        if (category) {
            event.preventDefault();
            this.toggleCategory(onboardingDecode(category.dataset.category));
            return;
        }
        const nav = target.closest('[data-ob-nav]');
        if (!nav || nav.disabled) return;
        event.preventDefault();
        const actions = {
            next: () => this.nextStep(),
            back: () => this.prevStep(),
            'import-backup': () => this.importBackup(),
            'add-category': () => this.addCustomCategory(),
            'create-pin': () => this.createAdminPin(),
            finish: () => this.finish(),
            reload: () => location.reload(),
        };
        const action = actions[nav.dataset.obNav];
        if (action) action();
    }

    // ------------------------------------------------------------------------------------------
    // Steps
    // ------------------------------------------------------------------------------------------

    nextStep() {
        if (this.currentStep === 2) {
            const input = this.byId('obBusinessName');
            if (input) this.data.businessName = input.value;
            if (this.data.businessName.trim() === '') {
                Toast.error('Please enter your business name');
                if (input) input.focus();
                return;
            }
        }
        if (this.currentStep >= this.lastStep) return;
        this.currentStep += 1;
        this.render(false);
    }

    prevStep() {
        if (this.currentStep > 1) this.currentStep -= 1;
        this.render(false);
    }

    selectMode(mode) {
        this.data.connectionMode = mode === 'client' ? 'client' : 'standalone';
        if (this.data.connectionMode === 'standalone') this.data.serverUrl = '';
        this.render(true);
    }

    selectServer(index) {
        const server = Number.isSafeInteger(index) ? this.foundServers[index] : undefined;
        if (!server || typeof server.url !== 'string') return;
        this.data.serverUrl = server.url;
        this.render(true);
    }

    toggleManualEntry() {
        const entry = this.byId('obManualEntry');
        if (!entry) return;
        const show = entry.style.display === 'none';
        entry.style.display = show ? 'block' : 'none';
        if (show) {
            const input = this.byId('obServerUrl');
            if (input) input.focus();
        }
    }

    async scanForServers() {
        this.scanningServers = true;
        this.scanError = null;
        this.scanCompleted = false;
        this.render(true);
        const pause = new Promise((resolve) => setTimeout(resolve, ONBOARDING_SCAN_MIN_MS));
        try {
            const [found] = await Promise.all([window.api.connection.quickScan(), pause]);
            this.foundServers = Array.isArray(found) ? found.filter((server) => server && typeof server === 'object') : [];
            this.scanCompleted = true;
            if (this.foundServers.length === 0) this.scanError = 'no_servers';
        } catch (error) {
            await pause;
            this.scanError = onboardingErrorText(error);
            this.foundServers = [];
            this.scanCompleted = true;
        }
        this.scanningServers = false;
        this.render(true);
    }

    async testManualServer() {
        const input = this.byId('obServerUrl');
        const url = input ? input.value.trim() : '';
        if (url === '') {
            Toast.error('Please enter a server URL');
            return;
        }
        Toast.info('Testing connection...');
        try {
            const result = await window.api.connection.testServer(url);
            if (result && result.success === true) {
                this.data.serverUrl = url;
                Toast.success(`Connection successful! Server: ${result.serverName || 'OK'}`);
                this.render(true);
            } else {
                Toast.error(`Cannot connect: ${(result && result.error) || 'Server not responding'}`);
            }
        } catch (error) {
            Toast.error(`Connection error: ${onboardingErrorText(error)}`);
        }
    }

    continueWithStandalone() {
        this.data.connectionMode = 'standalone';
        this.isClientMode = false;
        this.currentStep = 2;
        this.render(false);
    }

    async continueWithClient() {
        if (!this.data.serverUrl) {
            Toast.error('Please select a server first');
            return;
        }
        const button = this.byId('obConnectBtn');
        const restore = () => {
            if (!button) return;
            button.disabled = false;
            button.textContent = 'Connect & Continue →';
        };
        if (button) {
            button.disabled = true;
            button.textContent = 'Connecting...';
        }
        const url = this.data.serverUrl;
        try {
            const test = await window.api.connection.testServer(url);
            if (!test || test.success !== true) {
                Toast.error(`Cannot connect to server: ${(test && test.error) || 'Server not responding'}`);
                restore();
                return;
            }
            const switched = await window.api.connection.setMode('client', url);
            if (!switched || switched.success !== true) {
                Toast.error((switched && switched.error) || 'Failed to connect to server');
                restore();
                return;
            }
            await window.api.onboarding.complete();
            this.isClientMode = true;
            this.showClientSuccess(test.serverName || url);
        } catch (error) {
            Toast.error(`Connection failed: ${onboardingErrorText(error)}`);
            restore();
        }
    }

    async importBackup() {
        try {
            const result = await window.api.backup.import();
            if (result && result.success === true) {
                Toast.success('Backup imported! Restarting...');
                setTimeout(() => location.reload(), ONBOARDING_IMPORT_RELOAD_MS);
            } else if (!(result && result.cancelled)) {
                Toast.error((result && result.error) || 'Import failed');
            }
        } catch (error) {
            Toast.error(`Error: ${onboardingErrorText(error)}`);
        }
    }

    toggleCategory(name) {
        const list = this.data.categories;
        const index = list.indexOf(name);
        if (index >= 0) list.splice(index, 1);
        else list.push(name);
        this.render(true);
    }

    removeCategory(name) {
        const index = this.data.categories.indexOf(name);
        if (index >= 0) this.data.categories.splice(index, 1);
        this.render(true);
    }

    addCustomCategory() {
        const input = this.byId('obCustomCategory');
        const name = input ? input.value.trim() : '';
        if (name === '' || this.data.categories.includes(name)) return;
        this.data.categories.push(name);
        this.render(true);
    }

    // ------------------------------------------------------------------------------------------
    // Administrator PIN and finishing
    // ------------------------------------------------------------------------------------------

    showPinError(message, field) {
        const line = this.byId('pinSetupError');
        if (line) {
            line.textContent = message;
            line.style.display = 'block';
        }
        if (field) field.focus();
    }

    setBusy(button, busy, label) {
        if (!button) return;
        button.disabled = busy;
        button.textContent = busy ? 'Setting up...' : label;
    }

    async createAdminPin() {
        const nameField = this.byId('obAdminName');
        const pinField = this.byId('obPin');
        const confirmField = this.byId('obPinConfirm');
        const button = this.byId('obCreatePinBtn');
        if (this.finishing || (button && button.disabled)) return;
        if (this.adminCreated) {
            await this.finish();
            return;
        }
        const name = (nameField ? nameField.value : this.data.adminName).trim();
        const pin = pinField ? pinField.value : '';
        const confirmation = confirmField ? confirmField.value : '';
        if (name === '') return this.showPinError('Please enter your name', nameField);
        if (pin.length < 4) return this.showPinError('PIN must be at least 4 digits', pinField);
        if (!/^[0-9]+$/.test(pin)) return this.showPinError('PIN must contain only numbers', pinField);
        if (confirmation !== pin) return this.showPinError('PINs do not match', confirmField);

        const line = this.byId('pinSetupError');
        if (line) line.style.display = 'none';
        this.setBusy(button, true);
        try {
            const result = await window.api.pin.createAdmin(name, pin);
            if (!result || result.success !== true) {
                this.showPinError((result && result.error) || 'Failed to create admin PIN');
                this.setBusy(button, false, 'Complete Setup');
                return;
            }
        } catch (error) {
            this.showPinError(`Error: ${onboardingErrorText(error)}`);
            this.setBusy(button, false, 'Complete Setup');
            return;
        }
        this.adminCreated = true;
        await this.finish();
    }

    async finish() {
        if (this.finishing) return;
        this.finishing = true;
        const button = this.byId('obCreatePinBtn') || this.byId('obFinishBtn');
        this.setBusy(button, true);
        try {
            const businessName = this.data.businessName === '' ? 'My Business' : this.data.businessName;
            await window.api.settings.update({ business_name: businessName, currency: this.data.currency });
            await window.api.settings.updateLanguage(this.data.language);
            for (const category of this.data.categories) {
                try {
                    await window.api.categories.add(category);
                } catch (error) {
                    // A refused category (for instance one that differs only in case) is left out.
                }
            }
            await window.api.onboarding.complete();
        } catch (error) {
            Toast.error(`Error: ${onboardingErrorText(error)}`);
            this.setBusy(button, false, 'Complete Setup');
            this.finishing = false;
            return;
        }
        this.showStandaloneSuccess();
    }

    // ------------------------------------------------------------------------------------------
    // Success screens
    // ------------------------------------------------------------------------------------------

    successMarkup(variant, title, card, tiles, buttonIcon, buttonText) {
        const tileMarkup = tiles.map(([icon, text]) => `<div class="feature-item"><span class="feature-icon">${icon}</span><span class="feature-text">${text}</span></div>`).join('');
        return `<div class="confetti-container" id="obConfetti"></div>
        <div class="success-screen ${variant}">
            <div class="success-checkmark">
                <svg viewBox="0 0 52 52"><circle class="checkmark-circle" cx="26" cy="26" r="25" fill="none"/><path class="checkmark-check" fill="none" d="M14.1 27.2l7.1 7.2 16.7-16.8"/></svg>
            </div>
            <h1>${title}</h1>
            <div class="success-card">${card}</div>
            <div class="success-features">${tileMarkup}</div>
            <div class="success-buttons">
                <button type="button" class="btn-next btn-success" data-ob-nav="reload">${buttonIcon} ${buttonText}</button>
            </div>
        </div>`;
    }

    showStandaloneSuccess() {
        const name = this.data.businessName === '' ? 'Your Business' : this.data.businessName;
        this.container.innerHTML = this.successMarkup('success-standalone', "You're All Set!",
            `<span class="success-card-icon">🏪</span><strong class="success-business">${onboardingEscape(name)}</strong><span>is ready to go!</span>`,
            [['📦', 'Manage inventory'], ['💰', 'Process sales'], ['📊', 'Track reports']], '🚀', 'Open Dashboard');
        this.startConfetti();
    }

    showClientSuccess(serverName) {
        this.container.innerHTML = this.successMarkup('success-client', 'Connected Successfully!',
            `<span class="success-card-icon">🔗</span><span>Connected to:</span><code class="success-server">${onboardingEscape(serverName)}</code>`,
            [['🔄', 'Real-time sync'], ['📊', 'Shared data'], ['🖥️', 'Multi-terminal']], '🚀', 'Start Using POS');
        this.startConfetti();
    }

    startConfetti() {
        const layer = this.byId('obConfetti');
        if (!layer) return;
        const random = (low, high) => low + Math.random() * (high - low);
        for (let index = 0; index < ONBOARDING_CONFETTI_PIECES; index += 1) {
            setTimeout(() => {
                const piece = document.createElement('div');
                const size = random(6, 14);
                piece.className = 'confetti-piece';
                piece.style.left = `${random(0, 100)}%`;
                piece.style.width = `${size}px`;
                piece.style.height = `${size}px`;
                piece.style.borderRadius = Math.random() < 0.5 ? '2px' : '50%';
                piece.style.background = ONBOARDING_CONFETTI_COLOURS[Math.floor(Math.random() * ONBOARDING_CONFETTI_COLOURS.length)];
                piece.style.animationDelay = `${random(0, 2)}s`;
                piece.style.animationDuration = `${random(3, 5)}s`;
                layer.appendChild(piece);
                setTimeout(() => piece.remove(), ONBOARDING_CONFETTI_LIFE_MS);
            }, index * ONBOARDING_CONFETTI_GAP_MS);
        }
    }
}

let onboardingWizard = null;

async function startOnboarding(options = {}) {
    onboardingWizard = new OnboardingWizard(options);
    window.onboardingWizard = onboardingWizard;
    await onboardingWizard.show();
}

window.OnboardingWizard = OnboardingWizard;
window.startOnboarding = startOnboarding;
