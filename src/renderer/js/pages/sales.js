// The point-of-sale page: the rows of the products its sale sells, the sale in progress, the
// page layout, the parts it holds, and the one set of listeners through which every click, input
// and key of the page and its dialogs reaches an action.
// Defines: SalesPage (its page object in SalesPage.current), window.SalesPage.
// Uses:    the parts, each made here with this page: SalesCart (salesCart.js),
//          SalesCustomerChooser (salesCustomers.js), SalesLineDialogs (salesLineDialogs.js),
//          SalesCheckout (salesCheckout.js), SalesLostAnswer (salesLostAnswer.js),
//          SalesStoredSale (salesStoredSale.js), SalesProducts (salesProducts.js),
//          SalesLineProducts (salesLineProducts.js), SalesScanner (salesScanner.js), SalesFocus
//          (salesFocus.js), SalesDrafts (salesDrafts.js), with their page actions; salesErrorText
//          (salesLostAnswer.js), SalesPricing (salesPricing.js); window.api, app (getCurrency,
//          settings, taxes, isCurrentPage), t, Utils, Toast, Modal.

'use strict';

class SalesPage {
    // Named page actions of every part: name -> (page, element, event) => void. Markup names
    // them in data-sales-action; an element may carry data-index or data-value.
    static actions = {
        closeDialog: () => Modal.close(),
        ...SalesCart.actions, ...SalesCustomerChooser.actions, ...SalesLineDialogs.actions,
        ...SalesCheckout.actions, ...SalesStoredSale.actions, ...SalesProducts.actions, ...SalesDrafts.actions,
    };

    // Actions that leave the sale alone and so stay open while a checkout runs.
    static actionsDuringCheckout = new Set(['category', 'closeDialog']);

    // The checkout that is running, if any, also after its page was left: a new page object
    // waits for it before it restores the saved sale, so one cart cannot be sold twice.
    static get runningCheckout() {
        return SalesCheckout.running;
    }

    // The page object last made, which the static handlers act on; null once it is destroyed.
    static current = null;

