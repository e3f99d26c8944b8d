/*
 * Page shell: the one `App` object that starts the front end, guards it with the PIN lock and
 * the per-page permissions, switches pages, applies the theme colour and, on a client terminal,
 * makes sure the LAN server answers and keeps watching it.
 *
 * Defines: App, app (also window.app).
 * Uses: window.api (command bridge), i18n and t (translations), Toast, Modal and Utils (toolkit),
 *       the page classes DashboardPage ... SettingsPage and startOnboarding (page scripts).
 *
 * Sections: constants; start-up and settings; navigation and permissions; lock screen; theme
 * colours; connection screens at start-up; live connection monitoring; bootstrap.
 */

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

const BUSINESS_NAME_FALLBACK = 'Business Manager';
const DEFAULT_CURRENCY = 'PKR';
const DEFAULT_THEME_COLOR = '#3B82F6';
const SIDEBAR_STATE_KEY = 'sidebarCollapsed';

const DATE_REFRESH_MS = 60000;
const PIN_FOCUS_DELAY_MS = 100;
const STARTUP_TRIES = 3;
const STARTUP_TRY_PAUSE_MS = 2000;
const RETRY_COUNTDOWN_SECONDS = 10;
const FIRST_CHECK_DELAY_MS = 5000;
const CHECK_INTERVAL_CONNECTED_MS = 30000;
const CHECK_INTERVAL_LOST_MS = 5000;

// Page name -> [translation key of the header title, translation key of the sidebar label].
const PAGE_TEXT_KEYS = {
    dashboard: ['dashboard.title', 'nav.dashboard'],
    items: ['items.title', 'nav.items'],
    customers: ['customers.title', 'nav.customers'],
    credits: ['credits.title', 'nav.credits'],
    production: ['production.title', 'nav.production'],
    sales: ['sales.title', 'nav.newSale'],
    salesHistory: ['salesHistory.title', 'nav.salesHistory'],
    cash: ['cashFlow.title', 'nav.cashFlow'],
    reports: ['reports.title', 'nav.reports'],
    settings: ['settings.title', 'nav.settings'],
};

// The order in which a signed-in user's first page is chosen; it differs from the sidebar order.
const FIRST_PAGE_ORDER = [
    'dashboard', 'sales', 'items', 'production', 'salesHistory',
    'customers', 'credits', 'cash', 'reports', 'settings',
];

const THEME_NEUTRALS = {
    bgDark: '#1E293B',
    bgMedium: '#334155',
    bgLight: '#F8FAFC',
    bgCream: '#FFFFFF',
    textPrimary: '#111827',
    textSecondary: '#4B5563',
    textMuted: '#9CA3AF',
    textLight: '#F9FAFB',
    borderColor: '#E5E7EB',
    borderLight: '#F3F4F6',
    shadowColor: 'rgba(0, 0, 0, 0.08)',
};

// Hand-picked shades of the eight primaries the settings page offers, keyed by the primary in
// upper case: [primaryLight, primaryDark, primaryHover, accent, accentLight, accentDark].
const THEME_PRESETS = {
    '#3B82F6': ['#60A5FA', '#1D4ED8', '#2563EB', '#8B5CF6', '#A78BFA', '#7C3AED'],
    '#6366F1': ['#818CF8', '#4338CA', '#4F46E5', '#EC4899', '#F472B6', '#DB2777'],
    '#10B981': ['#34D399', '#059669', '#059669', '#3B82F6', '#60A5FA', '#2563EB'],
    '#F43F5E': ['#FB7185', '#E11D48', '#E11D48', '#F59E0B', '#FBBF24', '#D97706'],
    '#F59E0B': ['#FBBF24', '#D97706', '#D97706', '#8B5CF6', '#A78BFA', '#7C3AED'],
    '#8B5CF6': ['#A78BFA', '#7C3AED', '#7C3AED', '#14B8A6', '#2DD4BF', '#0D9488'],
    '#06B6D4': ['#22D3EE', '#0891B2', '#0891B2', '#F43F5E', '#FB7185', '#E11D48'],
    '#475569': ['#64748B', '#334155', '#334155', '#3B82F6', '#60A5FA', '#2563EB'],
};
const THEME_SHADE_KEYS = ['primaryLight', 'primaryDark', 'primaryHover', 'accent', 'accentLight', 'accentDark'];

// Custom property -> theme record key, written in this order on every application.
const THEME_PROPERTIES = [
    ['--primary', 'primary'],
    ['--primary-color', 'primary'],
    ['--primary-light', 'primaryLight'],
    ['--primary-dark', 'primaryDark'],
    ['--primary-hover', 'primaryHover'],
    ['--accent', 'accent'],
    ['--accent-light', 'accentLight'],
    ['--accent-dark', 'accentDark'],
    ['--bg-dark', 'bgDark'],
    ['--bg-medium', 'bgMedium'],
    ['--bg-light', 'bgLight'],
    ['--bg-cream', 'bgCream'],
    ['--bg-secondary', 'bgLight'],
    ['--bg-tertiary', 'bgCream'],
    ['--text-primary', 'textPrimary'],
    ['--text-secondary', 'textSecondary'],
    ['--text-muted', 'textMuted'],
    ['--text-light', 'textLight'],
    ['--border-color', 'borderColor'],
    ['--border-light', 'borderLight'],
];
const THEME_SHADOWS = [
    ['--shadow-sm', '0 1px 3px '],
    ['--shadow-md', '0 4px 6px '],
    ['--shadow-lg', '0 10px 25px '],
];

const HEX_COLOR = /^#?[0-9a-fA-F]{6}$/;

