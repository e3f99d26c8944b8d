// The stock and production page: stock figures of the active products, the stock table or grid,
// the history of stock changes and the dialogs that add and remove stock.
// Defines: ProductionPage, window.ProductionPage.
// Uses:    window.api, app (getCurrency), t, Utils, Toast, Modal, Calculations, SortableTable,
//          PageActions, itemUnitIsCounted (toolkit scripts).

'use strict';

const STOCK_HISTORY_START = '2000-01-01';
const STOCK_HISTORY_END = '2099-12-31';
const STOCK_HISTORY_ROWS = 50;
const ITEM_HISTORY_ROWS = 20;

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
    constructor() {
        this.container = null;
        this.items = [];
        this.searchMatch = Utils.textSearch(this.items, []);
        this.stockHistory = [];
        this.searchQuery = '';
        this.categoryFilter = 'all';
        this.stockFilter = 'all';
        this.viewMode = 'table';
        this.showHistory = false;
        this.sortableTable = null;
        this.historySortableTable = null;
        ProductionPage.instance = this;
    }

    currency() {
        return window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR';
    }

    money(amount) {
        return Utils.formatCurrency(amount, this.currency());
    }

    async render() {
        this.container = document.getElementById('pageContent');
        this.container.innerHTML = '<div class="loading"><div class="spinner"></div></div>';
        try {
            const [items, history] = await Promise.all([
                window.api.items.getAll(),
                window.api.production.getByDateRange(STOCK_HISTORY_START, STOCK_HISTORY_END),
            ]);
            // The user may have moved on while the lists loaded.
            if (window.app && !app.isCurrentPage(this)) return;
            this.items = (Array.isArray(items) ? items : []).filter((item) => item.status === 'active');
            this.searchMatch = Utils.textSearch(this.items, ['name', 'category']);
            // The stock value is a sort column: worked out once per load, not per redraw.
            for (const item of this.items) {
                item._stockValue = Calculations.safeRound(stockNumber(item.stock) * stockNumber(item.cost_price), 2);
            }
            const time = (entry) => {
                const value = Utils.parseDate(entry.created_at).getTime();
                return Number.isNaN(value) ? 0 : value;
            };
            this.stockHistory = (Array.isArray(history) ? history : []).slice().sort((a, b) => time(b) - time(a));
            this.renderContent();
        } catch (error) {
            console.error('Error loading inventory:', error);
            Toast.error('Error loading inventory: ' + stockErrorText(error));
        }
    }

    getStockStatus(item) {
        const stock = stockNumber(item.stock);
        if (stock <= 0) return { label: t('inventory.outOfStock'), badge: 'badge-danger', color: 'var(--danger)' };
        if (stock <= stockNumber(item.low_stock_threshold)) {
            return { label: t('inventory.lowStock'), badge: 'badge-warning', color: 'var(--warning)' };
        }
        return { label: t('inventory.inStock'), badge: 'badge-success', color: 'var(--success)' };
    }

    static stockClass(item) {
        const stock = stockNumber(item.stock);
        if (stock <= 0) return 'out';
        return stock <= stockNumber(item.low_stock_threshold) ? 'low' : 'ok';
    }

    getStockStats() {
        const stats = { total: this.items.length, ok: 0, low: 0, out: 0, value: 0 };
        for (const item of this.items) {
            stats[ProductionPage.stockClass(item)] += 1;
            stats.value += stockNumber(item.stock) * stockNumber(item.cost_price);
        }
        stats.value = Calculations.safeRound(stats.value, 2);
        return stats;
    }

    getCategories() {
        return [...new Set(this.items.map((item) => item.category))].sort((a, b) => {
            const left = String(a);
            const right = String(b);
            if (left < right) return -1;
            return left > right ? 1 : 0;
        });
    }

    getFilteredItems() {
        const query = this.searchQuery.toLowerCase();
        return this.items.filter((item, index) =>
            (this.categoryFilter === 'all' || item.category === this.categoryFilter) &&
            (this.stockFilter === 'all' || ProductionPage.stockClass(item) === this.stockFilter) && this.searchMatch(index, query));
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
                        <input type="text" class="form-input" id="inventorySearch" placeholder="${esc(t('inventory.searchProducts'))}" value="${esc(this.searchQuery)}" autocomplete="off">
                    </div>
                    <select class="form-select" id="categoryFilter">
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
            this.updateMainContent();
        }, 300);
        // On the controls themselves, which each drawing of the page makes anew, so listeners
        // never pile up on the page's container across visits and redraws.
        this.searchInput.addEventListener('input', () => applySearch(this.searchInput.value));
        this.categorySelect.addEventListener('change', () => {
            this.categoryFilter = this.categorySelect.value;
            this.updateMainContent();
        });
        // The page's buttons and those of its dialogs (a product's history opens its add-stock
        // dialog) run the same actions.
        const actions = {
            filter: (control) => this.setStockFilter(control.dataset.stockFilter),
            view: (control) => this.setViewMode(control.dataset.mode),
            'clear-filters': () => this.clearFilters(),
            'toggle-history': () => this.toggleHistory(),
            'bulk-restock': () => ProductionPage.showBulkRestockModal(),
            'quick-add': () => ProductionPage.showQuickAddModal(),
            'add-stock': (control) => ProductionPage.showAddStockModal(Number(control.dataset.id)),
            'remove-stock': (control) => ProductionPage.showRemoveStockModal(Number(control.dataset.id)),
            'item-history': (control) => ProductionPage.showItemHistory(Number(control.dataset.id)),
        };
        PageActions.bind(this.container, 'data-stock-action', actions);
        PageActions.bind(Modal.bodyEl, 'data-stock-action', actions);
    }

    // Only the stock card: the search field keeps its focus and caret.
    updateMainContent() {
        const rows = this.getFilteredItems();
        // The search redraws only this card, so the clear button follows it here.
        this.clearButton.hidden = this.searchQuery === '' && this.categoryFilter === 'all' && this.stockFilter === 'all';
        this.countBadge.textContent = `${Utils.formatNumber(rows.length)} ${t('common.items')}`;
        if (this.viewMode === 'grid') {
            this.stockContainer.innerHTML = this.renderGrid(rows);
        } else {
            this.renderTable(rows);
        }
    }

    emptyState(withButton) {
        const esc = Utils.escapeHtml;
        const button = withButton && this.stockFilter !== 'all'
            ? `<button class="btn btn-secondary" data-stock-action="filter" data-stock-filter="all">${esc(t('common.showAll'))}</button>` : '';
        return `<div class="empty-state"><div class="empty-state-icon">📦</div>` +
            `<div class="empty-state-text">${esc(t('inventory.noProductsFound'))}</div>${button}</div>`;
    }

    renderTable(items) {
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
            onSort: () => this.updateMainContent(),
        });
        if (items.length === 0) {
            this.stockContainer.innerHTML = this.emptyState(true);
            return;
        }
        this.sortableTable.setData(items);
        this.sortableTable.mount(this.stockContainer);
    }

    stockRowMarkup(item) {
        const esc = Utils.escapeHtml;
        const id = Number(item.id);
        const status = this.getStockStatus(item);
        return `<tr data-item-id="${id}">
            <td><strong>${esc(item.name)}</strong></td>
            <td><span class="badge badge-neutral">${esc(item.category)}</span></td>
            <td><span class="stock-level" style="color: ${status.color}">${esc(Utils.formatNumber(item.stock))} ${esc(item.unit_type)}</span></td>
            <td>${esc(Utils.formatNumber(item.low_stock_threshold))}</td>
            <td><span class="badge ${status.badge}">${esc(status.label)}</span></td>
            <td class="number">${esc(this.money(item._stockValue))}</td>
            <td><div class="actions">
                <button class="btn btn-sm btn-ghost" title="Add Stock" aria-label="Add Stock" data-stock-action="add-stock" data-id="${id}">➕</button>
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
        const esc = Utils.escapeHtml;
        if (items.length === 0) return this.emptyState(false);
        const cards = items.map((item) => {
            const id = Number(item.id);
            const status = this.getStockStatus(item);
            const value = Calculations.safeRound(stockNumber(item.stock) * stockNumber(item.cost_price), 2);
            return `<div class="stock-grid-card" data-item-id="${id}" style="border-inline-start-color: ${status.color}">
                <div class="stock-grid-head"><strong>${esc(item.name)}</strong>
                    <span class="badge badge-neutral">${esc(item.category)}</span>
                    <span class="badge ${status.badge}">${esc(status.label)}</span></div>
                <div class="text-muted">${esc(t('inventory.currentStock'))}</div>
                <div class="stock-grid-level" style="color: ${status.color}">${esc(Utils.formatNumber(item.stock))} ${esc(item.unit_type)}</div>
                <div class="stock-grid-bar"><div class="stock-grid-bar-fill" style="width: ${ProductionPage.levelPercent(item)}%; background: ${status.color}"></div></div>
                <div class="stock-grid-foot"><span>${esc(t('inventory.threshold'))}: ${esc(Utils.formatNumber(item.low_stock_threshold))}</span>
                    <span>${esc(this.money(value))}</span></div>
                <div class="stock-grid-actions">
                    <button class="btn btn-sm btn-success" data-stock-action="add-stock" data-id="${id}">➕ ${esc(t('common.add'))}</button>
                    <button class="btn btn-sm btn-secondary" data-stock-action="remove-stock" data-id="${id}">➖ ${esc(t('common.remove'))}</button>
                </div>
            </div>`;
        }).join('');
        return `<div class="stock-grid">${cards}</div>`;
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
        this.renderContent();
    }

    setViewMode(mode) {
        this.viewMode = mode;
        this.renderContent();
    }

    clearFilters() {
        this.searchQuery = '';
        this.categoryFilter = 'all';
        this.stockFilter = 'all';
        this.renderContent();
    }

    toggleHistory() {
        this.showHistory = !this.showHistory;
        this.historySection.hidden = !this.showHistory;
    }

    // -----------------------------------------------------------------------------------------
    // Static handlers of the page's dialogs

    static current() {
        return ProductionPage.instance;
    }

    static findItem(itemId) {
        const page = ProductionPage.current();
        return page ? page.items.find((item) => Number(item.id) === Number(itemId)) || null : null;
    }

    static itemHeader(item) {
        const esc = Utils.escapeHtml;
        return `<div class="stock-dialog-header">📦 <strong>${esc(item.name)}</strong>
            <span class="text-muted">${esc(t('inventory.currentStock'))}: ${esc(Utils.formatNumber(item.stock))} ${esc(item.unit_type)}</span></div>`;
    }

    static footer(submitText) {
        const esc = Utils.escapeHtml;
        return `<div class="modal-footer">
            <button type="button" class="btn btn-secondary" data-modal-action="close">${esc(t('common.cancel'))}</button>
            <button type="submit" class="btn btn-primary" id="stockSubmitBtn">${esc(submitText)}</button>
        </div>`;
    }

    // Runs one stock request with the dialog's submit button held down, so a double press
    // never writes twice. On success the dialog closes and the page reloads.
    static async submitStock(form, request, successText) {
        const button = form.querySelector('#stockSubmitBtn');
        if (button.disabled) return;
        button.disabled = true;
        try {
            await request();
        } catch (error) {
            Toast.error('Error: ' + stockErrorText(error));
            button.disabled = false;
            return;
        }
        Toast.success(successText);
        Modal.close();
        await ProductionPage.reload();
    }

    static reload() {
        const page = ProductionPage.current();
        return page ? page.render() : Promise.resolve();
    }

    static onSubmit(handler) {
        const form = document.getElementById('stockForm');
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            handler(form);
        });
        return form;
    }

    static showAddStockModal(itemId) {
        const esc = Utils.escapeHtml;
        const item = ProductionPage.findItem(itemId);
        if (!item) return;
        const currency = ProductionPage.current().currency();
        Modal.open('➕ ' + t('inventory.addStock'), `<form id="stockForm" class="stock-form">
            ${ProductionPage.itemHeader(item)}
            <div class="form-group"><label class="form-label" for="stockFormQuantity">${esc(t('inventory.quantityToAdd'))} *</label>
                <input type="number" class="form-input" name="quantity" id="stockFormQuantity" required min="0.01" step="0.01"></div>
            <div class="form-group"><label class="form-label" for="stockFormUnitCost">${esc(t('inventory.costPerUnit'))} (${esc(currency)})</label>
                <input type="number" class="form-input" name="unit_cost" id="stockFormUnitCost" min="0" step="0.01" value="${esc(item.cost_price)}"></div>
            <div class="form-group"><label class="form-label" for="stockTotalCost">${esc(t('inventory.totalCost'))}</label>
                <input type="text" class="form-input" id="stockTotalCost" readonly value="${esc(Utils.formatCurrency(0, currency))}"></div>
            <div class="form-group"><label class="form-label" for="stockFormNotes">${esc(t('common.notes'))} (${esc(t('common.optional'))})</label>
                <input type="text" class="form-input" name="notes" id="stockFormNotes" placeholder="${esc(t('inventory.restockNote'))}"></div>
            ${ProductionPage.footer('➕ ' + t('inventory.addStock'))}
        </form>`);
        const form = ProductionPage.onSubmit((submitted) => {
            const quantity = parseFloat(submitted.elements.quantity.value);
            if (!Number.isFinite(quantity) || quantity <= 0) {
                Toast.warning(t('inventory.enterValidQty'));
                return;
            }
            const unitCost = parseFloat(submitted.elements.unit_cost.value) || stockNumber(item.cost_price);
            const notes = submitted.elements.notes.value;
            ProductionPage.submitStock(submitted, () => window.api.production.create({
                date: Utils.getToday(), item_id: Number(item.id), quantity, cost: unitCost * quantity,
                notes: notes || `Stock added for ${item.name}`,
            }), `${t('inventory.stockAdded')}: +${submitted.elements.quantity.value} ${item.unit_type || ''}`.trim());
        });
        form.addEventListener('input', () => {
            const total = (parseFloat(form.elements.quantity.value) || 0) * (parseFloat(form.elements.unit_cost.value) || 0);
            form.querySelector('#stockTotalCost').value = Utils.formatCurrency(total, currency);
        });
    }

    static showRemoveStockModal(itemId) {
        const esc = Utils.escapeHtml;
        const item = ProductionPage.findItem(itemId);
        if (!item) return;
        const reasons = [['damaged', 'inventory.damaged'], ['expired', 'inventory.expired'], ['lost', 'inventory.lost'],
            ['adjustment', 'inventory.adjustment'], ['other', 'common.other']]
            .map(([value, key]) => `<option value="${value}">${esc(t(key))}</option>`).join('');
        Modal.open('➖ ' + t('inventory.removeStock'), `<form id="stockForm" class="stock-form">
            ${ProductionPage.itemHeader(item)}
            <div class="form-group"><label class="form-label" for="stockFormQuantity">${esc(t('inventory.quantityToRemove'))} *</label>
                <input type="number" class="form-input" name="quantity" id="stockFormQuantity" required min="0.01" max="${esc(stockNumber(item.stock))}" step="0.01">
                <div class="form-hint">${esc(t('inventory.maxAvailable'))}: ${esc(Utils.formatNumber(item.stock))} ${esc(item.unit_type)}</div></div>
            <div class="form-group"><label class="form-label" for="stockFormReason">${esc(t('inventory.reason'))} *</label>
                <select class="form-select" name="reason" id="stockFormReason" required><option value="">${esc(t('common.selectOption'))}</option>${reasons}</select></div>
            <div class="form-group"><label class="form-label" for="stockFormNotes">${esc(t('common.notes'))}</label>
                <input type="text" class="form-input" name="notes" id="stockFormNotes" placeholder="${esc(t('inventory.additionalDetails'))}"></div>
            ${ProductionPage.footer('➖ ' + t('inventory.removeStock'))}
        </form>`);
        ProductionPage.onSubmit((form) => {
            const quantity = parseFloat(form.elements.quantity.value);
            if (!Number.isFinite(quantity) || quantity <= 0) {
                Toast.warning(t('inventory.enterValidQty'));
                return;
            }
            if (quantity > stockNumber(item.stock)) {
                Toast.warning(t('inventory.exceedsStock'));
                return;
            }
            const notes = `${form.elements.reason.value}: ${form.elements.notes.value || 'Stock removed'}`;
            ProductionPage.submitStock(form, () => window.api.inventory.adjustStock(Number(item.id), -quantity, notes),
                `${t('inventory.stockRemoved')}: -${form.elements.quantity.value} ${item.unit_type || ''}`.trim());
        });
    }

    static showAddModal() {
        return ProductionPage.showQuickAddModal();
    }

    static async showQuickAddModal() {
        const esc = Utils.escapeHtml;
        let page = ProductionPage.instance;
        if (!page) page = new ProductionPage();
        if (page.items.length === 0) await page.render();
        const groups = new Map();
        for (const item of page.items) {
            if (!groups.has(item.category)) groups.set(item.category, []);
            groups.get(item.category).push(item);
        }
        const options = [...groups].map(([category, items]) => `<optgroup label="${esc(category)}">` +
            items.map((item) => `<option value="${Number(item.id)}" data-cost="${esc(item.cost_price)}" data-unit="${esc(item.unit_type)}"` +
                ` data-stock="${esc(item.stock)}">${esc(item.name)} (${esc(t('inventory.stock'))}: ${esc(item.stock)})</option>`).join('') +
            '</optgroup>').join('');
        const currency = page.currency();
        Modal.open('➕ ' + t('inventory.addStock'), `<form id="stockForm" class="stock-form">
            <div class="form-group"><label class="form-label" for="stockFormItemId">${esc(t('inventory.selectProduct'))} *</label>
                <select class="form-select" name="item_id" id="stockFormItemId" required><option value="">${esc(t('common.selectItem'))}</option>${options}</select>
                <div class="form-hint" id="quickAddDetails" hidden></div></div>
            <div class="form-group"><label class="form-label" for="stockFormQuantity">${esc(t('inventory.quantity'))} *</label>
                <input type="number" class="form-input" name="quantity" id="stockFormQuantity" required min="0.01" step="0.01"></div>
            <div class="form-group"><label class="form-label" for="stockTotalCost">${esc(t('inventory.totalCost'))}</label>
                <input type="text" class="form-input" id="stockTotalCost" readonly value="${esc(Utils.formatCurrency(0, currency))}"></div>
            <div class="form-group"><label class="form-label" for="stockFormNotes">${esc(t('common.notes'))}</label>
                <input type="text" class="form-input" name="notes" id="stockFormNotes" placeholder="${esc(t('common.optional'))}"></div>
            ${ProductionPage.footer('➕ ' + t('inventory.addStock'))}
        </form>`);
        const chosen = (form) => form.elements.item_id.selectedOptions[0];
        const form = ProductionPage.onSubmit((submitted) => {
            const itemId = parseInt(submitted.elements.item_id.value, 10);
            const quantity = parseFloat(submitted.elements.quantity.value);
            if (!Number.isInteger(itemId) || !Number.isFinite(quantity) || quantity <= 0) {
                Toast.warning(t('inventory.selectItemAndQty'));
                return;
            }
            const unitCost = parseFloat(chosen(submitted).dataset.cost) || 0;
            ProductionPage.submitStock(submitted, () => window.api.production.create({
                date: Utils.getToday(), item_id: itemId, quantity, cost: unitCost * quantity,
                notes: submitted.elements.notes.value || 'Stock added',
            }), t('inventory.stockAdded'));
        });
        const update = () => {
            const option = chosen(form);
            const details = form.querySelector('#quickAddDetails');
            const picked = option && option.value !== '';
            details.hidden = !picked;
            details.textContent = picked ? `${t('inventory.currentStock')}: ${option.dataset.stock} ${option.dataset.unit}` : '';
            const total = picked ? (parseFloat(option.dataset.cost) || 0) * (parseFloat(form.elements.quantity.value) || 0) : 0;
            form.querySelector('#stockTotalCost').value = Utils.formatCurrency(total, currency);
        };
        form.addEventListener('input', update);
        form.addEventListener('change', update);
    }

    // At least 10, else enough to reach twice the threshold; in whole numbers for a counted
    // unit, so a fractional stock never suggests a quantity its field refuses.
    static suggestedRestock(item) {
        const wanted = Calculations.safeRound(Math.max(2 * stockNumber(item.low_stock_threshold) - stockNumber(item.stock), 10), 2);
        return itemUnitIsCounted(item.unit_type) ? Math.ceil(wanted) : wanted;
    }

    // Counted units restock in whole numbers, measured ones in hundredths as the other stock fields.
    static restockStep(item) {
        return itemUnitIsCounted(item.unit_type) ? 1 : 0.01;
    }

    static showBulkRestockModal() {
        const esc = Utils.escapeHtml;
        const page = ProductionPage.current();
        if (!page) return;
        const items = page.items.filter((item) => stockNumber(item.stock) <= stockNumber(item.low_stock_threshold));
        if (items.length === 0) {
            Toast.info(t('inventory.noLowStock'));
            return;
        }
        const currency = page.currency();
        const rows = items.map((item) => {
            const id = Number(item.id);
            const badge = stockNumber(item.stock) <= 0 ? 'badge-danger' : 'badge-warning';
            return `<tr data-item-id="${id}" data-cost="${esc(item.cost_price)}">
                <td><input type="checkbox" class="bulk-row-check" checked></td>
                <td><strong>${esc(item.name)}</strong><br><small class="text-muted">${esc(item.category)}</small></td>
                <td><span class="badge ${badge}">${esc(Utils.formatNumber(item.stock))} ${esc(item.unit_type)}</span></td>
                <td><input type="number" class="form-input form-input-sm bulk-qty" min="0" step="${ProductionPage.restockStep(item)}" style="width: 80px" value="${esc(ProductionPage.suggestedRestock(item))}"></td>
            </tr>`;
        }).join('');
        Modal.open('📥 Bulk Restock', `<form id="stockForm" class="stock-form">
            <div class="stock-restock-banner">⚠️ ${esc(Utils.formatNumber(items.length))} ${esc(t('inventory.itemsNeedRestock'))}</div>
            <div class="table-container"><table class="data-table" id="bulkRestockTable">
                <thead><tr><th><input type="checkbox" id="bulkSelectAll" checked></th><th>${esc(t('common.item'))}</th>
                    <th>${esc(t('inventory.current'))}</th><th>${esc(t('inventory.addQty'))}</th></tr></thead>
                <tbody>${rows}</tbody></table></div>
            <div class="stock-restock-total">${esc(t('inventory.estimatedCost'))}: <strong id="bulkEstimatedCost"></strong></div>
            ${ProductionPage.footer('📥 ' + t('inventory.restockSelected'))}
        </form>`, { large: true });
        const form = document.getElementById('stockForm');
        const tableRows = () => Array.from(form.querySelectorAll('#bulkRestockTable tbody tr'));
        const quantityOf = (row) => parseFloat(row.querySelector('.bulk-qty').value) || 0;
        const updateTotal = () => {
            const total = tableRows().filter((row) => row.querySelector('.bulk-row-check').checked)
                .reduce((sum, row) => sum + quantityOf(row) * stockNumber(row.dataset.cost), 0);
            form.querySelector('#bulkEstimatedCost').textContent = Utils.formatCurrency(total, currency);
        };
        form.addEventListener('input', updateTotal);
        form.addEventListener('change', (event) => {
            tableRows().forEach((row) => {
                const check = row.querySelector('.bulk-row-check');
                if (check.disabled) return;
                if (event.target.id === 'bulkSelectAll') check.checked = event.target.checked;
                // An unticked row is not sent, so its quantity must not hold the form back.
                row.querySelector('.bulk-qty').disabled = !check.checked;
            });
            updateTotal();
        });
        updateTotal();
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            ProductionPage.submitBulkRestock(form, tableRows(), quantityOf, updateTotal);
        });
    }

    // A row whose entry was written is ticked off and locked, so pressing the button again after
    // a failure part-way only sends the rows that are still missing.
    static async submitBulkRestock(form, rows, quantityOf, updateTotal) {
        const button = form.querySelector('#stockSubmitBtn');
        if (button.disabled) return;
        const chosen = rows.filter((row) => row.querySelector('.bulk-row-check').checked && quantityOf(row) > 0);
        if (chosen.length === 0) {
            Toast.warning(t('inventory.selectAtLeastOne'));
            return;
        }
        button.disabled = true;
        const today = Utils.getToday();
        for (const row of chosen) {
            const quantity = quantityOf(row);
            try {
                await window.api.production.create({
                    date: today, item_id: Number(row.dataset.itemId), quantity,
                    cost: quantity * stockNumber(row.dataset.cost), notes: 'Bulk restock',
                });
            } catch (error) {
                Toast.error('Error: ' + stockErrorText(error));
                button.disabled = false;
                updateTotal();
                return;
            }
            const check = row.querySelector('.bulk-row-check');
            check.checked = false;
            check.disabled = true;
            row.querySelector('.bulk-qty').disabled = true;
            row.classList.add('stock-restock-done');
        }
        // After a retry the count still covers the rows written by the earlier attempts.
        const restocked = rows.filter((row) => row.classList.contains('stock-restock-done')).length;
        Toast.success(`${t('inventory.restocked')} ${restocked} ${t('common.items')}!`);
        Modal.close();
        await ProductionPage.reload();
    }

    static showItemHistory(itemId) {
        const esc = Utils.escapeHtml;
        const page = ProductionPage.current();
        const item = ProductionPage.findItem(itemId);
        if (!item) return;
        const entries = page.stockHistory.filter((entry) => Number(entry.item_id) === Number(item.id)).slice(0, ITEM_HISTORY_ROWS);
        const body = entries.length === 0
            ? `<div class="empty-state"><div class="empty-state-icon">📋</div><div class="empty-state-text">${esc(t('inventory.noHistoryForItem'))}</div></div>`
            : `<div class="table-container"><table class="data-table" id="itemHistoryTable"><thead><tr>
                <th>${esc(t('common.date'))}</th><th>${esc(t('inventory.change'))}</th><th>${esc(t('common.cost'))}</th><th>${esc(t('common.notes'))}</th>
                </tr></thead><tbody>${entries.map((entry) => `<tr><td>${esc(Utils.formatDate(entry.date))}</td>
                <td>${ProductionPage.quantityBadge(entry.quantity)}</td><td class="number">${esc(page.money(entry.total_cost))}</td>
                <td>${esc(entry.notes || '-')}</td></tr>`).join('')}</tbody></table></div>`;
        Modal.open('📋 Stock History', `${ProductionPage.itemHeader(item)}${body}
            <div class="modal-footer">
                <button class="btn btn-secondary" data-modal-action="close">${esc(t('common.close'))}</button>
                <button class="btn btn-primary" data-stock-action="add-stock" data-id="${Number(item.id)}">➕ Add Stock</button>
            </div>`, { large: true });
    }
}

ProductionPage.instance = null;

window.ProductionPage = ProductionPage;
