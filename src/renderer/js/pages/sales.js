// The point-of-sale page: its state, loading, the page layout and the one set of listeners
// through which every click, input and key of the page and its dialogs reaches an action.
// Parts, loaded after this file, each adding methods to SalesPage and actions to
// SalesPage.actions: salesCart.js (the cart), salesLineDialogs.js (a line's dialogs),
// salesCheckout.js (the checkout), salesLostAnswer.js (the check after a lost order answer),
// salesStoredSale.js (a sale stored earlier under the cart's key), salesProducts.js (the product
// grid), salesScanner.js (the keyboard and scanner), salesFocus.js (where the focus goes after an
// action) and salesDrafts.js (the saved and held sales).
// Defines: SalesPage (its page object in SalesPage.current), window.SalesPage.
// Uses:    watchDialog, stopWatchingDialog and keepFocusAfter (on SalesPage, salesFocus.js);
//          window.api, DataVersions, app (getCurrency, settings, taxes, isCurrentPage), t, Utils,
//          Toast, Modal.

'use strict';

function salesErrorText(error) {
    return error && error.message ? error.message : String(error);
}

class SalesPage {
    // Named page actions, filled by the mixin scripts: name -> (page, element, event) => void.
    // Markup names them in data-sales-action; an element may carry data-index or data-value.
    static actions = {};

    // Actions that leave the sale alone and so stay open while a checkout runs.
    static actionsDuringCheckout = new Set(['category', 'closeDialog']);

    // The checkout that is running, if any, also after its page was left: a new page object
    // waits for it before it restores the saved sale, so one cart cannot be sold twice.
    static runningCheckout = null;

    // The page object last made, which the static handlers act on; null once it is destroyed.
    static current = null;

    constructor() {
        this.items = [];
        this.searchMatch = Utils.textSearch(this.items, []);
        this.itemsById = new Map();
        this.categories = [];
        this.customers = [];
        this.cart = [];
        this.selectedCustomer = null;
        this.paymentMethod = 'cash';
        this.discountPercent = 0;
        this.taxApplied = null;
        this.searchQuery = '';
        this.selectedCategory = 'all';
        this.deviceId = null;
        // The data this till sells from (setDataSource); held sales of other data are kept
        // aside in otherDrafts, never offered here.
        this.dataSource = null;
        this.drafts = [];
        this.otherDrafts = [];
        this._pendingItem = null;
        this._editingIndex = null;
        this._isProcessing = false;
        // While the dialog of a sale stored earlier under this cart's key is open: that order's
        // id, whether the cashier asked for a receipt, and the cart lines the order lacks.
        this._storedSaleChoice = null;
        this.container = null;
        this.listeners = [];
        this.grid = null;
        SalesPage.current = this;
    }

    currency() {
        return window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR';
    }

    money(amount) {
        return Utils.formatCurrency(amount, this.currency());
    }

    settings() {
        return (window.app && app.settings) || {};
    }

    taxList() {
        return (window.app && Array.isArray(app.taxes)) ? app.taxes : [];
    }

    creditEnabled() {
        return this.settings().credit_enabled === 1;
    }

    isShown() {
        return !window.app || app.isCurrentPage(this);
    }

    async render() {
        SalesPage.current = this;
        this.container = document.getElementById('pageContent');
        this.container.innerHTML = '<div class="loading-spinner"><div class="spinner"></div></div>';
        try {
            if (SalesPage.runningCheckout) await SalesPage.runningCheckout;
            const [items, categories, customers, connection] = await Promise.all([
                this.readItems(), window.api.items.getCategories(), window.api.customers.getActive(),
                window.api.connection.getConfig(),
            ]);
            if (!this.isShown()) return;
            this.setDataSource(connection);
            this.setItems(items);
            this.categories = Array.isArray(categories) ? categories : [];
            this.customers = Array.isArray(customers) ? customers : [];
        } catch (error) {
            console.error('Error loading data:', error);
            Toast.error(t('common.errorLoadingData', { message: salesErrorText(error) }));
            return;
        }
        this.loadDrafts();
        if (!this.loadCart()) this.resetActiveSale();
        this.validateCartItems();
        this.ensurePaymentMethodValid();
        this.renderContent();
        this.installListeners();
        this.setupKeyboardShortcuts();
    }

