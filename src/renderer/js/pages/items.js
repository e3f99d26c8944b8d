// The products page: the catalogue table with its filters and figures, and the status switch.
// The table shows a window of the catalogue that the backend searches, filters and sorts, read
// a block at a time as the user scrolls. Every change is written at once and the page is then
// built afresh where the user was.
// Defines: ItemsPage (its page object in ItemsPage.current), itemsErrorText, window.ItemsPage.
// Uses:    the parts, each made here with this page: ItemForm (itemForm.js: the product dialog),
//          ItemFormScanner (itemFormScanner.js: its scanner), ItemCategories (itemCategories.js:
//          the categories dialog); window.api, DataVersions, app (getCurrency), t, Utils, Toast, Modal, PinVerify,
//          SortableTable, ListWindow, PageActions (toolkit scripts).

'use strict';

function itemsErrorText(error) {
    return error && error.message ? error.message : String(error);
}

class ItemsPage {
    // The categories as last loaded, shared by the product form and the categories dialog.
    static categoryList = [];

    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.container = null;
        // The rows of the table as the backend hands them out, and the catalogue's counts.
        this.list = null;
        this.figures = { items: 0, active: 0 };
        // Each read of the list is numbered, so that the answer of a search typed over does not
        // replace a later one.
        this.listReads = 0;
        this.categories = [];
        this.filterStatus = 'all';
        this.filterCategory = 'all';
        this.searchQuery = '';
        this.sortableTable = null;
        // Pictures of the drawn rows: those still to be read, and those read, by id and path.
        this.thumbnailQueue = [];
        this.thumbnails = new Map();
        this.thumbnailsRunning = false;
        this.itemForm = new ItemForm(this);
        this.formScanner = new ItemFormScanner(this);
        this.categoriesDialog = new ItemCategories(this);
        ItemsPage.current = this;
    }

    // Search, filters and sort back at their starting values, as on a new visit.
    resetView() {
        this.filterStatus = 'all';
        this.filterCategory = 'all';
        this.searchQuery = '';
        this.sortableTable = null;
    }

    currency() {
        return window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR';
    }

    // AT_ROWS: the rows the table drew before a redraw in place, read with the first block so the
    // table is drawn at once where the user was.
    async render({ inPlace = false, atRows = { start: 0, end: 0 } } = {}) {
        this.container = document.getElementById('pageContent');
        if (!inPlace) {
            this.container.innerHTML = '<div class="loading-skeleton"><div class="skeleton-stats-grid">' +
                '<div class="skeleton skeleton-stat-card"></div>'.repeat(3) + '</div>' +
                '<div class="skeleton skeleton-table-row"></div>'.repeat(6) + '</div>';
        }
        try {
            const [list, counts, categories] = await Promise.all([
                this.readList(atRows),
                DataVersions.read('itemsPageCounts', ['catalogue'], () => window.api.items.getCounts()),
                window.api.items.getCategories(),
            ]);
            // The user may have moved on while the lists loaded.
            if (window.app && !app.isCurrentPage(this)) return;
            this.categories = Array.isArray(categories) ? categories : [];
            this.figures = { items: Number(counts && counts.items) || 0, active: Number(counts && counts.active) || 0 };
            this.list = list;
            this.renderPage();
        } catch (error) {
            console.error('Error loading items:', error);
            Toast.error(t('items.errorLoadingItems', { message: itemsErrorText(error) }));
        }
    }

    // The backend's window of the list as the controls and the sort ask for it. The first block
    // of a view is kept with the data versions, so a visit with nothing changed reads no rows.
    readList(atRows = { start: 0, end: 0 }) {
        const sort = this.sortableTable && this.sortableTable.sortKey ? this.sortableTable.sortKey : '';
        const direction = this.sortableTable && this.sortableTable.sortKey ? this.sortableTable.sortDir : 'asc';
        const asked = [this.searchQuery, this.filterCategory === 'all' ? '' : this.filterCategory,
            this.filterStatus === 'all' ? '' : this.filterStatus, sort, direction];
        const read = (offset, limit) => {
            const ask = () => window.api.items.getWindow(...asked, offset, limit);
            return offset === 0 ? DataVersions.read('itemsPage', ['catalogue', 'stock'], ask, JSON.stringify(asked)) : ask();
        };
        return ListWindow.open(read, atRows.start, atRows.end);
    }

    renderPage() {
        const esc = Utils.escapeHtml;
        const categoryOptions = this.categories.map((category) =>
            `<option value="${esc(category.name)}">${esc(category.name)}</option>`).join('');
        const stat = (label, value, kind, icon) => `<div class="stat-card ${kind}"><div class="stat-header">` +
            `<span class="stat-label">${esc(t(label))}</span><span class="stat-icon">${icon}</span></div>` +
            `<div class="stat-value">${esc(Utils.formatNumber(value))}</div></div>`;
        this.container.innerHTML = `
            <div class="toolbar items-toolbar">
                <div class="toolbar-left">
                    <div class="search-box">
                        <input type="text" class="form-input" id="itemSearch" aria-label="${esc(t('common.search'))}" placeholder="${esc(t('items.searchPlaceholder'))}" autocomplete="off">
                    </div>
                    <select class="form-select" id="itemCategoryFilter" aria-label="${esc(t('common.category'))}">
                        <option value="all">${esc(t('items.allCategories'))}</option>${categoryOptions}
                    </select>
                    <select class="form-select" id="itemStatusFilter" aria-label="${esc(t('common.status'))}">
                        <option value="all">${esc(t('items.allStatus'))}</option>
                        <option value="active">${esc(t('status.active'))}</option>
                        <option value="inactive">${esc(t('status.inactive'))}</option>
                    </select>
                </div>
                <div class="toolbar-right">
                    <button class="btn btn-secondary" data-items-action="categories">📁 ${esc(t('items.manageCategories'))}</button>
                    <button class="btn btn-primary" data-items-action="add">➕ ${esc(t('items.addNewItem'))}</button>
                </div>
            </div>
            <div class="stats-grid">
                ${stat('items.totalItems', this.figures.items, 'primary', '📦')}
                ${stat('items.activeItems', this.figures.active, 'success', '✅')}
                ${stat('items.categories', this.categories.length, 'accent', '📁')}
            </div>
            <div class="card">
                <div class="card-header"><h3 class="card-title" id="itemsTableTitle"></h3></div>
                <div class="card-body items-table-body" id="itemsTableContainer"></div>
            </div>`;
        this.searchInput = this.container.querySelector('#itemSearch');
        this.categorySelect = this.container.querySelector('#itemCategoryFilter');
        this.statusSelect = this.container.querySelector('#itemStatusFilter');
        this.tableTitle = this.container.querySelector('#itemsTableTitle');
        this.tableContainer = this.container.querySelector('#itemsTableContainer');
        this.searchInput.value = this.searchQuery;
        this.categorySelect.value = this.filterCategory;
        this.statusSelect.value = this.filterStatus;
        this.attachEventListeners();
        this.drawTable();
    }

    attachEventListeners() {
        const applySearch = Utils.debounce((text) => {
            this.searchQuery = text;
            this.renderTable();
        }, 300);
        // On the controls themselves, which each drawing of the page makes anew, so listeners
        // never pile up on the page's container across visits and redraws.
        this.searchInput.addEventListener('input', () => applySearch(this.searchInput.value));
        this.categorySelect.addEventListener('change', () => {
            this.filterCategory = this.categorySelect.value;
            this.renderTable();
        });
        this.statusSelect.addEventListener('change', () => {
            this.filterStatus = this.statusSelect.value;
            this.renderTable();
        });
        const idOf = (control) => Number(control.dataset.id);
        PageActions.bind(this.container, 'data-items-action', {
            categories: () => this.categoriesDialog.showCategoriesModal(),
            add: () => this.itemForm.showAddModal(),
            'toggle-status': (control) => ItemsPage.toggleStatus(idOf(control)),
            edit: (control) => this.itemForm.showEditModal(idOf(control)),
            duplicate: (control) => this.itemForm.duplicateProduct(idOf(control)),
        });
    }

    tableColumns() {
        const column = (key, labelKey, type, sortable = true, width = '') =>
            ({ key, label: Utils.escapeHtml(t(labelKey)), type, sortable, width });
        return [
            column('image', 'items.image', 'string', false, '60px'),
            column('id', 'common.id', 'number'),
            column('barcode', 'items.barcode', 'string'),
            column('name', 'common.name', 'string'),
            column('category', 'items.category', 'string'),
            column('cost_price', 'items.costPrice', 'number'),
            column('selling_price', 'items.sellingPrice', 'number'),
            column('unit_type', 'items.unit', 'string'),
            column('stock', 'items.stock', 'number'),
            column('status', 'common.status', 'string'),
            column('actions', 'common.actions', 'string', false),
        ];
    }

    // The list read again for the controls and the sort as they are now, then drawn.
    async renderTable() {
        const read = ++this.listReads;
        try {
            const list = await this.readList();
            if (read !== this.listReads || !this.tableContainer.isConnected) return;
            this.list = list;
            this.drawTable();
        } catch (error) {
            Toast.error(t('items.errorLoadingItems', { message: itemsErrorText(error) }));
        }
    }

    drawTable() {
        const esc = Utils.escapeHtml;
        const previous = this.sortableTable;
        this.sortableTable = new SortableTable({
            columns: this.tableColumns(),
            tableId: 'items-table',
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            renderRow: (item) => this.rowMarkup(item),
            emptyIcon: '📦',
            emptyText: esc(t('items.noItemsFound')),
            emptyAction: `<button class="btn btn-primary" data-items-action="add">${esc(t('items.addFirstItem'))}</button>`,
            onSort: () => this.renderTable(),
            source: this.list,
        });
        this.tableTitle.textContent = `📦 ${t('items.items')} (${this.list.length})`;
        this.thumbnailQueue = [];
        this.sortableTable.mount(this.tableContainer, { onRowsDrawn: (items) => this.queueThumbnails(items) });
    }

    rowMarkup(item) {
        const esc = Utils.escapeHtml;
        const id = Number(item.id);
        const currency = this.currency();
        const stock = Number(item.stock) || 0;
        const low = stock <= (Number(item.low_stock_threshold) || 0);
        const active = item.status === 'active';
        const barcode = item.barcode ? `<code>${esc(item.barcode)}</code>` : '—';
        const toggle = active
            ? `<button class="btn btn-sm btn-ghost" title="${esc(t('common.disable'))}" aria-label="${esc(t('common.disable'))}" data-items-action="toggle-status" data-id="${id}">🚫</button>`
            : `<button class="btn btn-sm btn-ghost" title="${esc(t('common.enable'))}" aria-label="${esc(t('common.enable'))}" data-items-action="toggle-status" data-id="${id}">✅</button>`;
        return `<tr data-item-id="${id}">
            <td><div class="product-thumbnail" data-thumb-id="${id}">📦</div></td>
            <td>#${id}</td>
            <td>${barcode}</td>
            <td><strong>${esc(item.name)}</strong></td>
            <td><span class="badge badge-neutral">${esc(item.category)}</span></td>
            <td class="number">${esc(Utils.formatCurrency(item.cost_price, currency))}</td>
            <td class="number">${esc(Utils.formatCurrency(item.selling_price, currency))}</td>
            <td>${esc(item.unit_type)}</td>
            <td class="number"><span class="${low ? 'items-stock-low' : ''}">${esc(Utils.formatNumber(stock))}</span></td>
            <td><span class="badge ${active ? 'badge-success' : 'badge-neutral'}">${esc(t(active ? 'status.active' : 'status.inactive'))}</span></td>
            <td><div class="actions">
                <button class="btn btn-sm btn-ghost" title="${esc(t('common.edit'))}" aria-label="${esc(t('common.edit'))}" data-items-action="edit" data-id="${id}">✏️</button>
                <button class="btn btn-sm btn-ghost items-duplicate-btn" title="${esc(t('items.duplicateProduct'))}" aria-label="${esc(t('items.duplicateProduct'))}" data-items-action="duplicate" data-id="${id}">📄</button>
                ${toggle}
            </div></td>
        </tr>`;
    }

    // Pictures are read for the rows drawn, one at a time, so a long list never floods the
    // backend; a row scrolled away before its turn is skipped, and a picture once read is shown
    // again at once when its row is drawn again.
    queueThumbnails(items) {
        for (const item of items) if (item.image_path) this.thumbnailQueue.push(item);
        if (!this.thumbnailsRunning) this.loadThumbnails();
    }

    async loadThumbnails() {
        this.thumbnailsRunning = true;
        while (this.thumbnailQueue.length > 0) {
            const item = this.thumbnailQueue.shift();
            const cellOf = () => this.tableContainer.querySelector(`[data-thumb-id="${Number(item.id)}"]`);
            if (!cellOf()) continue;
            const key = `${item.id}|${item.image_path}`;
            if (!this.thumbnails.has(key)) {
                let dataUrl = null;
                try {
                    dataUrl = await window.api.items.getImage(item.image_path, item.id);
                } catch (error) {
                    // The placeholder stays.
                }
                this.thumbnails.set(key, typeof dataUrl === 'string' && dataUrl.startsWith('data:image/') ? dataUrl : null);
            }
            const cell = cellOf();
            const dataUrl = this.thumbnails.get(key);
            if (cell && dataUrl) {
                const img = document.createElement('img');
                img.src = dataUrl;
                img.alt = t('items.product');
                cell.replaceChildren(img);
            }
        }
        this.thumbnailsRunning = false;
    }

    // Draws the products page afresh after a change, on the instance the shell shows, with
    // search, filters and sort back at their starting values so the table agrees with the
    // controls, scrolled where the user was; when the user has already moved to another page
    // there is nothing to redraw.
    static rebuild() {
        const page = ItemsPage.current;
        if (!(window.app && app.isCurrentPage(page))) return Promise.resolve();
        const atRows = page.sortableTable && page.sortableTable.drawn ? { ...page.sortableTable.drawn } : undefined;
        page.resetView();
        return Utils.keepingScroll(() => page.render({ inPlace: true, atRows }));
    }

    // The new product dialog of the command palette, on the shown page or on one made for it.
    static showAddModal() {
        return (ItemsPage.current || new ItemsPage()).itemForm.showAddModal();
    }

    // -----------------------------------------------------------------------------------------
    // Status

    static async toggleStatus(id) {
        let item;
        try {
            item = await window.api.items.getById(id);
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
            return;
        }
        if (!item) return;
        const active = item.status === 'active';
        const apply = async () => {
            try {
                await window.api.items.toggleStatus(id);
                Toast.success(t(active ? 'items.itemDisabled' : 'items.itemEnabled'));
                await ItemsPage.rebuild();
            } catch (error) {
                Toast.error(t('common.errorMessage', { message: itemsErrorText(error) }));
            }
        };
        if (active) {
            await PinVerify.confirmDelete(t('items.disableItem'), t('items.confirmDisableItem', { name: item.name }), apply);
        } else {
            Modal.confirm(t('items.enableItem'), t('items.confirmEnableItem', { name: item.name }), apply);
        }
    }
}

window.ItemsPage = ItemsPage;
