// The stock and production page: stock figures of the active products, the stock table or grid
// and the history of stock changes. The table shows a window of the active products that the
// backend searches, filters and sorts, read a block at a time as the user scrolls; the figures
// over all of them come from the backend too.
// Defines: ProductionPage (its page object in ProductionPage.current), stockErrorText,
//          stockNumber, window.ProductionPage.
// Uses:    the parts, each made here with this page: StockDialogs (stockDialogs.js: adding and
//          removing one product's stock, its history), StockBulkRestock (stockBulkRestock.js: the
//          bulk restock); window.api, DataVersions, app (getCurrency), t, Utils, Toast, Modal, Calculations,
//          SortableTable, ListWindow, PageActions, itemUnitName (toolkit scripts).

'use strict';

const STOCK_HISTORY_START = '2000-01-01';
const STOCK_HISTORY_END = '2099-12-31';
const STOCK_HISTORY_ROWS = 50;

function stockErrorText(error) {
    return error && error.message ? error.message : String(error);
}

// A sortable column with a translated heading.
function stockColumn(key, labelKey, type, sortable = true) {
    return { key, label: Utils.escapeHtml(t(labelKey)), type, sortable };
}

function stockNumber(value) {
    const number = Number(value);
    return Number.isFinite(number) ? number : 0;
}