    // The active products, read again only when the catalogue or the stock changed since the last
    // read (a checkout here reads them at once, so the next visit reuses that read).
    readItems() {
        return DataVersions.read('salesPageItems', ['catalogue', 'stock'], () => window.api.items.getActive());
    }

    setItems(items) {
        this.items = Array.isArray(items) ? items : [];
        this.itemsById = new Map(this.items.map((item) => [Number(item.id), item]));
        this.searchMatch = Utils.textSearch(this.items, ['name', 'category']);
    }

    renderContent() {
        const esc = Utils.escapeHtml;
        const hint = (key, label) => `<span class="keyboard-hint"><kbd>${esc(key)}</kbd>${esc(label)}</span>`;
        this.container.innerHTML = `
            <div class="keyboard-hints">
                ${hint('Ctrl+Enter', t('sales.confirmSale'))}${hint('F1', t('sales.newSale'))}
                ${hint('F2', t('sales.completeSale'))}${hint('F3', t('sales.holdSaleShortcut'))}
                ${hint('F4', t('sales.clearCart'))}${hint('/', t('common.search'))}${hint('🔫', t('sales.scanBarcode'))}
            </div>
            <div class="quick-sale-container">
                <section class="sale-items-section">
                    <div class="sale-search-row">
                        <div class="sale-search">
                            <input type="text" id="saleSearch" autocomplete="off" aria-label="${esc(t('common.search'))}" placeholder="${esc(t('sales.searchItems'))}" value="${esc(this.searchQuery)}">
                        </div>
                        <div class="barcode-input-wrapper">
                            <span class="barcode-icon">📷</span>
                            <input type="text" id="barcodeInput" autocomplete="off" aria-label="${esc(t('sales.scanBarcode'))}" placeholder="${esc(t('sales.scanBarcode'))}">
                        </div>
                    </div>
                    <div class="sale-categories" id="saleCategories">${this.categoryTabsMarkup()}</div>
                    <div class="sale-items-grid" id="itemsGrid"></div>
                </section>
                <section class="sale-cart">
                    <div class="cart-header cart-header--compact"><h3>🛒 ${esc(t('sales.currentSale'))}</h3></div>
                    <div class="customer-selection-panel customer-selection-panel--compact" id="customerPanel">${this.customerPanelMarkup()}</div>
                    <div class="cart-items" id="cartItems"></div>
                    <div class="cart-footer cart-footer--compact">
                        <div class="payment-methods payment-methods--icons" id="paymentMethods"></div>
                        <div class="cart-control-row discount-row">
                            <span class="cart-control-label">${esc(t('sales.discount'))}</span>
                            <span class="cart-control-input-group">
                                <input type="number" class="cart-discount-input" id="discountInput" aria-label="${esc(t('sales.discount'))}" min="0" max="100" step="1" value="${esc(this.discountPercent)}">
                                <span class="cart-control-suffix">%</span>
                            </span>
                            <span class="discount-presets">
                                <button type="button" class="discount-preset" data-sales-action="presetDiscount" data-value="5">5%</button>
                                <button type="button" class="discount-preset" data-sales-action="presetDiscount" data-value="10">10%</button>
                                <button type="button" class="discount-preset" data-sales-action="presetDiscount" data-value="15">15%</button>
                                <button type="button" class="discount-preset" data-sales-action="presetDiscount" data-value="0">${esc(t('common.clear'))}</button>
                            </span>
                        </div>
                        <div id="taxRow"></div>
                        <div class="cart-totals" id="cartTotals"></div>
                        <div class="cart-actions cart-actions--icons">
                            <button type="button" class="btn btn-secondary btn-cart-icon" id="holdBtn" data-sales-action="hold" title="${esc(t('sales.holdSale'))} (F3)" aria-label="${esc(t('sales.holdSale'))}"><span>⏸</span></button>
                            <button type="button" class="btn btn-secondary btn-cart-icon btn-drafts" id="draftsBtn" data-sales-action="showDrafts" title="${esc(t('sales.drafts'))}" aria-label="${esc(t('sales.drafts'))}"><span class="btn-cart-icon-wrap"><span>📋</span><span class="draft-count-badge" id="draftCountBadge" hidden></span></span></button>
                            <button type="button" class="btn btn-secondary btn-cart-icon" id="clearBtn" data-sales-action="clearCart" title="${esc(t('sales.clearCart'))} (F4)" aria-label="${esc(t('sales.clearCart'))}"><span>🗑️</span></button>
                            <button type="button" class="btn btn-success btn-cart-icon btn-cart-icon--complete" id="completeBtn" data-sales-action="complete" title="${esc(t('sales.completeSale'))} (F2)" aria-label="${esc(t('sales.completeSale'))}"><span>✅</span></button>
                        </div>
                    </div>
                </section>
            </div>`;
        const get = (id) => this.container.querySelector('#' + id);
        this.searchInput = get('saleSearch');
        this.barcodeInput = get('barcodeInput');
        this.gridElement = get('itemsGrid');
        this.cartElement = get('cartItems');
        this.discountInput = get('discountInput');
        this.updateDraftsBadge();
        this.renderPaymentMethods();
        this.updateCart();
        this.drawGrid();
    }

