// The first-run wizard: a full-window overlay that sets this computer up as a terminal of its own
// (business, currency, language, categories, administrator PIN) or joins it to a LAN server. It
// ends only by reloading the page. Its texts are fixed English: the translations are not loaded
// for a shop that has not chosen its language yet.
// Defines: OnboardingWizard, onboardingWizard, startOnboarding (also on window).
// Uses:    the parts, each made here with this wizard: OnboardingSteps (onboardingSteps.js: the
//          steps' markup), OnboardingFinish (onboardingFinish.js: the administrator PIN, the
//          stored set-up, the end); window.api, Toast, Utils, TerminalLink (toolkit scripts).

'use strict';

const ONBOARDING_STEPS = ['Setup Type', 'Business', 'Language', 'Categories', 'Admin PIN'];
const ONBOARDING_PIN_STEP = 5;
const ONBOARDING_SCAN_MIN_MS = 2000;
const ONBOARDING_IMPORT_RELOAD_MS = 1500;

const ONBOARDING_CURRENCIES = [
    ['PKR', 'Rs'], ['USD', '$'], ['EUR', '€'], ['GBP', '£'], ['INR', '₹'],
    ['AED', 'د.إ'], ['SAR', '﷼'], ['BDT', '৳'], ['MYR', 'RM'], ['IDR', 'Rp'],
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
            pairingKey: '',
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
        this.steps = new OnboardingSteps(this);
        this.completion = new OnboardingFinish(this);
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
        const next = this.currentStep >= 2 ? this.steps.nextButtonMarkup() : '<span></span>';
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
                <div class="form-wrapper${skipAnimation ? '' : ' animate-in'}">${this.steps.stepMarkup()}</div>
                <div class="onboarding-actions">${back}${next}</div>
            </div>
        </div>`;
        this.attachEventListeners();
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
            if (!element) return;
            element.addEventListener('keydown', (event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                action();
            });
        };
        const name = this.byId('obBusinessName');
        if (name) name.addEventListener('input', () => { this.data.businessName = name.value; });
        this.bindRadios('obCurrency', 'currency', '.currency-option');
        this.bindRadios('obLanguage', 'language', '.language-option');
        onEnter(this.byId('obCustomCategory'), () => this.addCustomCategory());
        const pairingKey = this.byId('obPairingKey');
        if (pairingKey) pairingKey.addEventListener('input', () => { this.data.pairingKey = pairingKey.value; });
        // A key is one line: Enter connects instead of breaking it.
        onEnter(pairingKey, () => this.continueWithClient());
        const admin = this.byId('obAdminName');
        if (admin) admin.addEventListener('input', () => { this.data.adminName = admin.value; });
        for (const id of ['obPin', 'obPinConfirm']) {
            const field = this.byId(id);
            if (field) field.addEventListener('input', () => { field.value = field.value.replace(/\D/g, ''); });
        }
        onEnter(this.byId('obPinConfirm'), () => this.completion.createAdminPin());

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
            'create-pin': () => this.completion.createAdminPin(),
            finish: () => this.completion.finish(),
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
            const [found] = await Promise.all([TerminalLink.findServers(), pause]);
            this.foundServers = found;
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
            const result = await TerminalLink.checkServer(url);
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
        // The key goes to the server even when empty: the terminal joins only once the server
        // has accepted it, since an unpaired terminal could read nothing from its server.
        const pairingKey = this.data.pairingKey;
        try {
            const joined = await TerminalLink.join(url, pairingKey);
            if (!joined.success) {
                Toast.error(`Cannot connect to server: ${joined.error}`);
                restore();
                return;
            }
            await window.api.onboarding.complete();
            this.isClientMode = true;
            this.completion.showClientSuccess(joined.serverName);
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
}

let onboardingWizard = null;

async function startOnboarding(options = {}) {
    onboardingWizard = new OnboardingWizard(options);
    window.onboardingWizard = onboardingWizard;
    await onboardingWizard.show();
}

window.OnboardingWizard = OnboardingWizard;
window.startOnboarding = startOnboarding;