function delay(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

function escapeHtml(value) {
    return Utils.escapeHtml(value);
}

// The class behind a page name, or undefined while that page's script is not part of the build.
// `typeof` keeps a missing class from throwing.
function pageClassRegistry() {
    return {
        dashboard: typeof DashboardPage === 'function' ? DashboardPage : undefined,
        items: typeof ItemsPage === 'function' ? ItemsPage : undefined,
        customers: typeof CustomersPage === 'function' ? CustomersPage : undefined,
        credits: typeof CreditsPage === 'function' ? CreditsPage : undefined,
        production: typeof ProductionPage === 'function' ? ProductionPage : undefined,
        sales: typeof SalesPage === 'function' ? SalesPage : undefined,
        salesHistory: typeof SalesHistoryPage === 'function' ? SalesHistoryPage : undefined,
        cash: typeof CashPage === 'function' ? CashPage : undefined,
        reports: typeof ReportsPage === 'function' ? ReportsPage : undefined,
        settings: typeof SettingsPage === 'function' ? SettingsPage : undefined,
    };
}

class App {
    // Touches no element and sends no command: the page may not be parsed yet.
    constructor() {
        this.currentPage = 'dashboard';
        this.currentPageInstance = null;
        this.settings = null;
        this.taxes = [];
        this.isUnlocked = false;
        this.currentUser = null;
        this.pages = pageClassRegistry();
        this.pagePermissions = {};
        for (const page of Object.keys(PAGE_TEXT_KEYS)) {
            this.pagePermissions[page] = page === 'salesHistory' ? 'sales_history' : page;
        }

        // Settles once the first settings read at start-up has finished (or failed), so the first
        // page is never drawn with the fallback currency or before the business name is known.
        this._firstSettingsLoad = new Promise((resolve) => {
            this._firstSettingsLoaded = resolve;
        });
        this._dateTimer = null;

        // Start-up connection screens.
        this.retryCountdownInterval = undefined;
        this._foundServers = [];

        // Live connection monitoring.
        this._serverConnected = true;
        this._connectionCheckTimer = null;
        this._disconnectRetryInterval = undefined;
        this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
    }

    // -----------------------------------------------------------------------------------------
    // Start-up and settings
    // -----------------------------------------------------------------------------------------

    // The start-up sequence. A client terminal whose server does not answer and a first run stop
    // it early; both continue only by reloading the page.
    async init() {
        await this.initLanguage();
        if (!(await this.checkServerConnection())) return;
        if (await this.checkOnboarding()) {
            if (typeof startOnboarding === 'function') {
                await startOnboarding();
            } else {
                console.error('Error starting onboarding:', 'the first-run wizard is not available');
            }
            return;
        }
        await this.checkPinAndLock();
        this.setupLockScreen();
        await this.loadSettings();
        this._firstSettingsLoaded();
        this._enterFirstPageIfOpen();
        this.setupNavigation();
        this.updateDateDisplay();
        this.checkGoogleDriveStatus();
        this._dateTimer = setInterval(() => this.updateDateDisplay(), DATE_REFRESH_MS);
        this.autoStartServerIfNeeded();
        this.startConnectionMonitoring();
    }

    // Without a PIN lock the first page is entered here, after the settings are in.
    _enterFirstPageIfOpen() {
        if (!this.isUnlocked || this.currentUser || this.currentPageInstance) return;
        const first = this.getFirstPermittedPage();
        if (first) this.navigateTo(first);
    }

    async checkOnboarding() {
        try {
            const completed = await window.api.onboarding.isCompleted();
            return !completed;
        } catch (error) {
            console.error('Error checking onboarding status:', error);
            return false;
        }
    }

    async initLanguage() {
        try {
            await i18n.init();
            this.updateStaticTranslations();
        } catch (error) {
            console.error('Error initializing language:', error);
        }
    }

    updateStaticTranslations() {
        document.querySelectorAll('.nav-item[data-page]').forEach((item) => {
            const keys = PAGE_TEXT_KEYS[item.dataset.page];
            const label = item.querySelector('.nav-label');
            if (keys && label) label.textContent = t(keys[1]);
        });
        const subtitle = document.querySelector('.lock-subtitle');
        if (subtitle) subtitle.textContent = t('lock.enterPin');
    }

    async changeLanguage(language) {
        try {
            if (!(await i18n.setLanguage(language))) return false;
            this.updateStaticTranslations();
            this.updateDateDisplay();
            this._recreateCurrentPage();
            return true;
        } catch (error) {
            console.error('Error changing language:', error);
            return false;
        }
    }

    // A fresh object of the current page's class, drawn anew; the old object is dropped without
    // destroy(), which the page contract allows. Nothing is created while the program is locked.
    _recreateCurrentPage() {
        if (!this.isUnlocked) return;
        const PageClass = this.pages[this.currentPage];
        if (!PageClass) return;
        this.currentPageInstance = new PageClass();
        this.currentPageInstance.render();
    }

    async loadSettings() {
        try {
            this.settings = await window.api.settings.get();
            this.taxes = await window.api.taxes.getAll();
            const settings = this.settings || {};
            const name = settings.business_name || settings.bakery_name || BUSINESS_NAME_FALLBACK;
            document.title = `${name} - Manager`;
            for (const selector of ['.logo-text', '.lock-title']) {
                const element = document.querySelector(selector);
                if (element) element.textContent = name;
            }
            this.applyThemeColor();
            this.loadSidebarLogo();
            this.updateNavigation();
        } catch (error) {
            console.error('Error loading settings:', error);
        }
    }

    async loadSidebarLogo() {
        try {
            const dataUrl = await window.api.settings.getLogo();
            const icon = document.querySelector('.logo-icon');
            if (!icon || typeof dataUrl !== 'string' || !dataUrl.startsWith('data:')) return;
            const image = document.createElement('img');
            image.src = dataUrl;
            image.alt = 'Logo';
            image.style.cssText = 'width: 32px; height: 32px; border-radius: 6px; object-fit: contain;';
            icon.replaceChildren(image);
        } catch (error) {
            console.error('Error loading sidebar logo:', error);
        }
    }

    // The production and credits links, which depend on the settings as well as on permissions.
    updateNavigation() {
        if (!this.settings) return;
        this._showNavItem('production', this.hasPermission('production'));
        const creditsShown = this.settings.credit_enabled === 1 && this.hasPermission('credits');
        this._showNavItem('credits', creditsShown);
        if (!creditsShown && this.currentPage === 'credits') {
            const first = this.getFirstPermittedPage();
            if (first) this.navigateTo(first);
        }
    }

    updateDateDisplay() {
        const element = document.getElementById('currentDate');
        if (!element) return;
        const formatter = new Intl.DateTimeFormat(i18n.getLocale(), {
            weekday: 'long', year: 'numeric', month: 'long', day: 'numeric',
        });
        element.textContent = formatter.format(new Date());
    }

    async checkGoogleDriveStatus() {
        let connected = false;
        try {
            connected = await window.api.gdrive.isConnected();
        } catch (error) {
            connected = false;
        }
        this.updateConnectionStatus(connected);
    }

    // The sidebar's Google Drive line.
    updateConnectionStatus(connected) {
        const status = document.getElementById('connectionStatus');
        if (!status) return;
        const online = connected === true;
        const dot = status.querySelector('.status-dot');
        const text = status.querySelector('.status-text');
        if (dot) {
            dot.classList.toggle('online', online);
            dot.classList.toggle('offline', !online);
        }
        if (text) text.textContent = t(online ? 'status.googleDriveOnline' : 'status.googleDriveOffline');
    }

    async autoStartServerIfNeeded() {
        try {
            const config = await window.api.connection.getConfig();
            if (!config || config.mode !== 'server') return;
            const status = await window.api.server.status();
            if (status && status.running === true) return;
            await window.api.server.start();
        } catch (error) {
            console.error('Auto-start server failed:', error);
        }
    }

    getCurrency() {
        const currency = this.settings && this.settings.currency;
        return typeof currency === 'string' && currency !== '' ? currency : DEFAULT_CURRENCY;
    }

    // -----------------------------------------------------------------------------------------
    // Navigation and permissions
    // -----------------------------------------------------------------------------------------

    hasPermission(page) {
        const user = this.currentUser;
        if (!user) return true;
        if (user.isAdmin) return true;
        const permission = Object.prototype.hasOwnProperty.call(this.pagePermissions, page)
            ? this.pagePermissions[page] : undefined;
        return Boolean(permission) && Array.isArray(user.permissions) && user.permissions.includes(permission);
    }

    // Only pages that can be drawn are candidates: a page whose script is not in the build is
    // treated as absent rather than opened empty.
    getFirstPermittedPage() {
        const first = FIRST_PAGE_ORDER.find((page) => this.pages[page] && this.hasPermission(page));
        if (first) return first;
        console.warn('No permitted pages found for user:', this.currentUser);
        return null;
    }

    // True while `page` is the page object the shell shows. A page whose data arrives after the
    // user has moved on asks this before it draws, so it never paints over its successor.
    isCurrentPage(page) {
        return this.isUnlocked && page != null && page === this.currentPageInstance;
    }

    updateNavigationVisibility() {
        document.querySelectorAll('.nav-item[data-page]').forEach((item) => {
            this._setNavItemShown(item, this.hasPermission(item.dataset.page));
        });
        this.updateNavigation();
    }

    _showNavItem(page, shown) {
        const item = document.querySelector(`.nav-item[data-page="${page}"]`);
        if (item) this._setNavItemShown(item, shown, 'flex');
    }

    // A link to a page that cannot be drawn stays hidden whatever the rights say.
    _setNavItemShown(item, shown, display = '') {
        item.style.display = shown && this.pages[item.dataset.page] ? display : 'none';
    }

    setupNavigation() {
        const nav = document.querySelector('.sidebar-nav');
        if (nav) {
            nav.addEventListener('click', (event) => {
                const item = event.target.closest('.nav-item[data-page]');
                if (!item || !nav.contains(item)) return;
                event.preventDefault();
                const page = item.dataset.page;
                if (!this.hasPermission(page)) {
                    Toast.error(t('common.accessDenied'));
                    return;
                }
                this.navigateTo(page);
            });
        }
        this.setupSidebarToggle();
    }

    setupSidebarToggle() {
        const sidebar = document.getElementById('sidebar');
        const toggle = document.getElementById('sidebarToggle');
        if (!sidebar || !toggle) return;
        if (localStorage.getItem(SIDEBAR_STATE_KEY) === 'true') sidebar.classList.add('collapsed');
        const flip = () => {
            const collapsed = sidebar.classList.toggle('collapsed');
            localStorage.setItem(SIDEBAR_STATE_KEY, collapsed ? 'true' : 'false');
        };
        toggle.addEventListener('click', flip);
        document.addEventListener('keydown', (event) => {
            if (!(event.ctrlKey || event.metaKey) || event.key !== 'b') return;
            const tag = event.target && event.target.tagName;
            if (tag === 'INPUT' || tag === 'TEXTAREA') return;
            event.preventDefault();
            flip();
        });
    }

    navigateTo(page) {
        if (!page) {
            console.warn('navigateTo called with null page');
            return;
        }
        if (!this.isUnlocked) return;
        if (!this.hasPermission(page)) {
            console.warn(`Access denied to page: ${page}`);
            const first = this.getFirstPermittedPage();
            if (first) this.navigateTo(first);
            else Toast.error(t('common.accessDenied'));
            return;
        }
        if (this.currentPageInstance && typeof this.currentPageInstance.destroy === 'function') {
            this.currentPageInstance.destroy();
        }
        document.querySelectorAll('.nav-item').forEach((item) => {
            item.classList.toggle('active', item.dataset.page === page);
        });
        const title = document.getElementById('pageTitle');
        if (title) {
            const keys = PAGE_TEXT_KEYS[page];
            title.textContent = keys ? t(keys[0]) : page;
        }
        this.currentPage = page;
        const PageClass = this.pages[page];
        this.currentPageInstance = PageClass ? new PageClass() : null;
        if (this.currentPageInstance) this.currentPageInstance.render();
    }

    // -----------------------------------------------------------------------------------------
    // Lock screen and current user
    // -----------------------------------------------------------------------------------------

    // A failed check shows the lock screen: not knowing whether PINs are in use must not open
    // every page.
    async checkPinAndLock() {
        let enabled = true;
        try {
            enabled = await window.api.pin.isEnabled();
        } catch (error) {
            console.error('Error checking PIN:', error);
            enabled = true;
        }
        if (enabled === false) {
            this.isUnlocked = true;
            this.currentUser = null;
            this._showApplication();
            this.updateSidebarUser();
            this.updateNavigationVisibility();
        } else {
            this.isUnlocked = false;
            this._showLockScreen();
            setTimeout(() => this._focusPinInput(), PIN_FOCUS_DELAY_MS);
        }
    }

    _showLockScreen() {
        const lockScreen = document.getElementById('lockScreen');
        const appContainer = document.getElementById('appContainer');
        if (lockScreen) {
            lockScreen.classList.remove('hidden');
            lockScreen.style.display = 'flex';
        }
        if (appContainer) appContainer.style.display = 'none';
    }

    _showApplication() {
        const lockScreen = document.getElementById('lockScreen');
        const appContainer = document.getElementById('appContainer');
        if (lockScreen) lockScreen.style.display = 'none';
        if (appContainer) appContainer.style.display = 'flex';
    }

    _focusPinInput() {
        const input = document.getElementById('pinInput');
        if (input) input.focus();
    }

    setupLockScreen() {
        if (this._lockScreenReady) return;
        this._lockScreenReady = true;
        const input = document.getElementById('pinInput');
        if (input) {
            input.addEventListener('input', () => {
                this._updatePinDots();
                this._setPinError('');
            });
            input.addEventListener('keydown', (event) => {
                if (event.key === 'Enter') this.verifyPin();
            });
        }
        const keypad = document.querySelector('.pin-keypad');
        if (keypad) {
            keypad.addEventListener('click', (event) => {
                const button = event.target.closest('.keypad-btn[data-key]');
                if (button && keypad.contains(button)) this._pressKey(button.dataset.key);
            });
        }
    }

    _pressKey(key) {
        const input = document.getElementById('pinInput');
        if (!input) return;
        if (key === 'clear') {
            this._clearPinEntry();
        } else if (key === 'enter') {
            this.verifyPin();
        } else if (/^[0-9]$/.test(key) && input.value.length < 6) {
            input.value += key;
            this._updatePinDots();
        }
    }

    _updatePinDots() {
        const input = document.getElementById('pinInput');
        const count = input ? input.value.length : 0;
        document.querySelectorAll('#pinDots .pin-dot').forEach((dot, index) => {
            dot.classList.toggle('filled', index < count);
        });
    }

    _setPinError(text) {
        const error = document.getElementById('pinError');
        if (error) error.textContent = text;
    }

    _clearPinEntry() {
        const input = document.getElementById('pinInput');
        if (input) input.value = '';
        this._updatePinDots();
        this._setPinError('');
    }

    async verifyPin() {
        const input = document.getElementById('pinInput');
        const pin = input ? input.value : '';
        if (pin.length < 4) {
            this._setPinError(t('lock.pinError'));
            return;
        }
        let result;
        try {
            result = await window.api.pin.verify(pin);
        } catch (error) {
            this._setPinError(t('lock.verifyError'));
            console.error('PIN verification error:', error);
            return;
        }
        if (!result || result.success !== true) {
            this._setPinError(t('lock.invalidPin'));
            if (input) input.value = '';
            this._updatePinDots();
            if (input) input.focus();
            return;
        }
        await this._firstSettingsLoad;
        this.currentUser = result.user || null;
        this.isUnlocked = true;
        this._showApplication();
        this.updateNavigationVisibility();
        const first = this.getFirstPermittedPage();
        if (first) this.navigateTo(first);
        else Toast.error('No pages available. Contact your administrator.');
        this.updateSidebarUser();
        const name = this.currentUser && this.currentUser.name;
        Toast.success(name ? `${t('lock.welcomeBack')}, ${name}!` : t('lock.welcomeBack'));
    }

    lock() {
        this.isUnlocked = false;
        this.currentUser = null;
        if (this.currentPageInstance && typeof this.currentPageInstance.destroy === 'function') {
            this.currentPageInstance.destroy();
        }
        this.currentPageInstance = null;
        this.currentPage = null;
        const content = document.getElementById('pageContent');
        if (content) content.replaceChildren();
        this._showLockScreen();
        this._clearPinEntry();
        this._focusPinInput();
        this.updateSidebarUser();
    }

    updateSidebarUser() {
        const block = document.getElementById('sidebarUser');
        if (!block) {
            console.warn('sidebarUser element not found!');
            return;
        }
        const user = this.currentUser;
        if (!user) {
            block.style.display = 'none';
            return;
        }
        const name = document.getElementById('currentUserName');
        if (name) name.textContent = (user.isAdmin ? '👑 ' : '') + (user.name == null ? '' : String(user.name));
        block.style.display = 'flex';
        const lockButton = document.getElementById('lockBtn');
        if (lockButton) lockButton.title = t('lock.lockSwitchUser') || 'Lock / Switch User';
    }

    isAdmin() {
        return Boolean(this.currentUser) && this.currentUser.isAdmin === true;
    }

    getCurrentUser() {
        return this.currentUser || null;
    }

    // -----------------------------------------------------------------------------------------
    // Theme colours
    // -----------------------------------------------------------------------------------------

    applyThemeColor() {
        const color = (this.settings && this.settings.theme_color) || DEFAULT_THEME_COLOR;
        const theme = this.generateTheme(color);
        const root = document.documentElement.style;
        for (const [property, key] of THEME_PROPERTIES) root.setProperty(property, theme[key]);
        for (const [property, prefix] of THEME_SHADOWS) root.setProperty(property, prefix + theme.shadowColor);
    }

    getColorPalettes() {
        const palettes = {};
        for (const [primary, shades] of Object.entries(THEME_PRESETS)) {
            palettes[primary] = { primary };
            THEME_SHADE_KEYS.forEach((key, index) => {
                palettes[primary][key] = shades[index];
            });
        }
        return palettes;
    }

    generateTheme(primaryColor) {
        const { h, s, l } = this.hexToHsl(primaryColor);
        const preset = this.getColorPalettes()[String(primaryColor).toUpperCase()];
        let shades;
        if (preset) {
            shades = preset;
        } else {
            const accentHue = this.getHarmoniousAccentHue(h);
            shades = {
                primaryLight: this.hslToHex(h, Math.min(s, 100), Math.min(l + 15, 75)),
                primaryDark: this.hslToHex(h, Math.min(s + 5, 100), Math.max(l - 12, 25)),
                primaryHover: this.hslToHex(h, s, Math.max(l - 8, 30)),
                accent: this.hslToHex(accentHue, Math.min(s + 5, 70), 55),
                accentLight: this.hslToHex(accentHue, Math.min(s, 65), 70),
                accentDark: this.hslToHex(accentHue, Math.min(s + 10, 75), 45),
            };
        }
        const theme = { primary: primaryColor };
        for (const key of THEME_SHADE_KEYS) theme[key] = shades[key];
        return Object.assign(theme, THEME_NEUTRALS);
    }

    getHarmoniousAccentHue(primaryHue) {
        return primaryHue < 180 ? primaryHue + 150 : (primaryHue + 210) % 360;
    }

    // Whole degrees and percents, halves rounded up; text that is not a six-digit colour reads as
    // a mid grey.
    hexToHsl(hex) {
        if (typeof hex !== 'string' || !HEX_COLOR.test(hex)) return { h: 0, s: 0, l: 50 };
        const digits = hex.replace('#', '');
        const [r, g, b] = [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16) / 255);
        const max = Math.max(r, g, b);
        const min = Math.min(r, g, b);
        const l = (max + min) / 2;
        let h = 0;
        let s = 0;
        if (max !== min) {
            const d = max - min;
            s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
            if (max === r) h = ((g - b) / d + (g < b ? 6 : 0)) / 6;
            else if (max === g) h = ((b - r) / d + 2) / 6;
            else h = ((r - g) / d + 4) / 6;
        }
        return { h: Math.round(h * 360), s: Math.round(s * 100), l: Math.round(l * 100) };
    }

    hslToHex(h, s, l) {
        const hue = ((h % 360) + 360) % 360;
        const sat = s / 100;
        const light = l / 100;
        const c = (1 - Math.abs(2 * light - 1)) * sat;
        const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
        const m = light - c / 2;
        const sectors = [[c, x, 0], [x, c, 0], [0, c, x], [0, x, c], [x, 0, c], [c, 0, x]];
        const channels = sectors[Math.floor(hue / 60)];
        return '#' + channels.map((value) => Math.round((value + m) * 255).toString(16).padStart(2, '0')).join('');
    }

    hexToRgb(hex) {
        if (typeof hex !== 'string' || !HEX_COLOR.test(hex)) return '0, 0, 0';
        const digits = hex.replace('#', '');
        return [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16)).join(', ');
    }

    // -----------------------------------------------------------------------------------------
    // Connection screens at start-up (client terminals)
    //
    // One overlay `connectionOverlay` whose content each screen replaces. Its buttons carry a
    // `data-action` naming an App method; one click handler on the overlay dispatches them, so
    // values from the network (URLs, server names) only ever appear as escaped text.
    // -----------------------------------------------------------------------------------------

    // True when start-up may go on; false leaves it on the waiting screen.
    async checkServerConnection() {
        try {
            const config = await window.api.connection.getConfig();
            if (!config || config.mode !== 'client' || !config.serverUrl) return true;
            const serverUrl = config.serverUrl;
            this.showConnectingScreen(serverUrl);
            for (let attempt = 1; attempt <= STARTUP_TRIES; attempt++) {
                const result = await window.api.connection.testServer(serverUrl);
                if (result && result.success === true) {
                    this.hideConnectingScreen();
                    return true;
                }
                if (attempt < STARTUP_TRIES) {
                    this.updateConnectingScreen(`Retrying... (${attempt}/${STARTUP_TRIES})`);
                    await delay(STARTUP_TRY_PAUSE_MS);
                }
            }
            this.showConnectionFailedScreen(serverUrl);
            return false;
        } catch (error) {
            console.error('Error checking server connection:', error);
            this.hideConnectingScreen();
            return true;
        }
    }

    _connectionOverlay() {
        return document.getElementById('connectionOverlay');
    }

    // Fills the overlay with one screen, creating the overlay when `create` is set; answers
    // whether a screen was shown.
    _showConnectionScreen(cardHtml, { create = false, maxWidth = '' } = {}) {
        let overlay = this._connectionOverlay();
        if (!overlay && !create) return false;
        this._injectConnectionStyles();
        if (!overlay) {
            overlay = document.createElement('div');
            overlay.id = 'connectionOverlay';
            overlay.addEventListener('click', (event) => this._onConnectionOverlayClick(event));
            document.body.appendChild(overlay);
        }
        const width = maxWidth ? ` style="max-width: ${maxWidth};"` : '';
        overlay.innerHTML = `<div class="connection-screen"><div class="connection-content"${width}>${cardHtml}</div></div>`;
        return true;
    }

    _onConnectionOverlayClick(event) {
        const target = event.target.closest('[data-action]');
        if (!target) return;
        const actions = {
            retryConnection: () => this.retryConnection(),
            showDisconnectOptions: () => this.showDisconnectOptions(),
            scanForNewServer: () => this.scanForNewServer(),
            confirmDisconnect: () => this.confirmDisconnect(),
            executeDisconnect: () => this.executeDisconnect(),
            connectToNewServer: () => {
                const server = this._foundServers[Number(target.dataset.index)];
                if (server) this.connectToNewServer(server.url);
            },
        };
        const action = actions[target.dataset.action];
        if (action) action();
    }

    _busyScreenHtml(icon, heading, status) {
        return `<div class="connection-icon">${icon}</div><h2>${heading}</h2>`
            + '<div class="connection-spinner"><div class="spinner"></div></div>'
            + (status ? `<p class="connection-status">${status}</p>` : '');
    }

    showConnectingScreen(serverUrl) {
        for (const id of ['appContainer', 'lockScreen']) {
            const element = document.getElementById(id);
            if (element) element.style.display = 'none';
        }
        this._showConnectionScreen(
            '<div class="connection-icon">🔗</div><h2>Connecting to Server</h2>'
            + `<p class="connection-url">${escapeHtml(serverUrl)}</p>`
            + '<div class="connection-spinner"><div class="spinner"></div></div>'
            + '<p class="connection-status">Establishing connection...</p>',
            { create: true });
    }

    updateConnectingScreen(message) {
        const overlay = this._connectionOverlay();
        const status = overlay && overlay.querySelector('.connection-status');
        if (status) status.textContent = message;
    }

    hideConnectingScreen() {
        const overlay = this._connectionOverlay();
        if (overlay) overlay.remove();
    }

    showConnectionFailedScreen(serverUrl) {
        const tips = [
            'Check that the server computer is turned on',
            'Verify the POS app is open on the server',
            'Ensure both computers are on the same WiFi/network',
            'Try restarting the app on the server computer',
        ];
        this._showConnectionScreen(
            '<div class="connection-failed-icon">⏳</div><h2>Waiting for Server</h2>'
            + `<p class="connection-url">${escapeHtml(serverUrl)}</p>`
            + '<div style="background: rgba(255,255,255,0.1); padding: 16px; border-radius: 12px;">'
            + `<div>Auto-retry in: <strong id="retryCountdown">${RETRY_COUNTDOWN_SECONDS}</strong> seconds</div>`
            + '<div style="height: 4px; background: rgba(255,255,255,0.2); border-radius: 2px; margin-top: 10px; overflow: hidden;">'
            + '<div id="retryProgress" style="height: 100%; width: 100%; background: white; transition: width 1s linear;"></div></div>'
            + '</div>'
            + '<p style="font-size: 13px; opacity: 0.8; margin-top: 16px;">Make sure the main computer is on and the app is running</p>'
            + '<details style="font-size: 13px; margin-top: 12px; text-align: start;"><summary>Troubleshooting tips</summary><ul>'
            + tips.map((tip) => `<li>${tip}</li>`).join('')
            + '</ul></details>'
            + '<div class="connection-buttons"><button class="btn-retry" data-action="retryConnection">🔄 Retry Now</button></div>'
            + '<div style="border-top: 1px solid rgba(255,255,255,0.2); margin-top: 20px; padding-top: 16px;">'
            + '<button class="btn-offline" data-action="showDisconnectOptions" style="font-size: 12px; padding: 8px 16px;">⚙️ Connection Options</button></div>',
            { create: true, maxWidth: '450px' });
        this.startAutoRetryCountdown(serverUrl);
    }

    _stopRetryCountdown() {
        if (this.retryCountdownInterval) clearInterval(this.retryCountdownInterval);
        this.retryCountdownInterval = undefined;
    }

    // Counts down from ten once a second, then retries; `serverUrl` is not used, the retry reads
    // the stored configuration afresh.
    startAutoRetryCountdown(serverUrl) {
        this._stopRetryCountdown();
        let count = RETRY_COUNTDOWN_SECONDS;
        this.retryCountdownInterval = setInterval(() => {
            count -= 1;
            this._showCountdown('retryCountdown', 'retryProgress', count);
            if (count <= 0) {
                this._stopRetryCountdown();
                this.retryConnection();
            }
        }, 1000);
    }

    _showCountdown(countId, progressId, count) {
        const number = document.getElementById(countId);
        const progress = document.getElementById(progressId);
        if (number) number.textContent = String(count);
        if (progress) progress.style.width = `${(count / RETRY_COUNTDOWN_SECONDS) * 100}%`;
    }

    async retryConnection() {
        this._stopRetryCountdown();
        this._showConnectionScreen(this._busyScreenHtml('🔗', 'Reconnecting...'));
        let serverUrl = null;
        try {
            const config = await window.api.connection.getConfig();
            serverUrl = config && config.serverUrl;
            const result = await window.api.connection.testServer(serverUrl);
            if (result && result.success === true) {
                this.hideConnectingScreen();
                location.reload();
                return;
            }
        } catch (error) {
            // Handled like an unanswered test: back to waiting.
        }
        this.showConnectionFailedScreen(await this._storedServerUrl(serverUrl));
    }

    // The stored server URL read afresh, or `fallback` when the configuration cannot be read.
    async _storedServerUrl(fallback = null) {
        try {
            const config = await window.api.connection.getConfig();
            return config ? config.serverUrl : fallback;
        } catch (error) {
            return fallback;
        }
    }

    showDisconnectOptions() {
        this._stopRetryCountdown();
        const panel = 'background: rgba(255,255,255,0.1); padding: 16px; border-radius: 12px; text-align: start;';
        const fullWidth = 'width: 100%; margin-top: 12px;';
        this._showConnectionScreen(
            '<div class="connection-failed-icon">⚙️</div><h2>Connection Options</h2>'
            + '<div style="display: flex; flex-direction: column; gap: 16px;">'
            + `<div style="${panel}"><strong>🔄 Keep Waiting</strong>`
            + '<p style="font-size: 13px; opacity: 0.9;">Continue trying to connect to the server. Best option if the server is starting up.</p>'
            + `<button class="btn-retry" data-action="retryConnection" style="${fullWidth}">Continue Waiting</button></div>`
            + `<div style="${panel}"><strong>🔍 Connect to Different Server</strong>`
            + '<p style="font-size: 13px; opacity: 0.9;">Scan for a different server on the network.</p>'
            + `<button class="btn-offline" data-action="scanForNewServer" style="${fullWidth}">Scan Network</button></div>`
            + `<div style="${panel} background: rgba(220,38,38,0.2); border: 1px solid rgba(220,38,38,0.3);">`
            + '<strong>⚠️ Disconnect &amp; Start Fresh</strong>'
            + '<p style="font-size: 13px; opacity: 0.9;">Remove server connection and run as standalone. '
            + '<strong>Warning:</strong> This computer won\'t have any of the server\'s data.</p>'
            + `<button data-action="confirmDisconnect" style="${fullWidth} background: #dc2626; color: white; border: none; border-radius: 6px; padding: 12px 24px; font-weight: 600; cursor: pointer;">Disconnect from Server</button></div>`
            + '</div>',
            { maxWidth: '450px' });
    }

    async scanForNewServer() {
        this._showConnectionScreen(this._busyScreenHtml('🔍', 'Scanning Network...', 'Looking for POS servers on your network'));
        let servers;
        try {
            servers = await window.api.connection.quickScan();
        } catch (error) {
            console.error('Error scanning:', error);
            this.showConnectionFailedScreen(await this._storedServerUrl());
            return;
        }
        this._foundServers = Array.isArray(servers) ? servers : [];
        const back = '<button class="btn-offline" data-action="showDisconnectOptions">← Back</button>';
        if (this._foundServers.length === 0) {
            this._showConnectionScreen(
                '<div class="connection-failed-icon">📡</div><h2>No Servers Found</h2>'
                + '<p class="connection-status">No POS servers were found on this network.</p>'
                + `<div class="connection-buttons"><button class="btn-retry" data-action="scanForNewServer">🔄 Scan Again</button>${back}</div>`,
                { maxWidth: '400px' });
            return;
        }
        const entries = this._foundServers.map((server, index) => (
            `<div class="connection-server" data-action="connectToNewServer" data-index="${index}">`
            + `<strong>${escapeHtml(server.name || 'POS Server')}</strong>`
            + `<div style="font-size: 13px; font-family: monospace; opacity: 0.8;">${escapeHtml(server.url)}</div></div>`
        )).join('');
        this._showConnectionScreen(
            '<div style="font-size: 48px; margin-bottom: 16px;">✅</div><h2>Servers Found</h2>'
            + `<div style="display: flex; flex-direction: column; gap: 10px; margin-top: 16px;">${entries}</div>`
            + `<div class="connection-buttons">${back}</div>`,
            { maxWidth: '400px' });
    }

    async connectToNewServer(serverUrl) {
        this._showConnectionScreen(this._busyScreenHtml('🔗', 'Connecting...'));
        try {
            await window.api.connection.setMode('client', serverUrl);
        } catch (error) {
            Toast.error(`Connection error: ${error && error.message ? error.message : error}`);
            this.showConnectionFailedScreen(await this._storedServerUrl());
            return;
        }
        location.reload();
    }

    confirmDisconnect() {
        this._showConnectionScreen(
            '<div class="connection-failed-icon">⚠️</div><h2>Are You Sure?</h2>'
            + '<div style="text-align: start; font-size: 14px;"><p>Disconnecting will:</p><ul style="margin: 8px 0 0 20px;">'
            + '<li>Remove the connection to the server</li>'
            + '<li>Start this computer with <strong>empty data</strong></li>'
            + '<li>Require re-running the setup wizard</li></ul></div>'
            + '<p style="color: #fca5a5; font-size: 13px; margin-top: 16px;">Only do this if you want to use this computer independently.</p>'
            + '<div class="connection-buttons"><button class="btn-offline" data-action="showDisconnectOptions">← Go Back</button>'
            + '<button data-action="executeDisconnect" style="background: #dc2626; color: white; padding: 12px 24px; border-radius: 8px;">Yes, Disconnect</button></div>',
            { maxWidth: '400px' });
    }

    async executeDisconnect() {
        try {
            await window.api.connection.setMode('standalone');
        } catch (error) {
            console.error('Error disconnecting:', error);
            Toast.error(`Error: ${error && error.message ? error.message : error}`);
            return;
        }
        location.reload();
    }

    _injectConnectionStyles() {
        if (document.getElementById('connectionOverlayStyles')) return;
        const style = document.createElement('style');
        style.id = 'connectionOverlayStyles';
        style.textContent = `
#connectionOverlay { position: fixed; inset: 0; background: linear-gradient(135deg, #1e3a5f 0%, #2d5a87 100%);
  display: flex; align-items: center; justify-content: center; z-index: 10000; }
#connectionOverlay .connection-screen { text-align: center; color: white; }
#connectionOverlay .connection-content { background: rgba(255, 255, 255, 0.1); padding: 48px; border-radius: 16px;
  backdrop-filter: blur(10px); }
#connectionOverlay .connection-icon, #connectionOverlay .connection-failed-icon { font-size: 64px; margin-bottom: 16px; }
#connectionOverlay .connection-screen h2 { font-size: 24px; margin-bottom: 8px; }
#connectionOverlay .connection-url { font-family: monospace; font-size: 14px; opacity: 0.8; margin-bottom: 24px; }
#connectionOverlay .connection-spinner { margin: 24px 0; }
#connectionOverlay .connection-spinner .spinner { width: 40px; height: 40px; margin: 0 auto; border-radius: 50%;
  border: 3px solid rgba(255, 255, 255, 0.3); border-top-color: white; animation: connectionSpin 1s linear infinite; }
@keyframes connectionSpin { to { transform: rotate(360deg); } }
#connectionOverlay .connection-status { font-size: 14px; opacity: 0.9; }
#connectionOverlay .connection-buttons { display: flex; justify-content: center; gap: 12px; margin-top: 24px; }
#connectionOverlay button { padding: 12px 24px; border-radius: 8px; font-size: 14px; font-weight: 600; border: none;
  cursor: pointer; transition: transform 0.15s ease; }
#connectionOverlay button:hover { transform: translateY(-2px); }
#connectionOverlay .btn-retry { background: white; color: #1e3a5f; }
#connectionOverlay .btn-offline { background: rgba(255, 255, 255, 0.2); color: white; }
#connectionOverlay .connection-server { background: rgba(255, 255, 255, 0.1); padding: 16px; border-radius: 8px;
  cursor: pointer; text-align: start; }
#connectionOverlay .connection-server:hover { background: rgba(255, 255, 255, 0.2); }
`;
        document.head.appendChild(style);
    }

    // -----------------------------------------------------------------------------------------
    // Live connection monitoring (client terminals, after start-up)
    // -----------------------------------------------------------------------------------------

    startConnectionMonitoring() {
        this._serverConnected = true;
        if (this._connectionCheckTimer) clearTimeout(this._connectionCheckTimer);
        this._connectionCheckTimer = null;
        this._scheduleConnectionCheck(FIRST_CHECK_DELAY_MS);
    }

    _scheduleConnectionCheck(delayMs) {
        if (this._connectionCheckTimer) clearTimeout(this._connectionCheckTimer);
        this._connectionCheckTimer = setTimeout(() => this._runConnectionCheck(), delayMs);
    }

    // One check; the next is scheduled only when this one has finished, so checks never overlap.
    async _runConnectionCheck() {
        this._connectionCheckTimer = null;
        try {
            const config = await window.api.connection.getConfig();
            if (!config || config.mode !== 'client' || !config.serverUrl) return;
            const result = await window.api.connection.testServer(config.serverUrl);
            const answered = Boolean(result && result.success === true);
            this.updateConnectionIndicator(answered);
            if (answered && !this._serverConnected) {
                this._serverConnected = true;
                this._hideServerDisconnectedOverlay();
            } else if (!answered && this._serverConnected) {
                this._serverConnected = false;
                this._showServerDisconnectedOverlay(config.serverUrl);
            }
        } catch (error) {
            console.error('Connection check error:', error);
            // The overlay shows even when the URL cannot be read: the next failed check would not
            // bring it up, since the connection already counts as lost.
            if (this._serverConnected) {
                this._serverConnected = false;
                this._showServerDisconnectedOverlay(await this._storedServerUrl());
            }
        }
        this._scheduleConnectionCheck(this._serverConnected ? CHECK_INTERVAL_CONNECTED_MS : CHECK_INTERVAL_LOST_MS);
    }

    _showServerDisconnectedOverlay(serverUrl) {
        if (this._connectionOverlay() || document.getElementById('serverDisconnectedOverlay')) return;
        const overlay = document.createElement('div');
        overlay.id = 'serverDisconnectedOverlay';
        overlay.style.cssText = 'position: fixed; inset: 0; background: rgba(0,0,0,0.7); backdrop-filter: blur(4px);'
            + ' display: flex; align-items: center; justify-content: center; z-index: 10000;';
        overlay.addEventListener('click', (event) => {
            const target = event.target.closest('[data-action]');
            if (!target) return;
            if (target.dataset.action === 'retry') this._retryDisconnectedServer();
            else if (target.dataset.action === 'disconnect') this._disconnectFromOverlay();
            else if (target.dataset.action === 'executeDisconnect') this.executeDisconnect();
        });
        this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
        overlay.innerHTML = this._getDisconnectOverlayHtml(serverUrl);
        document.body.appendChild(overlay);
        this._startDisconnectAutoRetry(serverUrl);
    }

    _disconnectCard(content) {
        return '<div class="disconnect-card" style="background: white; border-radius: 16px; padding: 40px; width: 90%;'
            + ' max-width: 440px; text-align: center; box-shadow: 0 20px 60px rgba(0,0,0,0.3);">'
            + content + '</div>';
    }

    _disconnectButton(action, label, look) {
        return `<button data-action="${action}" style="padding: 10px 24px; border-radius: 8px; font-size: 14px;`
            + ` font-weight: 600; cursor: pointer; ${look}">${label}</button>`;
    }

    _getDisconnectOverlayHtml(serverUrl) {
        const grey = 'background: #f3f4f6; color: #333; border: 1px solid #d1d5db;';
        return this._disconnectCard(
            '<div style="font-size: 56px;">⚠️</div>'
            + '<h2 style="font-size: 22px; color: #111; margin: 12px 0;">Server Connection Lost</h2>'
            + '<p style="color: #666; font-size: 14px;">Cannot reach the server at</p>'
            + '<div style="font-family: monospace; font-size: 13px; color: #333; background: #f3f4f6; padding: 6px 12px;'
            + ` border-radius: 6px; display: inline-block; margin: 8px 0 16px;">${escapeHtml(serverUrl)}</div>`
            + '<div style="background: #fef2f2; border: 1px solid #fecaca; border-radius: 10px; padding: 14px;">'
            + `<div style="font-size: 14px; color: #991b1b;">Auto-retry in <strong id="disconnectCountdown">${this._disconnectRetryCountdown}</strong> seconds</div>`
            + '<div style="height: 4px; background: #fecaca; border-radius: 2px; margin-top: 10px; overflow: hidden;">'
            + `<div id="disconnectProgress" style="height: 100%; width: ${(this._disconnectRetryCountdown / RETRY_COUNTDOWN_SECONDS) * 100}%;`
            + ' background: #ef4444; transition: width 1s linear;"></div></div></div>'
            + '<p style="color: #888; font-size: 13px; margin: 16px 0;">Make sure the main computer is on and the app is running</p>'
            + '<div style="display: flex; gap: 10px; justify-content: center;">'
            + this._disconnectButton('retry', '🔄 Retry Now', 'background: var(--primary, #3b82f6); color: white; border: none;')
            + this._disconnectButton('disconnect', '⚙️ Disconnect', grey)
            + '</div>');
    }

    _stopDisconnectCountdown() {
        if (this._disconnectRetryInterval) clearInterval(this._disconnectRetryInterval);
        this._disconnectRetryInterval = undefined;
    }

    // `serverUrl` is not used: the retry reads the stored configuration afresh.
    _startDisconnectAutoRetry(serverUrl) {
        this._stopDisconnectCountdown();
        this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
        this._disconnectRetryInterval = setInterval(() => {
            this._disconnectRetryCountdown -= 1;
            this._showCountdown('disconnectCountdown', 'disconnectProgress', this._disconnectRetryCountdown);
            if (this._disconnectRetryCountdown <= 0) {
                this._stopDisconnectCountdown();
                this._retryDisconnectedServer();
            }
        }, 1000);
    }

    async _retryDisconnectedServer() {
        this._stopDisconnectCountdown();
        const overlay = document.getElementById('serverDisconnectedOverlay');
        const card = overlay && overlay.querySelector('.disconnect-card');
        if (card) {
            card.innerHTML = '<div style="font-size: 48px;">🔗</div><h2 style="color: #111; margin: 12px 0;">Reconnecting...</h2>'
                + '<div style="width: 36px; height: 36px; margin: 16px auto; border: 3px solid #e5e7eb;'
                + ' border-top-color: var(--primary, #3b82f6); border-radius: 50%; animation: spin 1s linear infinite;"></div>';
        }
        let serverUrl = null;
        try {
            const config = await window.api.connection.getConfig();
            serverUrl = config && config.serverUrl;
            const result = await window.api.connection.testServer(serverUrl);
            if (result && result.success === true) {
                this._serverConnected = true;
                this._hideServerDisconnectedOverlay();
                Toast.success('Reconnected to server');
                this._recreateCurrentPage();
                return;
            }
        } catch (error) {
            serverUrl = await this._storedServerUrl(serverUrl);
        }
        if (overlay && overlay.isConnected) {
            this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
            overlay.innerHTML = this._getDisconnectOverlayHtml(serverUrl);
        }
        this._startDisconnectAutoRetry(serverUrl);
    }

    _disconnectFromOverlay() {
        this._stopDisconnectCountdown();
        const overlay = document.getElementById('serverDisconnectedOverlay');
        if (!overlay) return;
        const grey = 'background: #f3f4f6; color: #333; border: 1px solid #d1d5db;';
        overlay.innerHTML = this._disconnectCard(
            '<div style="font-size: 48px;">⚠️</div><h2 style="color: #111; margin: 12px 0;">Disconnect from Server?</h2>'
            + '<p style="color: #666; font-size: 14px; margin-bottom: 20px;">This will switch to standalone mode with a '
            + '<strong>local empty database</strong>. You\'ll need to re-run setup.</p>'
            + '<div style="display: flex; gap: 10px; justify-content: center;">'
            + this._disconnectButton('retry', '← Keep Waiting', grey)
            + this._disconnectButton('executeDisconnect', 'Disconnect', 'background: #dc2626; color: white; border: none;')
            + '</div>');
    }

    _hideServerDisconnectedOverlay() {
        this._stopDisconnectCountdown();
        const overlay = document.getElementById('serverDisconnectedOverlay');
        if (overlay) overlay.remove();
        this.updateConnectionIndicator(true);
    }

    updateConnectionIndicator(connected) {
        let pill = document.getElementById('connectionIndicator');
        if (!pill) {
            pill = document.createElement('div');
            pill.id = 'connectionIndicator';
            pill.style.cssText = 'position: fixed; bottom: 16px; right: 16px; padding: 8px 16px; border-radius: 20px;'
                + ' font-size: 12px; font-weight: 600; z-index: 1000; display: flex; align-items: center; gap: 8px;'
                + ' transition: all 0.3s ease; cursor: pointer;';
            pill.addEventListener('click', () => this.showConnectionDetails());
            document.body.appendChild(pill);
        }
        pill.style.background = connected ? '#dcfce7' : '#fef2f2';
        pill.style.color = connected ? '#166534' : '#991b1b';
        pill.innerHTML = '<span style="font-size: 8px;">●</span>'
            + `<span>${connected ? 'Connected to Server' : 'Server Disconnected'}</span>`;
    }

    async showConnectionDetails() {
        let config;
        let result;
        try {
            config = await window.api.connection.getConfig();
            result = await window.api.connection.testServer(config && config.serverUrl);
        } catch (error) {
            Toast.error(`Error: ${error && error.message ? error.message : error}`);
            return;
        }
        const answered = Boolean(result && result.success === true);
        const serverUrl = config && config.serverUrl;
        const detail = answered
            ? `<p style="color: var(--success);">Server: ${escapeHtml(result.serverName || 'Online')}</p>`
            : '<p style="color: var(--danger);">Cannot reach server</p>'
              + '<button class="btn btn-primary" id="connectionRetryBtn" style="margin-top: 16px;">🔄 Retry Connection</button>';
        Modal.open('🔗 Connection Status',
            '<div style="text-align: center;">'
            + `<div style="font-size: 48px;">${answered ? '✅' : '⚠️'}</div>`
            + `<h3>${answered ? 'Connected' : 'Disconnected'}</h3>`
            + `<p style="font-family: monospace; color: var(--text-muted); margin: 16px 0;">${escapeHtml(serverUrl)}</p>`
            + detail + '</div>');
        const retry = document.getElementById('connectionRetryBtn');
        if (retry) {
            retry.addEventListener('click', () => {
                this.retryConnection();
                Modal.close();
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Bootstrap
// ---------------------------------------------------------------------------------------------

const app = new App();
window.app = app;
document.addEventListener('DOMContentLoaded', () => {
    app.init();
});