    // The page's listeners live on the document, as its dialogs are drawn outside the page;
    // they are added once per page object and removed when it is left.
    installListeners() {
        if (this.listeners.length > 0) return;
        const listen = (type, handler, target = document) => {
            target.addEventListener(type, handler);
            this.listeners.push([target, type, handler]);
        };
        listen('click', (event) => this.onClick(event));
        listen('input', (event) => this.onInput(event));
        listen('keydown', (event) => this.onFieldKey(event));
        listen('mousedown', (event) => this.closeCustomerDropdownOutside(event));
        listen('focusin', (event) => {
            if (event.target && event.target.id === 'customerSearch') this.showCustomerDropdown();
        });
        listen('resize', () => this.onGridResize(), window);
        this.watchDialog();
    }

    onClick(event) {
        const element = event.target.closest && event.target.closest('[data-sales-action]');
        if (!element || !this.isShown()) return;
        const name = element.dataset.salesAction;
        const action = SalesPage.actions[name];
        if (!action) return;
        if (this._isProcessing && !SalesPage.actionsDuringCheckout.has(name)) return;
        // A check box must still change its state.
        if (element.tagName !== 'INPUT') event.preventDefault();
        action(this, element, event);
        this.keepFocusAfter(element);
    }

    onInput(event) {
        const target = event.target;
        if (!target || !this.isShown()) return;
        // The field the cashier sells from, which takes the focus after a sale.
        if (target.id === 'saleSearch' || target.id === 'barcodeInput') this.lastEntryField = target.id;
        if (target.id === 'saleSearch') this.applySearchSoon(target.value);
        else if (this._isProcessing) return;
        else if (target.id === 'customerSearch') this.filterCustomers(target.value);
        else if (target.id === 'discountInput') this.applyDiscountSoon();
        else if (target.closest && target.closest('.quick-add-modal')) this.updateQuickAddPreview();
        else if (target.closest && target.closest('.edit-price-modal')) this.updateEditPreview();
    }

    // Enter in the page's own fields, and Enter or Space on a product card; the keys of the whole
    // page are in salesScanner.
    onFieldKey(event) {
        const target = event.target;
        if (!target || !['Enter', ' '].includes(event.key) || !this.isShown()) return;
        if (target.dataset && target.dataset.salesAction && !['BUTTON', 'INPUT'].includes(target.tagName)) {
            // A product card taken with the keyboard, as a button takes both keys; Space would
            // otherwise scroll the grid.
            event.preventDefault();
            target.click();
        } else if (event.key !== 'Enter') {
            return;
        } else if (target.id === 'barcodeInput') {
            event.preventDefault();
            this.handleManualBarcodeInput(target);
        } else if (target.closest && target.closest('.quick-add-modal') && !event.shiftKey) {
            event.preventDefault();
            this.confirmQuickAdd();
        }
    }

    destroy() {
        for (const [target, type, handler] of this.listeners) target.removeEventListener(type, handler);
        this.listeners = [];
        this.removeKeyboardShortcuts();
        this.stopWatchingDialog();
        this.stopImageLoading();
        this._isProcessing = false;
        this._pendingItem = null;
        this._editingIndex = null;
        if (SalesPage.current === this) SalesPage.current = null;
    }
}

SalesPage.actions.closeDialog = () => Modal.close();

window.SalesPage = SalesPage;