class ProductionPage {
    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.container = null;
        // The rows of the table as the backend hands them out, and the figures of every active
        // product: {items, ok, low, out, value, categories}.
        this.list = null;
        this.figures = null;
        // How many of the list's rows the grid has drawn as cards, and the watch on its last card.
        this.gridShown = 0;
        this.gridWatch = null;
        // Each read of the list is numbered, so that the answer of a search typed over does not
        // replace a later one.
        this.listReads = 0;
        this.stockHistory = [];
        this.searchQuery = '';
        this.categoryFilter = 'all';
        this.stockFilter = 'all';
        this.viewMode = 'table';
        this.showHistory = false;
        this.sortableTable = null;
        this.historySortableTable = null;
        this.dialogs = new StockDialogs(this);
        this.bulkRestock = new StockBulkRestock(this);
        ProductionPage.current = this;
    }

    currency() {
        return window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR';
    }

    money(amount) {
        return Utils.formatCurrency(amount, this.currency());
    }

    // IN_PLACE: a redraw after a save, which keeps the page shown until the new lists are in,
    // so the page keeps its height and place meanwhile; AT_ROWS: the rows the table drew then,
    // read with the first block so the table is drawn at once where the user was.
    async render({ inPlace = false, atRows = { start: 0, end: 0 } } = {}) {
        this.container = document.getElementById('pageContent');
        if (!inPlace) this.container.innerHTML = '<div class="loading"><div class="spinner"></div></div>';
        try {
            const [list, figures, history] = await Promise.all([
                this.readList(atRows),
                DataVersions.read('stockPageFigures', ['catalogue', 'stock'], () => window.api.inventory.getFigures()),
                DataVersions.read('stockPageHistory', ['catalogue', 'stock'],
                    () => window.api.production.getByDateRange(STOCK_HISTORY_START, STOCK_HISTORY_END)),
            ]);
            // The user may have moved on while the lists loaded.
            if (window.app && !app.isCurrentPage(this)) return;
            this.list = list;
            this.figures = figures || {};
            const time = (entry) => {
                const value = Utils.parseDate(entry.created_at).getTime();
                return Number.isNaN(value) ? 0 : value;
            };
            this.stockHistory = (Array.isArray(history) ? history : []).slice().sort((a, b) => time(b) - time(a));
            this.renderContent();
        } catch (error) {
            console.error('Error loading inventory:', error);
            Toast.error(t('inventory.errorLoadingInventory', { message: stockErrorText(error) }));
        }
    }

    // The backend's window of the active products as the controls and the sort ask for it. The
    // first block of a view is kept with the data versions, so a visit with nothing changed
    // reads no rows.
    readList(atRows = { start: 0, end: 0 }) {
        const table = this.sortableTable;
        const sort = table && table.sortKey ? ProductionPage.backendSort(table.sortKey) : '';
        const direction = table && table.sortKey ? table.sortDir : 'asc';
        const asked = [this.searchQuery, this.categoryFilter === 'all' ? '' : this.categoryFilter, 'active', sort, direction];
        const level = this.stockFilter === 'all' ? '' : this.stockFilter;
        const read = (offset, limit) => {
            const ask = () => window.api.items.getWindow(...asked, offset, limit, level);
            return offset === 0 ? DataVersions.read('stockPageItems', ['catalogue', 'stock'], ask, JSON.stringify([...asked, level])) : ask();
        };
        return ListWindow.open(read, atRows.start, atRows.end);
    }

    // The backend's sort of a column of the table.
    static backendSort(key) {
        return key === '_stockValue' ? 'stock_value' : key;
    }

    static stockValue(item) {
        return Calculations.safeRound(stockNumber(item.stock) * stockNumber(item.cost_price), 2);
    }

    // The list read again for the controls and the sort as they are now; DRAW then draws it.
    async reloadList(draw) {
        const read = ++this.listReads;
        try {
            const list = await this.readList();
            if (read !== this.listReads || !this.stockContainer.isConnected) return;
            this.list = list;
            draw();
        } catch (error) {
            Toast.error(t('inventory.errorLoadingInventory', { message: stockErrorText(error) }));
        }
    }

    // The band a drawn product stands in, by the rule the backend's stock bands filter and count
    // by (db/stock_bands.h).
    getStockStatus(item) {
        const stock = stockNumber(item.stock);
        if (stock <= 0) return { label: t('inventory.outOfStock'), badge: 'badge-danger', color: 'var(--danger)' };
        if (stock <= stockNumber(item.low_stock_threshold)) {
            return { label: t('inventory.lowStock'), badge: 'badge-warning', color: 'var(--warning)' };
        }
        return { label: t('inventory.inStock'), badge: 'badge-success', color: 'var(--success)' };
    }

    getStockStats() {
        const figures = this.figures || {};
        const count = (name) => Number(figures[name]) || 0;
        return { total: count('items'), ok: count('ok'), low: count('low'), out: count('out'), value: count('value') };
    }

    getCategories() {
        return Array.isArray(this.figures && this.figures.categories) ? this.figures.categories : [];
    }

    renderContent() {
        const esc = Utils.escapeHtml;
        const stats = this.getStockStats();
        const card = (filter, labelKey, value, captionKey, kind, border) => {
            const highlight = this.stockFilter === filter ? ` ${kind}` : '';
            const style = border && value > 0 ? ` style="cursor: pointer; border-inline-start: 4px solid ${border};"` : ' style="cursor: pointer;"';
            return `<div class="stat-card stock-stat-card${highlight}"${style} tabindex="0" data-stock-action="filter" data-stock-filter="${filter}">` +
                `<div class="stat-header"><span class="stat-label">${esc(t(labelKey))}</span></div>` +
                `<div class="stat-value">${esc(Utils.formatNumber(value))}</div>` +
                `<div class="stat-change">${esc(t(captionKey))}</div></div>`;
        };
        const categories = this.getCategories().map((category) => `<option value="${esc(category)}"` +
            `${category === this.categoryFilter ? ' selected' : ''}>${esc(category)}</option>`).join('');
        const viewButton = (mode, icon, labelKey) => `<button class="btn btn-sm ${this.viewMode === mode ? 'btn-primary' : 'btn-secondary'}"` +
            ` data-stock-action="view" data-mode="${mode}">${icon} ${esc(t(labelKey))}</button>`;
        this.container.innerHTML = `
            <div class="stats-grid">
                ${card('all', 'inventory.totalProducts', stats.total, 'inventory.inInventory', 'primary', null)}
                ${card('ok', 'inventory.inStock', stats.ok, 'inventory.stockOk', 'success', 'var(--success)')}
                ${card('low', 'inventory.lowStock', stats.low, 'inventory.needsRestock', 'warning', 'var(--warning)')}
                ${card('out', 'inventory.outOfStock', stats.out, 'inventory.urgent', 'danger', 'var(--danger)')}
            </div>
            <div class="card stock-value-card">
                <div class="card-body">
                    <span class="stat-label">${esc(t('inventory.totalInventoryValue'))}</span>
                    <span class="stat-value" id="inventoryValue">${esc(this.money(stats.value))}</span>
                </div>
            </div>
            <div class="toolbar stock-toolbar">
                <div class="toolbar-left">
                    <div class="search-box">
                        <input type="text" class="form-input" id="inventorySearch" aria-label="${esc(t('common.search'))}" placeholder="${esc(t('inventory.searchProducts'))}" value="${esc(this.searchQuery)}" autocomplete="off">
                    </div>
                    <select class="form-select" id="categoryFilter" aria-label="${esc(t('common.category'))}">
                        <option value="all">${esc(t('items.allCategories'))}</option>${categories}
                    </select>
                    <button class="btn btn-sm btn-ghost" id="clearFiltersBtn" data-stock-action="clear-filters" hidden>✕ ${esc(t('common.clear'))}</button>
                    <div class="btn-group">${viewButton('table', '☰', 'common.table')}${viewButton('grid', '⊞', 'common.grid')}</div>
                </div>
                <div class="toolbar-right">
                    <button class="btn btn-secondary" data-stock-action="toggle-history">📋 ${esc(t('inventory.stockHistory'))}</button>
                    <button class="btn btn-warning" data-stock-action="bulk-restock">📥 ${esc(t('inventory.bulkRestock'))}</button>
                    <button class="btn btn-primary" data-stock-action="quick-add">➕ ${esc(t('inventory.addStock'))}</button>
                </div>
            </div>
            <div class="card">
                <div class="card-header">
                    <h3 class="card-title">📦 ${esc(t('inventory.stockOverview'))}</h3>
                    <span class="badge badge-neutral" id="itemCountBadge"></span>
                </div>
                <div class="card-body" id="stockTableContainer"></div>
            </div>
            <div class="card stock-history-section" id="historySection"${this.showHistory ? '' : ' hidden'}>
                <div class="card-header stock-history-header" data-stock-action="toggle-history">
                    <h3 class="card-title">📋 ${esc(t('inventory.recentStockChanges'))}</h3>
                    <span class="badge badge-neutral" id="historyCountBadge">${esc(Utils.formatNumber(this.stockHistory.length))} ${esc(t('common.entries'))}</span>
                </div>
                <div class="card-body stock-history-body" id="stockHistoryTableContainer"></div>
            </div>`;
        this.searchInput = this.container.querySelector('#inventorySearch');
        this.categorySelect = this.container.querySelector('#categoryFilter');
        this.countBadge = this.container.querySelector('#itemCountBadge');
        this.clearButton = this.container.querySelector('#clearFiltersBtn');
        this.stockContainer = this.container.querySelector('#stockTableContainer');
        this.historySection = this.container.querySelector('#historySection');
        this.historyContainer = this.container.querySelector('#stockHistoryTableContainer');
        this.attachEventListeners();
        this.updateMainContent();
        this.historyContainer.innerHTML = this.renderHistoryTable();
        this.historySortableTable.attachSortHandlers(this.historyContainer);
    }

    attachEventListeners() {
        const applySearch = Utils.debounce((text) => {
            this.searchQuery = text;
            this.reloadList(() => this.updateMainContent());
        }, 300);
        // On the controls themselves, which each drawing of the page makes anew, so listeners
        // never pile up on the page's container across visits and redraws.
        this.searchInput.addEventListener('input', () => applySearch(this.searchInput.value));
        this.categorySelect.addEventListener('change', () => {
            this.categoryFilter = this.categorySelect.value;
            this.reloadList(() => this.updateMainContent());
        });
        // The page's buttons and those of its dialogs (a product's history opens its add-stock
        // dialog) run the same actions.
        const actions = {
            filter: (control) => this.setStockFilter(control.dataset.stockFilter),
            view: (control) => this.setViewMode(control.dataset.mode),
            'clear-filters': () => this.clearFilters(),
            'toggle-history': () => this.toggleHistory(),
            'bulk-restock': () => this.bulkRestock.showBulkRestockModal(),
            'quick-add': () => this.dialogs.showQuickAddModal(),
            'add-stock': (control) => this.dialogs.showAddStockModal(Number(control.dataset.id)),
            'remove-stock': (control) => this.dialogs.showRemoveStockModal(Number(control.dataset.id)),
            'item-history': (control) => this.dialogs.showItemHistory(Number(control.dataset.id)),
        };
        PageActions.bind(this.container, 'data-stock-action', actions);
        PageActions.bind(Modal.bodyEl, 'data-stock-action', actions);
    }

    // Only the stock card: the search field keeps its focus and caret.
    updateMainContent() {
        // The search redraws only this card, so the clear button follows it here.
        this.clearButton.hidden = this.searchQuery === '' && this.categoryFilter === 'all' && this.stockFilter === 'all';
        this.countBadge.textContent = `${Utils.formatNumber(this.list.length)} ${t('common.items')}`;
        if (this.viewMode === 'grid') {
            this.gridShown = 0;
            this.stockContainer.innerHTML = this.renderGrid(this.nextGridRows());
            this.watchGridEnd();
        } else {
            this.renderTable();
        }
    }

    // The grid's cards are drawn a block of the list at a time: the next block is read and its
    // cards added once the last card drawn comes into view, so every product can be reached
    // without a hundred thousand cards drawn at once. The rows from the cards drawn on, whose
    // block is at hand.
    nextGridRows() {
        const rows = [];
        const end = Math.min(this.list.length, this.gridShown + ListWindow.BLOCK_ROWS);
        for (let index = this.gridShown; index < end; index += 1) {
            const row = this.list.rowAt(index);
            if (row) rows.push(row);
        }
        this.gridShown = end;
        return rows;
    }

    watchGridEnd() {
        if (this.gridWatch) this.gridWatch.disconnect();
        this.gridWatch = null;
        const grid = this.stockContainer.querySelector('.stock-grid');
        if (!grid || this.gridShown >= this.list.length) return;
        this.gridWatch = new IntersectionObserver((entries) => {
            if (entries.some((entry) => entry.isIntersecting)) this.showMoreGridCards(grid);
        });
        this.gridWatch.observe(grid.lastElementChild);
    }

    async showMoreGridCards(grid) {
        this.gridWatch.disconnect();
        const list = this.list;
        try {
            const reading = list.load(this.gridShown, Math.min(list.length, this.gridShown + ListWindow.BLOCK_ROWS));
            if (reading) await reading;
        } catch (error) {
            Toast.error(t('inventory.errorLoadingInventory', { message: stockErrorText(error) }));
            return;
        }
        if (list !== this.list || !grid.isConnected) return;
        grid.insertAdjacentHTML('beforeend', this.gridCards(this.nextGridRows()));
        this.watchGridEnd();
    }

    emptyState(withButton) {
        const esc = Utils.escapeHtml;
        const button = withButton && this.stockFilter !== 'all'
            ? `<button class="btn btn-secondary" data-stock-action="filter" data-stock-filter="all">${esc(t('common.showAll'))}</button>` : '';
        return `<div class="empty-state"><div class="empty-state-icon">📦</div>` +
            `<div class="empty-state-text">${esc(t('inventory.noProductsFound'))}</div>${button}</div>`;
    }

    renderTable() {
        const column = stockColumn;
        const previous = this.sortableTable;
        this.sortableTable = new SortableTable({
            columns: [
                column('name', 'common.name', 'string'),
                column('category', 'items.category', 'string'),
                column('stock', 'inventory.currentStock', 'number'),
                column('low_stock_threshold', 'inventory.threshold', 'number'),
                column('status', 'common.status', 'string'),
                column('_stockValue', 'inventory.stockValue', 'number'),
                column('actions', 'common.actions', 'string', false),
            ],
            tableId: 'stock-overview-table',
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            renderRow: (item) => this.stockRowMarkup(item),
            onSort: () => this.reloadList(() => this.updateMainContent()),
            source: this.list,
        });
        if (this.list.length === 0) {
            this.stockContainer.innerHTML = this.emptyState(true);
            return;
        }
        this.sortableTable.mount(this.stockContainer);
    }

    stockRowMarkup(item) {
        const esc = Utils.escapeHtml;
        const id = Number(item.id);
        const status = this.getStockStatus(item);
        return `<tr data-item-id="${id}">
            <td><strong>${esc(item.name)}</strong></td>
            <td><span class="badge badge-neutral">${esc(item.category)}</span></td>
            <td><span class="stock-level" style="color: ${status.color}">${esc(Utils.formatNumber(item.stock))} ${esc(itemUnitName(item.unit_type))}</span></td>
            <td>${esc(Utils.formatNumber(item.low_stock_threshold))}</td>
            <td><span class="badge ${status.badge}">${esc(status.label)}</span></td>
            <td class="number">${esc(this.money(ProductionPage.stockValue(item)))}</td>
            <td><div class="actions">
                <button class="btn btn-sm btn-ghost" title="${esc(t('inventory.addStock'))}" aria-label="${esc(t('inventory.addStock'))}" data-stock-action="add-stock" data-id="${id}">➕</button>
                <button class="btn btn-sm btn-ghost" title="${esc(t('inventory.removeStock'))}" aria-label="${esc(t('inventory.removeStock'))}" data-stock-action="remove-stock" data-id="${id}">➖</button>
                <button class="btn btn-sm btn-ghost" title="${esc(t('inventory.viewHistory'))}" aria-label="${esc(t('inventory.viewHistory'))}" data-stock-action="item-history" data-id="${id}">📋</button>
            </div></td>
        </tr>`;
    }

    // Share of the bar: the stock against three times the threshold (at least 1), at most full.
    static levelPercent(item) {
        return Math.min(100, stockNumber(item.stock) / Math.max(stockNumber(item.low_stock_threshold) * 3, 1) * 100);
    }

    renderGrid(items) {
        if (items.length === 0) return this.emptyState(false);
        return `<div class="stock-grid">${this.gridCards(items)}</div>`;
    }

    gridCards(items) {
        const esc = Utils.escapeHtml;
        return items.map((item) => {
            const id = Number(item.id);
            const status = this.getStockStatus(item);
            const value = ProductionPage.stockValue(item);
            return `<div class="stock-grid-card" data-item-id="${id}" style="border-inline-start-color: ${status.color}">
                <div class="stock-grid-head"><strong>${esc(item.name)}</strong>
                    <span class="badge badge-neutral">${esc(item.category)}</span>
                    <span class="badge ${status.badge}">${esc(status.label)}</span></div>
                <div class="text-muted">${esc(t('inventory.currentStock'))}</div>
                <div class="stock-grid-level" style="color: ${status.color}">${esc(Utils.formatNumber(item.stock))} ${esc(itemUnitName(item.unit_type))}</div>
                <div class="stock-grid-bar"><div class="stock-grid-bar-fill" style="width: ${ProductionPage.levelPercent(item)}%; background: ${status.color}"></div></div>
                <div class="stock-grid-foot"><span>${esc(t('inventory.threshold'))}: ${esc(Utils.formatNumber(item.low_stock_threshold))}</span>
                    <span>${esc(this.money(value))}</span></div>
                <div class="stock-grid-actions">
                    <button class="btn btn-sm btn-success" data-stock-action="add-stock" data-id="${id}">➕ ${esc(t('common.add'))}</button>
                    <button class="btn btn-sm btn-secondary" data-stock-action="remove-stock" data-id="${id}">➖ ${esc(t('common.remove'))}</button>
                </div>
            </div>`;
        }).join('');
    }

    static quantityBadge(quantity) {
        const number = stockNumber(quantity);
        return number < 0 ? `<span class="badge badge-danger">${Utils.escapeHtml(Utils.formatNumber(number))}</span>`
            : `<span class="badge badge-success">+${Utils.escapeHtml(Utils.formatNumber(number))}</span>`;
    }

    renderHistoryTable() {
        const esc = Utils.escapeHtml;
        const column = stockColumn;
        const previous = this.historySortableTable;
        this.historySortableTable = new SortableTable({
            columns: [
                column('date', 'common.date', 'date'),
                column('item_name', 'common.item', 'string'),
                column('quantity', 'inventory.qtyChange', 'number'),
                column('total_cost', 'common.cost', 'number'),
                column('notes', 'common.notes', 'string'),
            ],
            tableId: 'stock-history-table',
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            emptyIcon: '📋',
            emptyText: esc(t('inventory.noStockChanges')),
            renderRow: (entry) => `<tr>
                <td>${esc(Utils.formatDate(entry.date))}</td>
                <td><strong>${esc(entry.item_name)}</strong></td>
                <td>${ProductionPage.quantityBadge(entry.quantity)}</td>
                <td class="number">${esc(this.money(entry.total_cost))}</td>
                <td>${esc(entry.notes || '-')}</td>
            </tr>`,
            onSort: () => this.renderContent(),
        });
        this.historySortableTable.setData(this.stockHistory.slice(0, STOCK_HISTORY_ROWS));
        return this.historySortableTable.render();
    }

    setStockFilter(filter) {
        this.stockFilter = filter;
        return this.reloadList(() => this.renderContent());
    }

    setViewMode(mode) {
        this.viewMode = mode;
        this.renderContent();
    }

    clearFilters() {
        this.searchQuery = '';
        this.categoryFilter = 'all';
        this.stockFilter = 'all';
        return this.reloadList(() => this.renderContent());
    }

    toggleHistory() {
        this.showHistory = !this.showHistory;
        this.historySection.hidden = !this.showHistory;
    }

    // -----------------------------------------------------------------------------------------
    // The shown page, as the dialogs reach it

    // The quick add of the command palette, on the shown page or on one made for it.
    static showAddModal() {
        return (ProductionPage.current || new ProductionPage()).dialogs.showQuickAddModal();
    }

    // Every active product, for the dialogs that offer them all (the page holds only the rows in
    // view); null, with the failure told, when they cannot be read.
    static async readActiveItems() {
        try {
            const items = await window.api.items.getActive();
            return Array.isArray(items) ? items : [];
        } catch (error) {
            Toast.error(t('inventory.errorLoadingInventory', { message: stockErrorText(error) }));
            return null;
        }
    }

    // A product of the rows at hand: those the table drew are always among them.
    static findItem(itemId) {
        const page = ProductionPage.current;
        return page && page.list ? page.list.find((row) => Number(row.id) === Number(itemId)) : null;
    }

    static reload() {
        const page = ProductionPage.current;
        if (!page) return Promise.resolve();
        const atRows = page.sortableTable && page.sortableTable.drawn ? { ...page.sortableTable.drawn } : undefined;
        return Utils.keepingScroll(() => page.render({ inPlace: true, atRows }));
    }
}

window.ProductionPage = ProductionPage;
