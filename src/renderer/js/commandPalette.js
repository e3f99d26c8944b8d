// The Ctrl+K launcher over the pages and a few actions on them; its texts stay English. Loaded
// after the page scripts, whose classes its actions open.
// Defines: CommandPalette, window.CommandPalette.
// Uses:    window.app (the page shell), Utils (utils.js), ItemsPage, CustomersPage, DashboardPage
//          (page scripts, each optional).

'use strict';

const CommandPalette = {
    groups: [
        { type: 'nav', title: 'Pages' },
        { type: 'action', title: 'Actions' },
        { type: 'ui', title: 'Interface' },
    ],
    overlay: null,
    input: null,
    results: null,
    items: [],
    filteredItems: [],
    selectedIndex: 0,

    init() {
        this.overlay = document.getElementById('commandPaletteOverlay');
        this.input = document.getElementById('commandPaletteInput');
        this.results = document.getElementById('commandPaletteResults');
        if (!this.overlay || !this.input) return;

        this.overlay.addEventListener('click', (event) => {
            if (event.target === this.overlay) this.close();
        });
        this.input.addEventListener('input', () => this.filter(this.input.value));
        this.results.addEventListener('click', (event) => {
            const entry = event.target.closest('.command-palette-item');
            if (entry) this.executeAt(Number(entry.dataset.index));
        });
        const keys = {
            ArrowDown: () => this.selectNext(),
            ArrowUp: () => this.selectPrev(),
            Enter: () => this.executeSelected(),
            Escape: () => this.close(),
        };
        this.input.addEventListener('keydown', (event) => {
            if (!Object.prototype.hasOwnProperty.call(keys, event.key)) return;
            event.preventDefault();
            keys[event.key]();
        });
        // Behind the lock screen and before start-up has let anyone in, the shortcut is dead.
        document.addEventListener('keydown', (event) => {
            if (!(event.ctrlKey || event.metaKey) || event.key !== 'k') return;
            if (!window.app || !window.app.isUnlocked) return;
            event.preventDefault();
            this.open();
        });
    },

    getCommands() {
        const shell = () => window.app;
        const goTo = (page) => () => shell().navigateTo(page);
        const permitted = (page) => typeof shell().hasPermission === 'function' && shell().hasPermission(page);
        // A page whose script is not in the build has no class in the shell's table.
        const exists = (page) => Boolean(shell().pages && shell().pages[page]);
        const openFormAfter = (page, pageClass) => () => {
            shell().navigateTo(page);
            // Gives the page shell time to draw the page before its form opens on it.
            setTimeout(() => {
                const cls = pageClass();
                if (permitted(page) && cls && typeof cls.showAddModal === 'function') cls.showAddModal();
            }, 300);
        };
        const entry = (type, icon, title, description, action, shortcut = '') =>
            ({ type, icon, title, description, action, shortcut });
        // A page, or an action on a page, is listed only when the page exists and the user may
        // open it: an entry that could only be refused is not offered. An action checks the
        // permission again when it runs, as the user may have changed meanwhile.
        const offered = (name) => exists(name) && permitted(name);
        const page = (name, ...fields) => (offered(name) ? [entry('nav', ...fields)] : []);
        const actionOn = (name, ...fields) => (offered(name) ? [entry('action', ...fields)] : []);
        return [
            ...page('dashboard', '📊', 'Dashboard', 'View sales and performance', goTo('dashboard')),
            ...page('items', '📦', 'Products', 'Manage inventory items', goTo('items')),
            ...page('customers', '👥', 'Customers', 'Manage customer list', goTo('customers')),
            ...page('credits', '💳', 'Credits', 'View credit balances', goTo('credits')),
            ...page('production', '📋', 'Production', 'Production & stock management', goTo('production')),
            ...page('sales', '💰', 'New Sale', 'Start a new sale', goTo('sales'), 'F1'),
            ...page('salesHistory', '📜', 'Sales History', 'View past orders', goTo('salesHistory')),
            ...page('cash', '💵', 'Cash Flow', 'Track cash in/out', goTo('cash')),
            ...page('reports', '📋', 'Reports', 'Generate reports', goTo('reports')),
            ...page('settings', '⚙️', 'Settings', 'App configuration', goTo('settings')),
            ...actionOn('items', '➕', 'Add New Product', 'Create a new inventory item',
                openFormAfter('items', () => (typeof ItemsPage !== 'undefined' ? ItemsPage : null))),
            ...actionOn('customers', '👤', 'Add New Customer', 'Create a new customer',
                openFormAfter('customers', () => (typeof CustomersPage !== 'undefined' ? CustomersPage : null))),
            ...actionOn('production', '🏭', 'Add Production Entry', 'Record production', goTo('production')),
            ...actionOn('dashboard', '📋', 'Generate Report', 'Create daily report', () => {
                if (typeof DashboardPage !== 'undefined' && typeof DashboardPage.generateReport === 'function' &&
                    permitted('dashboard')) {
                    DashboardPage.generateReport();
                }
            }),
            // Unlike the sidebar button this does not store the state for the next start.
            entry('ui', '◀', 'Toggle Sidebar', 'Collapse or expand sidebar', () => {
                const sidebar = document.getElementById('sidebar');
                if (sidebar) sidebar.classList.toggle('collapsed');
            }, 'Ctrl+B'),
        ];
    },

    open() {
        this.items = this.getCommands();
        this.filteredItems = this.items.slice();
        this.selectedIndex = 0;
        this.input.value = '';
        this.renderResults();
        this.overlay.classList.add('active');
        setTimeout(() => this.input.focus(), 50);
    },

    close() {
        this.overlay.classList.remove('active');
        this.input.value = '';
    },

    // How well an entry answers the typed text, best first, or null when it does not: a title
    // word that is the text ("sale" is New Sale, "sales" Sales History), a title that starts with
    // it, a title word that starts with it, the text anywhere in the title, then in the
    // description. Case is ignored.
    matchRank(item, needle) {
        const title = item.title.toLowerCase();
        const words = title.split(/\s+/);
        if (words.includes(needle)) return 0;
        if (title.startsWith(needle)) return 1;
        if (words.some((word) => word.startsWith(needle))) return 2;
        if (title.includes(needle)) return 3;
        if (item.description.toLowerCase().includes(needle)) return 4;
        return null;
    },

    // The entries that match, group by group, best first within a group and in the table's order
    // among equals. The first is the one Enter runs.
    filter(query) {
        const needle = String(query === undefined || query === null ? '' : query).toLowerCase().trim();
        const ranked = needle === ''
            ? this.items.slice()
            : this.items.map((item, order) => ({ item, order, rank: this.matchRank(item, needle) }))
                .filter((entry) => entry.rank !== null)
                .sort((a, b) => a.rank - b.rank || a.order - b.order)
                .map((entry) => entry.item);
        this.filteredItems = this.groups.flatMap((group) => ranked.filter((item) => item.type === group.type));
        this.selectedIndex = 0;
        this.renderResults();
    },

    itemMarkup(item, index) {
        const selected = index === this.selectedIndex ? ' selected' : '';
        const shortcut = item.shortcut
            ? `<div class="command-palette-item-shortcut"><kbd>${Utils.escapeHtml(item.shortcut)}</kbd></div>`
            : '';
        return `<div class="command-palette-item${selected}" data-index="${index}">` +
            `<div class="command-palette-item-icon">${Utils.escapeHtml(item.icon)}</div>` +
            '<div class="command-palette-item-content">' +
            `<div class="command-palette-item-title">${Utils.escapeHtml(item.title)}</div>` +
            `<div class="command-palette-item-description">${Utils.escapeHtml(item.description)}</div>` +
            `</div>${shortcut}</div>`;
    },

    // The entries are numbered across the groups in the order written; since filteredItems is
    // in group order, that number is the entry's position in filteredItems.
    renderResults() {
        if (this.filteredItems.length === 0) {
            this.results.innerHTML = '<div class="command-palette-empty">' +
                '<div class="command-palette-empty-icon">🔍</div><div>No results found</div></div>';
            return;
        }
        let html = '';
        let index = 0;
        for (const group of this.groups) {
            const members = this.filteredItems.filter((item) => item.type === group.type);
            if (members.length === 0) continue;
            html += `<div class="command-palette-group"><div class="command-palette-group-title">${group.title}</div>`;
            for (const item of members) html += this.itemMarkup(item, index++);
            html += '</div>';
        }
        this.results.innerHTML = html;
    },

    moveSelection(step) {
        const count = this.filteredItems.length;
        if (count === 0) return;
        this.selectedIndex = (this.selectedIndex + step + count) % count;
        this.renderResults();
        this.scrollToSelected();
    },

    selectNext() {
        this.moveSelection(1);
    },

    selectPrev() {
        this.moveSelection(-1);
    },

    scrollToSelected() {
        const selected = this.results.querySelector('.command-palette-item.selected');
        if (selected) selected.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
    },

    executeSelected() {
        if (this.filteredItems.length === 0) return;
        this.executeAt(this.selectedIndex);
    },

    // The palette closes before the entry runs, so a dialog the entry opens is not covered.
    executeAt(index) {
        const item = this.filteredItems[index];
        if (!item || typeof item.action !== 'function') return;
        this.close();
        item.action();
    },
};

document.addEventListener('DOMContentLoaded', () => CommandPalette.init());

window.CommandPalette = CommandPalette;
