/*
 * Page shell: the one `App` object that starts the front end and switches pages under the
 * per-page permissions. The lock screen, the theme colours and the connection screens live in
 * files of their own whose methods are mixed into App here.
 *
 * Defines: App, app (also window.app).
 * Uses: window.api (command bridge), i18n and t (translations), Toast and Utils (toolkit),
 *       ThemeColours (theme.js), LockScreen (lockScreen.js), ConnectionScreens and
 *       RETRY_COUNTDOWN_SECONDS (connectionScreens.js), ConnectionMonitor (connectionMonitor.js),
 *       the page classes DashboardPage ... SettingsPage and startOnboarding (page scripts).
 *
 * Sections: constants; start-up and settings; navigation and permissions; bootstrap.
 */

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

const BUSINESS_NAME_FALLBACK = 'Business Manager';
const DEFAULT_CURRENCY = 'PKR';
const SIDEBAR_STATE_KEY = 'sidebarCollapsed';
const DATE_REFRESH_MS = 60000;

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
        // Set when the wizard is due on a terminal with PIN users: an administrator's unlock opens it.
        this.wizardAfterUnlock = false;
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
        // Set once the server has refused this terminal's pairing key at the lock screen.
        this._pairingRefused = false;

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
            // With active PIN users the lock screen comes first: whoever stands at the till must
            // not reach the wizard (backup import, client mode) without an administrator's PIN.
            if (!(await this.pinLockInUse())) {
                await this.startWizard();
                return;
            }
            this.wizardAfterUnlock = true;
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

    async startWizard(options) {
        if (typeof startOnboarding === 'function') {
            await startOnboarding(options);
        } else {
            console.error('Error starting onboarding:', 'the first-run wizard is not available');
        }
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
            if (!keys) return;
            if (label) label.textContent = t(keys[1]);
            item.dataset.tooltip = t(keys[1]);
        });
        const texts = [
            ['#sidebarToggle', 'title', 'nav.toggleSidebar'],
            ['#sidebarToggle', 'ariaLabel', 'nav.toggleSidebar'],
            ['#lockBtn', 'title', 'lock.lockSwitchUser'],
            ['#lockBtn', 'ariaLabel', 'lock.lockSwitchUser'],
            ['#pinInput', 'ariaLabel', 'lock.enterPin'],
            ['.keypad-enter', 'ariaLabel', 'common.confirm'],
            ['#lockConnectionBtn', 'textContent', 'lock.connectionOptions'],
            ['.sale-success-text', 'textContent', 'sales.saleComplete'],
        ];
        for (const [selector, property, key] of texts) {
            const element = document.querySelector(selector);
            if (element) element[property] = t(key);
        }
        const subtitle = document.querySelector('.lock-subtitle');
        if (subtitle) subtitle.textContent = t('lock.enterPin');
        const driveDot = document.querySelector('#connectionStatus .status-dot');
        if (driveDot) this.updateConnectionStatus(driveDot.classList.contains('online'));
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
        this.showPageTitle(this.currentPage);
        const PageClass = this.pages[this.currentPage];
        if (!PageClass) return;
        this.currentPageInstance = new PageClass();
        this.currentPageInstance.render();
    }

    // The header's title of PAGE, in the current language.
    showPageTitle(page) {
        const title = document.getElementById('pageTitle');
        if (!title) return;
        const keys = PAGE_TEXT_KEYS[page];
        title.textContent = keys ? t(keys[0]) : page;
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
        element.textContent = Utils.formatMoment(new Date(), 'longDate');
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
        this.showPageTitle(page);
        this.currentPage = page;
        const PageClass = this.pages[page];
        this.currentPageInstance = PageClass ? new PageClass() : null;
        if (this.currentPageInstance) this.currentPageInstance.render();
    }
}

Object.assign(App.prototype, ThemeColours, LockScreen, ConnectionScreens, ConnectionMonitor);

// ---------------------------------------------------------------------------------------------
// Bootstrap
// ---------------------------------------------------------------------------------------------

const app = new App();
window.app = app;
document.addEventListener('DOMContentLoaded', () => {
    app.init();
});