    constructor() {
        this.lineProducts = new SalesLineProducts();
        this.categories = [];
        this.customers = [];
        // The sale in progress: {cart, selectedCustomer, paymentMethod, discountPercent,
        // taxApplied, orderKey, addedOrderKeys}, as SalesDrafts saves and restores it.
        this.sale = null;
        this.container = null;
        this.listeners = [];
        this.cart = new SalesCart(this);
        this.customerChooser = new SalesCustomerChooser(this);
        this.lineDialogs = new SalesLineDialogs(this);
        this.checkout = new SalesCheckout(this);
        this.lostAnswer = new SalesLostAnswer(this);
        this.storedSale = new SalesStoredSale(this);
        this.products = new SalesProducts(this);
        this.scanner = new SalesScanner(this);
        this.focus = new SalesFocus(this);
        this.drafts = new SalesDrafts(this);
        this.drafts.resetActiveSale();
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

    // Whether a checkout of this page runs: the sale is held until it ends.
    isProcessing() {
        return this.checkout.isProcessing;
    }

    // The figures of SALE, the sale in progress unless another is named.
    figures(sale = this.sale) {
        return SalesPricing.figures(sale, this.settings(), this.taxList());
    }

    async render() {
        SalesPage.current = this;
        this.container = document.getElementById('pageContent');
        this.container.innerHTML = '<div class="loading-spinner"><div class="spinner"></div></div>';
        try {
            if (SalesPage.runningCheckout) await SalesPage.runningCheckout;
            const [, categories, customers, connection] = await Promise.all([
                this.products.readListing(), window.api.items.getCategories(), window.api.customers.getActive(),
                window.api.connection.getConfig(),
            ]);
            if (!this.isShown()) return;
            this.drafts.setDataSource(connection);
            this.categories = Array.isArray(categories) ? categories : [];
            this.customers = Array.isArray(customers) ? customers : [];
            this.drafts.loadDrafts();
            if (!this.drafts.loadCart()) this.drafts.resetActiveSale();
            await this.lineProducts.read(this.sale.cart);
            if (!this.isShown()) return;
        } catch (error) {
            console.error('Error loading data:', error);
            Toast.error(t('common.errorLoadingData', { message: salesErrorText(error) }));
            return;
        }
        this.drafts.validateCartItems();
        this.cart.ensurePaymentMethodValid();
        this.renderContent();
        this.installListeners();
        this.scanner.setupKeyboardShortcuts();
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
                            <input type="text" id="saleSearch" autocomplete="off" aria-label="${esc(t('common.search'))}" placeholder="${esc(t('sales.searchItems'))}" value="${esc(this.products.asked.search)}">
                        </div>
                        <div class="barcode-input-wrapper">
                            <span class="barcode-icon">📷</span>
                            <input type="text" id="barcodeInput" autocomplete="off" aria-label="${esc(t('sales.scanBarcode'))}" placeholder="${esc(t('sales.scanBarcode'))}">
                        </div>
                    </div>
                    <div class="sale-categories" id="saleCategories">${this.products.categoryTabsMarkup()}</div>
                    <div class="sale-items-grid" id="itemsGrid"></div>
                </section>
                <section class="sale-cart">
                    <div class="cart-header cart-header--compact"><h3>🛒 ${esc(t('sales.currentSale'))}</h3></div>
                    <div class="customer-selection-panel customer-selection-panel--compact" id="customerPanel">${this.customerChooser.panelMarkup()}</div>
                    <div class="cart-items" id="cartItems"></div>
                    <div class="cart-footer cart-footer--compact">
                        <div class="payment-methods payment-methods--icons" id="paymentMethods"></div>
                        <div class="cart-control-row discount-row">
                            <span class="cart-control-label">${esc(t('sales.discount'))}</span>
                            <span class="cart-control-input-group">
                                <input type="number" class="cart-discount-input" id="discountInput" aria-label="${esc(t('sales.discount'))}" min="0" max="100" step="1" value="${esc(this.sale.discountPercent)}">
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
        this.drafts.updateDraftsBadge();
        this.cart.renderPaymentMethods();
        this.cart.updateCart();
        this.products.drawGrid();
    }

    // The whole page drawn again with the keyboard handling installed anew.
    redrawSale() {
        this.renderContent();
        this.scanner.setupKeyboardShortcuts();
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
        listen('mousedown', (event) => this.customerChooser.closeDropdownOutside(event));
        listen('focusin', (event) => {
            if (event.target && event.target.id === 'customerSearch') this.customerChooser.showDropdown();
        });
        listen('resize', () => this.products.onGridResize(), window);
        this.focus.watchDialog();
    }

    onClick(event) {
        const element = event.target.closest && event.target.closest('[data-sales-action]');
        if (!element || !this.isShown()) return;
        const name = element.dataset.salesAction;
        const action = SalesPage.actions[name];
        if (!action) return;
        if (this.isProcessing() && !SalesPage.actionsDuringCheckout.has(name)) return;
        // A check box must still change its state.
        if (element.tagName !== 'INPUT') event.preventDefault();
        action(this, element, event);
        this.focus.keepFocusAfter(element);
    }

    onInput(event) {
        const target = event.target;
        if (!target || !this.isShown()) return;
        // The field the cashier sells from, which takes the focus after a sale.
        if (target.id === 'saleSearch' || target.id === 'barcodeInput') this.focus.lastEntryField = target.id;
        if (target.id === 'saleSearch') this.products.applySearchSoon(target.value);
        else if (this.isProcessing()) return;
        else if (target.id === 'customerSearch') this.customerChooser.filter(target.value);
        else if (target.id === 'discountInput') this.cart.applyDiscountSoon();
        else if (target.closest && target.closest('.quick-add-modal')) this.lineDialogs.updateQuickAddPreview();
        else if (target.closest && target.closest('.edit-price-modal')) this.lineDialogs.updateEditPreview();
    }

    // Enter in the page's own fields, and Enter or Space on a product card; the keys of the whole
    // page are the scanner's.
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
            this.scanner.handleManualBarcodeInput(target);
        } else if (target.closest && target.closest('.quick-add-modal') && !event.shiftKey) {
            event.preventDefault();
            this.lineDialogs.confirmQuickAdd();
        }
    }

    destroy() {
        for (const [target, type, handler] of this.listeners) target.removeEventListener(type, handler);
        this.listeners = [];
        this.scanner.removeKeyboardShortcuts();
        this.focus.stopWatchingDialog();
        this.products.stopImageLoading();
        this.checkout.isProcessing = false;
        this.lineDialogs.forget();
        if (SalesPage.current === this) SalesPage.current = null;
    }
}

window.SalesPage = SalesPage;
