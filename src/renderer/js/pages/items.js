// The products page: the catalogue table with its filters and figures, the product form (unit
// picker, barcode generator, scanner and QR fill, picture, initial stock) and the categories
// dialog. Every change is written at once and the page is then built afresh.
// Defines: ItemsPage, ITEM_FORM_BLANK, window.ItemsPage.
// Uses:    window.api, app (getCurrency), t, Utils, Toast, Modal, PinVerify, FormHelper,
//          SortableTable, ScanBurst, ITEM_UNITS, PageActions (toolkit scripts).

'use strict';

// The fields of the form for a new product.
const ITEM_FORM_BLANK = {
    name: '', category: '', barcode: '', image_path: '', cost_price: '', selling_price: '', unit_type: '',
    low_stock_threshold: 10, initial_stock: 0,
};

// A picture file above this size is refused before it is read.
const ITEM_IMAGE_MAX_BYTES = 2 * 1024 * 1024;

// Keys a barcode scanner types as part of a code; anything else (a space among them) is no part
// of the code.
const ITEM_SCAN_CHAR = /^[\p{L}\p{N}{}[\]:,"._\-|]$/u;

function itemsErrorText(error) {
    return error && error.message ? error.message : String(error);
}

function itemsNumberOrNone(value) {
    const number = Number(value);
    return Number.isFinite(number) && number > 0 ? number : null;
}

class ItemsPage {
    // Form dialog state shared by the static handlers: which product is edited (null for a new
    // one) and the picture chosen in this dialog, as a data URL.
    static form = { editId: null, isNew: true, imageDataUrl: null };

    // Scanner of the form dialog: its key listener and the burst of keys it is watching.
    static scanner = {
        handler: null,
        burst: new ScanBurst({
            isCodeKey: (key) => ITEM_SCAN_CHAR.test(key),
            passesThrough: (target) => Boolean(target) && target.id === 'barcodeInput',
        }),
    };

    static categoryList = [];

    constructor() {
        this.container = null;
        this.items = [];
        this.searchMatch = Utils.textSearch(this.items, []);
        this.categories = [];
        this.filterStatus = 'all';
        this.filterCategory = 'all';
        this.searchQuery = '';
        this.sortableTable = null;
        // Pictures of the drawn rows: those still to be read, and those read, by id and path.
        this.thumbnailQueue = [];
        this.thumbnails = new Map();
        this.thumbnailsRunning = false;
        ItemsPage.instance = this;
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

    async render() {
        this.container = document.getElementById('pageContent');
        this.container.innerHTML = '<div class="loading-skeleton"><div class="skeleton-stats-grid">' +
            '<div class="skeleton skeleton-stat-card"></div>'.repeat(3) + '</div>' +
            '<div class="skeleton skeleton-table-row"></div>'.repeat(6) + '</div>';
        try {
            const [items, categories] = await Promise.all([window.api.items.getAll(), window.api.items.getCategories()]);
            // The user may have moved on while the lists loaded.
            if (window.app && !app.isCurrentPage(this)) return;
            this.items = Array.isArray(items) ? items : [];
            this.searchMatch = Utils.textSearch(this.items, ['name', 'category', 'barcode']);
            this.categories = Array.isArray(categories) ? categories : [];
            this.renderPage();
        } catch (error) {
            console.error('Error loading items:', error);
            Toast.error('Error loading items: ' + itemsErrorText(error));
        }
    }

    renderPage() {
        const esc = Utils.escapeHtml;
        const categoryOptions = this.categories.map((category) =>
            `<option value="${esc(category.name)}">${esc(category.name)}</option>`).join('');
        const activeCount = this.items.filter((item) => item.status === 'active').length;
        const stat = (label, value, kind, icon) => `<div class="stat-card ${kind}"><div class="stat-header">` +
            `<span class="stat-label">${esc(t(label))}</span><span class="stat-icon">${icon}</span></div>` +
            `<div class="stat-value">${esc(Utils.formatNumber(value))}</div></div>`;
        this.container.innerHTML = `
            <div class="toolbar items-toolbar">
                <div class="toolbar-left">
                    <div class="search-box">
                        <input type="text" class="form-input" id="itemSearch" placeholder="${esc(t('items.searchPlaceholder'))}" autocomplete="off">
                    </div>
                    <select class="form-select" id="itemCategoryFilter">
                        <option value="all">${esc(t('items.allCategories'))}</option>${categoryOptions}
                    </select>
                    <select class="form-select" id="itemStatusFilter">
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
                ${stat('items.totalItems', this.items.length, 'primary', '📦')}
                ${stat('items.activeItems', activeCount, 'success', '✅')}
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
        this.attachEventListeners();
        this.renderTable();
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
            categories: () => ItemsPage.showCategoriesModal(),
            add: () => ItemsPage.showAddModal(),
            'toggle-status': (control) => ItemsPage.toggleStatus(idOf(control)),
            edit: (control) => ItemsPage.showEditModal(idOf(control)),
            duplicate: (control) => ItemsPage.duplicateProduct(idOf(control)),
        });
    }

    getFilteredItems() {
        const query = this.searchQuery.toLowerCase();
        return this.items.filter((item, index) =>
            (this.filterStatus === 'all' || item.status === this.filterStatus) &&
            (this.filterCategory === 'all' || item.category === this.filterCategory) && this.searchMatch(index, query));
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

    renderTable() {
        const esc = Utils.escapeHtml;
        const rows = this.getFilteredItems();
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
            onSort: () => this.drawTable(),
        });
        this.sortableTable.setData(rows);
        this.tableTitle.textContent = `📦 ${t('items.items')} (${rows.length})`;
        this.drawTable();
    }

    drawTable() {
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
            ? `<button class="btn btn-sm btn-ghost" title="Disable" aria-label="Disable" data-items-action="toggle-status" data-id="${id}">🚫</button>`
            : `<button class="btn btn-sm btn-ghost" title="Enable" aria-label="Enable" data-items-action="toggle-status" data-id="${id}">✅</button>`;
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
            <td><span class="badge ${active ? 'badge-success' : 'badge-neutral'}">${esc(Utils.capitalize(item.status))}</span></td>
            <td><div class="actions">
                <button class="btn btn-sm btn-ghost" title="Edit" aria-label="Edit" data-items-action="edit" data-id="${id}">✏️</button>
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
                img.alt = 'Product';
                cell.replaceChildren(img);
            }
        }
        this.thumbnailsRunning = false;
    }

    // Draws the products page afresh after a change, on the instance the shell shows, with
    // search, filters and sort back at their starting values so the table agrees with the
    // controls; when the user has already moved to another page there is nothing to redraw.
    static rebuild() {
        const current = window.app ? app.currentPageInstance : null;
        if (!(current instanceof ItemsPage)) return Promise.resolve();
        current.resetView();
        return current.render();
    }

    // -----------------------------------------------------------------------------------------
    // Barcodes and scanned payloads

    // EAN-13 check digit of twelve digits: weights 1, 3, 1, 3, ... from the first.
    static eanCheckDigit(twelveDigits) {
        let sum = 0;
        for (let index = 0; index < 12; index += 1) {
            sum += Number(twelveDigits[index]) * (index % 2 === 0 ? 1 : 3);
        }
        return (10 - (sum % 10)) % 10;
    }

    // An in-store code: "200", nine random digits, the check digit.
    static makeBarcode(randomPart = Math.floor(Math.random() * 1000000000)) {
        const twelve = '200' + String(randomPart).padStart(9, '0');
        return twelve + ItemsPage.eanCheckDigit(twelve);
    }

    // What a scan holds: { barcode } for a plain code, else { fields } with any of name, barcode,
    // cost, price, category, unit.
    static parseScan(text) {
        const fields = ItemsPage.parseJsonPayload(text) || ItemsPage.parsePipePayload(text) ||
            ItemsPage.parseColonPayload(text);
        return fields ? { fields } : { barcode: text };
    }

    static parseJsonPayload(text) {
        if (!text.startsWith('{') || !text.endsWith('}')) return null;
        let data;
        try {
            data = JSON.parse(text);
        } catch (error) {
            return null;
        }
        if (!data || typeof data !== 'object' || Array.isArray(data)) return null;
        if (!('name' in data) && !('barcode' in data) && !('price' in data)) return null;
        const asText = (value) => (value === undefined || value === null ? null : String(value));
        return {
            name: asText(data.name || data.title || data.product),
            barcode: asText(data.barcode || data.sku || data.code),
            cost: itemsNumberOrNone(data.cost_price || data.cost),
            price: itemsNumberOrNone(data.price || data.selling_price || data.amount),
            category: asText(data.category),
            unit: asText(data.unit || data.unit_type),
        };
    }

    // name, [cost,] price, [category, unit] in order.
    static fieldsFromParts(parts) {
        const part = (index) => (parts[index] === undefined ? null : parts[index].trim());
        if (parts.length === 2) return { name: part(0), price: itemsNumberOrNone(part(1)) };
        return {
            name: part(0), cost: itemsNumberOrNone(part(1)), price: itemsNumberOrNone(part(2)),
            category: part(3), unit: part(4),
        };
    }

    static parsePipePayload(text) {
        const parts = text.split('|');
        if (parts.length < 2 || parts[1].trim() === '' || !Number.isFinite(Number(parts[1]))) return null;
        return ItemsPage.fieldsFromParts(parts);
    }

    static parseColonPayload(text) {
        if (!/^(PRODUCT|ITEM|QR):/i.test(text)) return null;
        const parts = text.split(':');
        if (parts.length < 3) return null;
        return ItemsPage.fieldsFromParts(parts.slice(1));
    }

    static findUnit(text) {
        const wanted = String(text).toLowerCase();
        return ITEM_UNITS.find((unit) => unit.value.toLowerCase() === wanted ||
            t('items.' + unit.labelKey).toLowerCase() === wanted) || null;
    }

    static unitLabel(value) {
        const unit = ITEM_UNITS.find((candidate) => candidate.value === value);
        return unit ? t('items.' + unit.labelKey) : (value || '');
    }

    static handleScan(code) {
        const form = document.getElementById('itemForm');
        if (!form) return;
        const scan = ItemsPage.parseScan(code);
        if (scan.barcode !== undefined) {
            form.elements.barcode.value = scan.barcode;
            Toast.success(`Barcode scanned: ${scan.barcode}`);
            return;
        }
        const fields = scan.fields;
        const el = form.elements;
        let filled = 0;
        const fill = (control, value) => {
            control.value = value;
            filled += 1;
        };
        if (fields.name && el.name.value === '') fill(el.name, fields.name);
        if (fields.barcode) fill(el.barcode, fields.barcode);
        if (fields.cost && el.cost_price.value === '') fill(el.cost_price, fields.cost);
        if (fields.price && el.selling_price.value === '') fill(el.selling_price, fields.price);
        if (fields.category) {
            const category = ItemsPage.categoryList.find((candidate) =>
                String(candidate.name).toLowerCase() === fields.category.toLowerCase());
            if (category) fill(el.category, category.name);
        }
        if (fields.unit) {
            const unit = ItemsPage.findUnit(fields.unit);
            if (unit) {
                ItemsPage.chooseUnit(unit.value);
                filled += 1;
            }
        }
        Toast.success(filled > 0 ? `QR code scanned - filled ${filled} field${filled > 1 ? 's' : ''}`
            : 'QR code scanned but no fields to fill');
    }

    // -----------------------------------------------------------------------------------------
    // Scanner: a scanner types fast and ends with Enter; people type slower

    static onScannerKey(event) {
        const overlay = document.getElementById('modalOverlay');
        if (!overlay || !overlay.classList.contains('active') || !document.getElementById('itemForm')) return;
        const burst = ItemsPage.scanner.burst;
        if (!burst.isScanEnd(event)) {
            burst.onKey(event);
            return;
        }
        event.preventDefault();
        event.stopPropagation();
        const { code } = burst.takeScan();
        if (event.target && event.target.id === 'barcodeInput') event.target.value = '';
        ItemsPage.handleScan(code);
    }

    static installScanner() {
        ItemsPage.removeScanner();
        ItemsPage.scanner.handler = (event) => ItemsPage.onScannerKey(event);
        document.addEventListener('keydown', ItemsPage.scanner.handler, true);
    }

    static removeScanner() {
        if (ItemsPage.scanner.handler) document.removeEventListener('keydown', ItemsPage.scanner.handler, true);
        ItemsPage.scanner.handler = null;
        ItemsPage.scanner.burst.reset();
    }

    // -----------------------------------------------------------------------------------------
    // Product form dialog

    static showAddModal() {
        return ItemsPage.openItemForm(t('items.addNewItem'), null, true);
    }

    static async showEditModal(id) {
        let item;
        try {
            item = await window.api.items.getById(id);
        } catch (error) {
            Toast.error('Error loading item: ' + itemsErrorText(error));
            return;
        }
        if (!item) {
            Toast.error('Error loading item: Product not found');
            return;
        }
        await ItemsPage.openItemForm(t('items.editItem'), item, false);
    }

    static async duplicateProduct(id) {
        try {
            const item = await window.api.items.getById(id);
            if (!item) {
                Toast.error('Product not found');
                return;
            }
            const copy = { ...item, id: null, name: `${t('items.copyOf')} ${item.name}`, barcode: '', image_path: '' };
            await ItemsPage.openItemForm('📄 ' + t('items.duplicateProduct'), copy, true);
            Toast.info(t('items.productDuplicated'));
        } catch (error) {
            Toast.error('Error: ' + itemsErrorText(error));
        }
    }

    static formMarkup(item, isNew) {
        const esc = Utils.escapeHtml;
        const value = (key, fallback = '') => esc(item && item[key] !== undefined && item[key] !== null ? item[key] : fallback);
        const currency = esc(window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR');
        const chosenCategory = item ? item.category : null;
        const categoryOptions = ItemsPage.categoryList.map((category) => `<option value="${esc(category.name)}"` +
            `${category.name === chosenCategory ? ' selected' : ''}>${esc(category.name)}</option>`).join('');
        const initialStock = isNew ? `
            <div class="form-group">
                <label class="form-label" for="itemFormInitialStock">${esc(t('items.initialStock'))}</label>
                <input type="number" class="form-input" name="initial_stock" id="itemFormInitialStock" min="0" step="1" value="${ITEM_FORM_BLANK.initial_stock}">
                <div class="form-hint">${esc(t('items.initialStockHint'))}</div>
            </div>` : '';
        const quickAdd = isNew ? `
            <label class="items-quick-add"><input type="checkbox" id="quickAddMode">
                <span><strong>${esc(t('items.quickAddMode'))}</strong> <span class="text-muted">${esc(t('items.quickAddModeHint'))}</span></span>
            </label>` : '';
        const submitText = `${t(isNew ? 'common.add' : 'common.update')} ${t('items.product')}`;
        return `
        <form id="itemForm" class="items-form">
            <div class="items-scan-banner">📷 <strong>${esc(t('items.scanToFill'))}</strong> <span class="text-muted">${esc(t('items.scanHint'))}</span></div>
            <div class="items-form-layout">
                <div class="items-image-area">
                    <div class="items-image-preview" id="imagePreview" title="${esc(t('items.uploadImage'))}">📷</div>
                    <input type="file" id="imageInput" accept="image/*" hidden>
                    <button type="button" class="btn btn-sm btn-secondary" data-item-form-action="upload-image">📷 ${esc(t('items.uploadImage'))}</button>
                    <button type="button" class="btn btn-sm btn-ghost" id="removeImageBtn" data-item-form-action="remove-image" hidden>🗑️ ${esc(t('common.remove'))}</button>
                    <div class="form-hint">${esc(t('common.optional'))} · ${esc(t('items.imageHint'))}</div>
                </div>
                <div class="items-form-fields">
                    <div class="form-group">
                        <label class="form-label" for="itemFormName">${esc(t('items.itemName'))} *</label>
                        <input type="text" class="form-input" name="name" id="itemFormName" required placeholder="${esc(t('items.itemNamePlaceholder'))}" value="${value('name')}">
                    </div>
                    <div class="form-row">
                        <div class="form-group">
                            <label class="form-label" for="itemFormCategory">${esc(t('items.category'))} *</label>
                            <select class="form-select" name="category" id="itemFormCategory" required>
                                <option value="">${esc(t('common.selectCategory'))}</option>${categoryOptions}
                            </select>
                        </div>
                        <div class="form-group">
                            <label class="form-label" for="barcodeInput">${esc(t('items.barcodeSkU'))}</label>
                            <div class="items-barcode-row">
                                <input type="text" class="form-input" name="barcode" id="barcodeInput" placeholder="${esc(t('items.scanOrEnterBarcode'))}" value="${value('barcode')}" autocomplete="off">
                                <button type="button" class="btn btn-secondary" title="${esc(t('items.generateBarcode'))}" aria-label="${esc(t('items.generateBarcode'))}" data-item-form-action="generate-barcode">🎲</button>
                            </div>
                            <div class="form-hint">${esc(t('common.optional'))} · ${esc(t('items.barcodeHint'))}</div>
                        </div>
                    </div>
                    <input type="hidden" name="image_path" value="${value('image_path')}">
                    <div class="form-row">
                        <div class="form-group">
                            <label class="form-label" for="itemFormCost">${esc(t('items.costPrice'))} (${currency}) *</label>
                            <input type="number" class="form-input" name="cost_price" id="itemFormCost" required min="0" step="0.01" value="${value('cost_price')}">
                        </div>
                        <div class="form-group">
                            <label class="form-label" for="itemFormPrice">${esc(t('items.sellingPrice'))} (${currency}) *</label>
                            <input type="number" class="form-input" name="selling_price" id="itemFormPrice" required min="0" step="0.01" value="${value('selling_price')}">
                        </div>
                    </div>
                    <div class="form-row">
                        <div class="form-group">
                            <label class="form-label" for="unitSearch">${esc(t('items.unitType'))}</label>
                            <div class="searchable-select" id="unitPicker">
                                <input type="text" class="form-input" id="unitSearch" placeholder="${esc(t('items.searchOrSelectUnit'))}" autocomplete="off">
                                <input type="hidden" name="unit_type" value="${value('unit_type')}">
                                <div class="searchable-select-dropdown" id="unitDropdown" hidden></div>
                            </div>
                            <div class="form-hint">${esc(t('items.unitTypeHint'))}</div>
                        </div>
                        <div class="form-group">
                            <label class="form-label" for="itemFormLowStock">${esc(t('items.lowStockThreshold'))}</label>
                            <input type="number" class="form-input" name="low_stock_threshold" id="itemFormLowStock" min="0" value="${value('low_stock_threshold', ITEM_FORM_BLANK.low_stock_threshold)}">
                            <div class="form-hint">${esc(t('items.alertWhenStockFallsBelow'))}</div>
                        </div>
                    </div>
                    ${initialStock}
                </div>
            </div>
            ${quickAdd}
            <div class="modal-footer">
                <button type="button" class="btn btn-secondary" data-item-form-action="cancel">${esc(t('common.cancel'))}</button>
                <button type="submit" class="btn btn-primary" id="itemSubmitBtn">${esc(submitText)}</button>
            </div>
        </form>`;
    }

    static async openItemForm(title, item, isNew) {
        try {
            const categories = await window.api.items.getCategories();
            ItemsPage.categoryList = Array.isArray(categories) ? categories : [];
        } catch (error) {
            Toast.error('Error loading categories: ' + itemsErrorText(error));
            return;
        }
        ItemsPage.form = { editId: isNew ? null : item.id, isNew, imageDataUrl: null };
        Modal.open(title, ItemsPage.formMarkup(item, isNew), { large: true });
        const form = document.getElementById('itemForm');
        ItemsPage.showUnitLabel();
        ItemsPage.attachFormEvents(form);
        ItemsPage.installScanner();
        if (!isNew && item.image_path) {
            try {
                const dataUrl = await window.api.items.getImage(item.image_path, item.id);
                if (typeof dataUrl === 'string' && document.getElementById('itemForm') === form) ItemsPage.showPreview(dataUrl);
            } catch (error) {
                // The preview stays empty.
            }
        }
    }

    static attachFormEvents(form) {
        const preview = form.querySelector('#imagePreview');
        const fileInput = form.querySelector('#imageInput');
        preview.addEventListener('click', () => fileInput.click());
        PageActions.bind(form, 'data-item-form-action', {
            'upload-image': () => fileInput.click(),
            'remove-image': () => ItemsPage.removeImage(),
            'generate-barcode': () => ItemsPage.generateBarcode(),
            cancel: () => ItemsPage.closeItemModal(),
        });
        fileInput.addEventListener('change', () => ItemsPage.chooseImage(fileInput));
        const unitSearch = form.querySelector('#unitSearch');
        unitSearch.addEventListener('focus', () => ItemsPage.openUnitList(''));
        unitSearch.addEventListener('input', () => ItemsPage.openUnitList(unitSearch.value));
        unitSearch.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                const first = form.querySelector('#unitDropdown .searchable-select-option');
                if (first) ItemsPage.chooseUnit(first.dataset.unit);
            } else if (event.key === 'Escape') {
                // Only the list closes, not the dialog.
                event.stopPropagation();
                ItemsPage.closeUnitList();
                unitSearch.blur();
            }
        });
        form.querySelector('#unitDropdown').addEventListener('mousedown', (event) => {
            const option = event.target.closest('.searchable-select-option');
            event.preventDefault();
            if (option) ItemsPage.chooseUnit(option.dataset.unit);
        });
        form.addEventListener('mousedown', (event) => {
            if (!event.target.closest('#unitPicker')) ItemsPage.closeUnitList();
        });
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            ItemsPage.saveItem(form);
        });
    }

    static openUnitList(filterText) {
        const esc = Utils.escapeHtml;
        const dropdown = document.getElementById('unitDropdown');
        if (!dropdown) return;
        const chosen = document.querySelector('#itemForm [name="unit_type"]').value;
        const wanted = filterText.toLowerCase();
        const shown = ITEM_UNITS.filter((unit) => wanted === '' || unit.value.toLowerCase().includes(wanted) ||
            t('items.' + unit.labelKey).toLowerCase().includes(wanted));
        let markup = '';
        let group = null;
        for (const unit of shown) {
            if (unit.groupKey !== group) {
                group = unit.groupKey;
                markup += `<div class="searchable-select-category">${esc(t('items.' + group))}</div>`;
            }
            markup += `<div class="searchable-select-option${unit.value === chosen ? ' selected' : ''}" data-unit="${esc(unit.value)}">` +
                `${esc(t('items.' + unit.labelKey))}</div>`;
        }
        dropdown.innerHTML = markup || `<div class="searchable-select-empty">${esc(t('common.noResults'))}</div>`;
        dropdown.hidden = false;
    }

    static closeUnitList() {
        const dropdown = document.getElementById('unitDropdown');
        if (!dropdown || dropdown.hidden) return;
        dropdown.hidden = true;
        ItemsPage.showUnitLabel();
    }

    static showUnitLabel() {
        const search = document.getElementById('unitSearch');
        const hidden = document.querySelector('#itemForm [name="unit_type"]');
        if (search && hidden) search.value = ItemsPage.unitLabel(hidden.value);
    }

    static chooseUnit(value) {
        const hidden = document.querySelector('#itemForm [name="unit_type"]');
        if (!hidden) return;
        hidden.value = value;
        const dropdown = document.getElementById('unitDropdown');
        if (dropdown) dropdown.hidden = true;
        ItemsPage.showUnitLabel();
    }

    static generateBarcode() {
        const input = document.getElementById('barcodeInput');
        if (!input) return;
        const code = ItemsPage.makeBarcode();
        input.value = code;
        Toast.success('Barcode generated: ' + code);
    }

    static showPreview(dataUrl) {
        const preview = document.getElementById('imagePreview');
        const remove = document.getElementById('removeImageBtn');
        if (!preview) return;
        if (dataUrl) {
            const img = document.createElement('img');
            img.src = dataUrl;
            img.alt = 'Product';
            preview.replaceChildren(img);
        } else {
            preview.textContent = '📷';
        }
        if (remove) remove.hidden = !dataUrl;
    }

    static chooseImage(fileInput) {
        const file = fileInput.files && fileInput.files[0];
        fileInput.value = '';
        if (!file) return;
        if (file.size > ITEM_IMAGE_MAX_BYTES) {
            Toast.warning(t('items.imageTooLarge'));
            return;
        }
        const reader = new FileReader();
        reader.onload = () => {
            ItemsPage.form.imageDataUrl = reader.result;
            ItemsPage.showPreview(reader.result);
        };
        reader.readAsDataURL(file);
    }

    static removeImage() {
        ItemsPage.form.imageDataUrl = null;
        const hidden = document.querySelector('#itemForm [name="image_path"]');
        if (hidden) hidden.value = '';
        ItemsPage.showPreview(null);
    }

    static closeItemModal() {
        ItemsPage.removeScanner();
        Modal.close();
    }

    static async saveItem(form) {
        const button = form.querySelector('#itemSubmitBtn');
        if (button.disabled) return;
        button.disabled = true;
        try {
            await ItemsPage.writeItem(form);
        } catch (error) {
            Toast.error('Error: ' + itemsErrorText(error));
        } finally {
            button.disabled = false;
        }
    }

    static async writeItem(form) {
        const state = ItemsPage.form;
        const data = FormHelper.getData(form);
        const initialStock = Number(data.initial_stock) || 0;
        delete data.initial_stock;
        if (!state.isNew) {
            if (state.imageDataUrl) {
                const saved = await window.api.items.saveImage(state.editId, state.imageDataUrl);
                if (saved && saved.success) data.image_path = saved.imagePath;
            } else if (!data.image_path) {
                await window.api.items.saveImage(state.editId, null);
                data.image_path = null;
            }
            await window.api.items.update(state.editId, data);
            Toast.success(t('items.itemUpdated'));
        } else {
            let created;
            try {
                created = await window.api.items.create(data);
            } catch (error) {
                Toast.error(itemsErrorText(error));
                return;
            }
            await ItemsPage.completeNewItem(created.id, data, initialStock);
        }
        const quickAdd = form.querySelector('#quickAddMode');
        if (state.isNew && quickAdd && quickAdd.checked) {
            ItemsPage.clearForm(form);
            form.elements.name.focus();
        } else {
            ItemsPage.closeItemModal();
        }
        await ItemsPage.rebuild();
    }

    // Once the product is stored, its picture and its initial stock are each tried on their own:
    // a failure of one is reported and the rest still done, and the dialog then goes on as after
    // a full success, so pressing the button again cannot create the product twice.
    static async completeNewItem(newId, data, initialStock) {
        const failures = [];
        if (ItemsPage.form.imageDataUrl) {
            try {
                const saved = await window.api.items.saveImage(newId, ItemsPage.form.imageDataUrl);
                if (saved && saved.success) await window.api.items.update(newId, { ...data, image_path: saved.imagePath });
            } catch (error) {
                failures.push('Picture not saved: ' + itemsErrorText(error));
            }
        }
        let stocked = false;
        if (initialStock > 0) {
            try {
                await window.api.production.create({
                    date: Utils.getToday(), item_id: newId, quantity: initialStock,
                    cost: data.cost_price * initialStock, notes: t('items.initialStockNote'),
                });
                stocked = true;
            } catch (error) {
                failures.push('Initial stock not added: ' + itemsErrorText(error));
            }
        }
        Toast.success(stocked ? t('items.itemAddedWithStock', { stock: initialStock }) : t('items.itemAdded'));
        for (const failure of failures) Toast.error(failure);
    }

    // Empties the form for the next new product. form.reset() would bring back the values the
    // dialog opened with, which for a duplicate are the copy's.
    static clearForm(form) {
        const quickAdd = form.querySelector('#quickAddMode');
        const checked = quickAdd ? quickAdd.checked : false;
        form.reset();
        FormHelper.setData(form, ITEM_FORM_BLANK);
        if (quickAdd) quickAdd.checked = checked;
        ItemsPage.form.imageDataUrl = null;
        ItemsPage.showPreview(null);
        ItemsPage.showUnitLabel();
    }

    // -----------------------------------------------------------------------------------------
    // Status

    static async toggleStatus(id) {
        let item;
        try {
            item = await window.api.items.getById(id);
        } catch (error) {
            Toast.error('Error: ' + itemsErrorText(error));
            return;
        }
        if (!item) return;
        const active = item.status === 'active';
        const apply = async () => {
            try {
                await window.api.items.toggleStatus(id);
                Toast.success(active ? 'Item disabled successfully!' : 'Item enabled successfully!');
                await ItemsPage.rebuild();
            } catch (error) {
                Toast.error('Error: ' + itemsErrorText(error));
            }
        };
        if (active) {
            await PinVerify.confirmDelete('Disable Item', `Are you sure you want to disable "${item.name}"?`, apply);
        } else {
            Modal.confirm('Enable Item', `Are you sure you want to enable "${item.name}"?`, apply);
        }
    }

    // -----------------------------------------------------------------------------------------
    // Categories dialog

    static async showCategoriesModal() {
        const esc = Utils.escapeHtml;
        let categories;
        let items;
        try {
            [categories, items] = await Promise.all([window.api.items.getCategories(), window.api.items.getAll()]);
        } catch (error) {
            Toast.error('Error loading categories: ' + itemsErrorText(error));
            return;
        }
        ItemsPage.categoryList = Array.isArray(categories) ? categories : [];
        const counts = new Map();
        for (const item of Array.isArray(items) ? items : []) counts.set(item.category, (counts.get(item.category) || 0) + 1);
        const rows = ItemsPage.categoryList.map((category) => {
            const id = Number(category.id);
            const count = counts.get(category.name) || 0;
            const remove = count === 0
                ? `<button class="btn btn-sm btn-ghost" title="Delete category" data-category-action="delete" data-id="${id}">🗑️</button>`
                : `<span class="items-category-lock" title="${esc(t('items.hasItemsCannotDelete'))}">🔒</span>`;
            return `<div class="items-category-row" data-category-id="${id}">
                <span class="items-category-name">${esc(category.name)}</span>
                <span class="text-muted items-category-count">${esc(`${count} items`)}</span>
                <span class="items-category-actions">
                    <button class="btn btn-sm btn-ghost" title="Edit category" data-category-action="edit" data-id="${id}">✏️</button>${remove}
                </span>
            </div>`;
        }).join('');
        Modal.open('📁 Manage Categories', `
            <div class="items-category-add">
                <label class="form-label">${esc(t('items.addNewCategory'))}</label>
                <div class="items-barcode-row">
                    <input type="text" class="form-input" id="newCategoryName" placeholder="${esc(t('items.enterCategoryName'))}">
                    <button class="btn btn-primary" id="addCategoryBtn" data-category-action="add">➕ ${esc(t('common.add'))}</button>
                </div>
            </div>
            <h4 class="items-category-heading">${esc(t('items.existingCategories'))} (${ItemsPage.categoryList.length})</h4>
            <div class="items-category-list">${rows || `<div class="empty-state-text">${esc(t('items.noCategoriesYet'))}</div>`}</div>
            <div class="modal-footer"><button class="btn btn-secondary" data-modal-action="close">${esc(t('common.close'))}</button></div>`);
        ItemsPage.bindCategoryActions();
        document.getElementById('newCategoryName').addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                ItemsPage.addCategory();
            }
        });
    }

    // The list and the edit dialog share the dialog body and one table of actions.
    static bindCategoryActions() {
        const idOf = (control) => Number(control.dataset.id);
        PageActions.bind(Modal.bodyEl, 'data-category-action', {
            add: () => ItemsPage.addCategory(),
            edit: (control) => ItemsPage.showEditCategoryModal(idOf(control)),
            delete: (control) => ItemsPage.deleteCategory(idOf(control)),
            list: () => ItemsPage.showCategoriesModal(),
            update: (control) => ItemsPage.updateCategory(idOf(control)),
        });
    }

    static async addCategory() {
        const input = document.getElementById('newCategoryName');
        if (!input) return;
        const button = document.getElementById('addCategoryBtn');
        // Held down while the category is written, so a second Enter cannot add it again.
        if (button.disabled) return;
        const name = input.value.trim();
        if (name === '') {
            Toast.warning('Please enter a category name');
            input.focus();
            return;
        }
        button.disabled = true;
        try {
            await window.api.categories.add(name);
            Toast.success(`Category "${name}" added!`);
            await ItemsPage.showCategoriesModal();
            await ItemsPage.rebuild();
        } catch (error) {
            Toast.error('Error: ' + itemsErrorText(error));
        } finally {
            button.disabled = false;
        }
    }

    static showEditCategoryModal(id) {
        const esc = Utils.escapeHtml;
        const category = ItemsPage.categoryList.find((candidate) => Number(candidate.id) === Number(id));
        if (!category) return;
        Modal.open('✏️ Edit Category', `
            <div class="form-group">
                <label class="form-label">${esc(t('items.categoryName'))}</label>
                <input type="text" class="form-input" id="editCategoryName" value="${esc(category.name)}">
            </div>
            <div class="modal-footer">
                <button class="btn btn-secondary" data-category-action="list">${esc(t('common.cancel'))}</button>
                <button class="btn btn-primary" data-category-action="update" data-id="${Number(id)}">💾 ${esc(t('items.saveChanges'))}</button>
            </div>`);
        const input = document.getElementById('editCategoryName');
        setTimeout(() => input.select(), 120);
        input.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                ItemsPage.updateCategory(id);
            } else if (event.key === 'Escape') {
                // Back to the list rather than closing the dialog.
                event.stopPropagation();
                ItemsPage.showCategoriesModal();
            }
        });
    }

    static async updateCategory(id) {
        const input = document.getElementById('editCategoryName');
        const category = ItemsPage.categoryList.find((candidate) => Number(candidate.id) === Number(id));
        if (!input || !category) return;
        const name = input.value.trim();
        if (name === '') {
            Toast.warning('Please enter a category name');
            input.focus();
            return;
        }
        if (name === category.name) {
            await ItemsPage.showCategoriesModal();
            return;
        }
        try {
            await window.api.categories.update(Number(id), name);
            Toast.success(`Category renamed to "${name}"!`);
            await ItemsPage.showCategoriesModal();
            await ItemsPage.rebuild();
        } catch (error) {
            Toast.error('Error: ' + itemsErrorText(error));
        }
    }

    static deleteCategory(id) {
        const category = ItemsPage.categoryList.find((candidate) => Number(candidate.id) === Number(id));
        if (!category) return;
        Modal.confirm('Delete Category', `Are you sure you want to delete the category "${category.name}"?`, async () => {
            try {
                await window.api.categories.delete(Number(id));
                Toast.success(`Category "${category.name}" deleted!`);
                await ItemsPage.showCategoriesModal();
                await ItemsPage.rebuild();
            } catch (error) {
                Toast.error('Error: ' + itemsErrorText(error));
            }
        });
    }
}

ItemsPage.instance = null;

window.ItemsPage = ItemsPage;
