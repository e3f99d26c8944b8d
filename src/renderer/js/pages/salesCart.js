// The point-of-sale cart: its lines and their quantity buttons, the order discount with its cap,
// the per-sale tax switch, the totals box, the payment methods and the customer chooser. Every
// change redraws what it touches and saves the sale in progress.
// Defines: on SalesPage, the cart methods (on its prototype) and their page actions (in
//          SalesPage.actions); SALES_DISCOUNT_TYPING_MS, SALES_PAYMENT_METHODS.
// Uses:    SalesPage (sales.js), SalesPricing (salesPricing.js), t, Utils, Toast.

'use strict';

// A typed discount is applied once the typing pauses, so the keys of a barcode scan that lands
// in the field never touch the sale (the scan is taken back out of the field at its Enter).
const SALES_DISCOUNT_TYPING_MS = 300;

const SALES_PAYMENT_METHODS = [['cash', '💵', 'sales.cash'], ['online', '📱', 'sales.online'], ['credit', '📝', 'sales.credit']];

Object.assign(SalesPage.prototype, {
    figures() {
        return SalesPricing.figures(this, this.settings(), this.taxList());
    },

    getMaxOrderDiscount() {
        const { subtotal, cost } = this.figures();
        return SalesPricing.maxOrderDiscount(subtotal, cost);
    },

    // A new cart line of a catalogue item at its selling price.
    lineFromItem(item, qty) {
        return {
            id: Number(item.id),
            name: item.name,
            price: Number(item.selling_price) || 0,
            originalPrice: Number(item.selling_price) || 0,
            qty,
            stock: Number(item.stock) || 0,
            unit: item.unit_type,
            customPrice: false,
            itemDiscount: 0,
            costPrice: Number(item.cost_price) || 0,
        };
    },

    findLine(itemId) {
        return this.cart.find((line) => !line.isQRItem && Number(line.id) === Number(itemId));
    },

    // Lines, discount bound, buttons and totals; then the sale is saved.
    updateCart() {
        if (this.cart.length > 0) {
            const cap = this.getMaxOrderDiscount();
            if (cap < 100 && this.discountPercent > cap) this.discountPercent = cap;
            this.discountInput.max = String(cap);
        } else {
            this.discountInput.max = '100';
        }
        if (Number(this.discountInput.value) !== this.discountPercent) this.discountInput.value = String(this.discountPercent);
        this.renderCartLines();
        const empty = this.cart.length === 0;
        for (const id of ['holdBtn', 'clearBtn', 'completeBtn']) this.container.querySelector('#' + id).disabled = empty;
        this.updateCartTotals();
    },

    // The cart lines drawn again where they changed: a line whose markup is the same keeps its
    // element, so a change in a long cart redraws one line, not hundreds. Only a line added since
    // the last drawing slides in; the first drawing of the page (a restored sale) slides nothing
    // in. this.cartLinesDrawn: the lines and the markup of the last drawing, and its element.
    renderCartLines() {
        const before = this.cartLinesDrawn;
        const markup = this.cart.map((line, index) => this.cartLineMarkup(line, index));
        this.cartLinesDrawn = { element: this.cartElement, lines: new Set(this.cart), markup };
        if (this.cart.length === 0) {
            this.cartElement.innerHTML = '<div class="cart-empty"><div class="cart-empty-icon">🛒</div>' +
                `<div class="cart-empty-title">${Utils.escapeHtml(t('sales.cartEmpty'))}</div>` +
                `<div class="cart-empty-hint">${Utils.escapeHtml(t('sales.clickItemsToAdd'))}</div></div>`;
            return;
        }
        const rows = this.cartElement.children;
        if (!before || before.element !== this.cartElement || before.markup.length === 0) {
            this.cartElement.innerHTML = markup.join('');
        } else {
            markup.forEach((text, index) => {
                if (index >= before.markup.length) {
                    this.cartElement.insertAdjacentHTML('beforeend', text);
                } else if (text !== before.markup[index]) {
                    rows[index].insertAdjacentHTML('afterend', text);
                    rows[index].remove();
                }
            });
            while (rows.length > markup.length) rows[rows.length - 1].remove();
        }
        if (!before) return;
        this.cart.forEach((line, index) => {
            if (!before.lines.has(line)) rows[index].classList.add('cart-item--entering');
        });
    },

    cartLineMarkup(line, index) {
        const esc = Utils.escapeHtml;
        const discount = Number(line.itemDiscount) || 0;
        const badges = (line.isQRItem ? '<span class="qr-item-badge">QR</span>' : '') +
            (line.customPrice && !line.isQRItem ? `<span class="custom-price-badge">${esc(t('sales.customBadge'))}</span>` : '') +
            (discount > 0 ? `<span class="discount-badge">-${esc(discount)}%</span>` : '');
        const discountText = discount > 0
            ? ` (-${esc(this.money(Calculations.calculateDiscountAmount(line.price * line.qty, discount)))})` : '';
        const qty = esc(Utils.formatNumber(line.qty));
        return `<div class="cart-item" data-line="${index}">
                <div class="cart-item-info">
                    <div class="cart-item-name"><span class="item-name-text" title="${esc(line.name)}">${esc(line.name)}</span>${badges}</div>
                    <div class="cart-item-price"><span class="editable-price" data-sales-action="editLine" data-index="${index}">${esc(this.money(line.price))}</span> × ${qty}${discountText}</div>
                </div>
                <div class="cart-item-qty">
                    <button type="button" data-sales-action="qtyDown" data-index="${index}">−</button>
                    <span>${qty}</span>
                    <button type="button" data-sales-action="qtyUp" data-index="${index}">+</button>
                </div>
                <div class="cart-item-total">${esc(this.money(SalesPricing.lineTotal(line)))}</div>
                <button type="button" class="cart-item-remove" data-sales-action="removeLine" data-index="${index}" title="${esc(t('sales.remove'))}">✕</button>
            </div>`;
    },

    // The tax row and the totals box; then the sale is saved.
    updateCartTotals() {
        const esc = Utils.escapeHtml;
        const figures = this.figures();
        const taxRow = this.container.querySelector('#taxRow');
        if (SalesPricing.taxesOffered(this.settings(), this.taxList())) {
            const active = SalesPricing.taxActive(this.settings(), this.taxList(), this.taxApplied);
            taxRow.className = 'cart-control-row';
            taxRow.innerHTML = `<span class="cart-control-label">💰 ${esc(t('sales.tax'))}</span><label class="cart-tax-toggle">` +
                `<input type="checkbox" id="taxToggle" data-sales-action="toggleTax"${active ? ' checked' : ''}>` +
                `<span class="cart-tax-toggle-label${active ? ' is-active' : ''}">${esc(t(active ? 'sales.taxApplied' : 'sales.taxNotApplied'))}</span></label>`;
        } else {
            taxRow.className = '';
            taxRow.innerHTML = '';
        }
        const line = (className, label, amount) =>
            `<div class="cart-totals-line ${className}"><span>${esc(label)}</span><span class="amount">${esc(amount)}</span></div>`;
        let markup = line('', t('sales.subtotalLabel'), this.money(figures.subtotal));
        if (figures.discountPercent > 0) {
            markup += line('cart-totals-discount', t('sales.discountLabel', { percent: figures.discountPercent }), '-' + this.money(figures.discountAmount));
        }
        for (const tax of figures.taxes) markup += line('cart-totals-tax', `${tax.name} (${tax.rate}%):`, '+' + this.money(tax.amount));
        markup += `<div class="cart-totals-line cart-totals-grand"><span>${esc(t('sales.totalLabel'))}</span><span class="cart-total-amount amount">${esc(this.money(figures.total))}</span></div>`;
        this.container.querySelector('#cartTotals').innerHTML = markup;
        this.saveCart();
    },

    updateQty(index, direction) {
        const line = this.cart[index];
        if (!line) return;
        const qty = SalesPricing.steppedQuantity(line.qty, direction);
        if (qty <= 0) {
            this.removeFromCart(index);
            return;
        }
        if (qty > line.stock) {
            Toast.warning(t('sales.maxStockReached'));
            return;
        }
        line.qty = qty;
        this.updateCart();
    },

    removeFromCart(index) {
        if (!this.cart[index]) return;
        this.cart.splice(index, 1);
        this.updateCart();
    },

    applyDiscountSoon() {
        clearTimeout(this.discountTimer);
        this.discountTimer = setTimeout(() => this.flushDiscount(), SALES_DISCOUNT_TYPING_MS);
    },

    // Applies a typed discount still waiting for the pause, before anything reads the sale.
    flushDiscount() {
        if (this.discountTimer === undefined) return;
        clearTimeout(this.discountTimer);
        this.discountTimer = undefined;
        if (this.discountInput && this.discountInput.isConnected) this.updateDiscount(this.discountInput.value);
    },

    // A typed or chosen order discount. One outside 0 to 100 %, or over the cap that keeps the
    // sale above its cost, is refused with its message and the field shows the discount it had.
    // An accepted one is never written back into the field, which would drop a typed "12." there.
    updateDiscount(text) {
        const field = this.discountInput;
        if (field.validity.badInput) return;
        const value = String(text).trim() === '' ? 0 : Number(text);
        const cap = this.getMaxOrderDiscount();
        let refusal = null;
        if (!Number.isFinite(value) || value < 0 || value > 100) refusal = t('sales.enterValidDiscount');
        else if (value > cap) refusal = t('sales.maxDiscountCapped', { percent: cap });
        if (refusal) {
            field.value = String(this.discountPercent);
            Toast.warning(refusal);
            return;
        }
        if (value === this.discountPercent) return;
        this.discountPercent = value;
        this.updateCartTotals();
    },

    setPaymentMethod(method) {
        if (!SALES_PAYMENT_METHODS.some(([name]) => name === method)) return;
        if (method === 'credit' && !this.creditEnabled()) return;
        this.paymentMethod = method;
        if (method === 'credit' && !this.selectedCustomer) Toast.warning('💡 ' + t('sales.selectCustomerForCreditSales'));
        this.renderPaymentMethods();
        this.saveCart();
    },

    ensurePaymentMethodValid() {
        if (this.paymentMethod === 'credit' && !this.creditEnabled()) this.paymentMethod = 'cash';
    },

    renderPaymentMethods() {
        const esc = Utils.escapeHtml;
        this.container.querySelector('#paymentMethods').innerHTML = SALES_PAYMENT_METHODS
            .filter(([name]) => name !== 'credit' || this.creditEnabled())
            .map(([name, icon, key]) => {
                const needsCustomer = name === 'credit' && !this.selectedCustomer;
                const classes = ['payment-method', this.paymentMethod === name ? 'selected' : '', needsCustomer ? 'needs-customer' : '']
                    .filter(Boolean).join(' ');
                const title = needsCustomer ? t('sales.selectCustomerForCredit') : t(key);
                return `<button type="button" class="${classes}" data-sales-action="payment" data-value="${name}" title="${esc(title)}" aria-label="${esc(t(key))}">` +
                    `<span class="payment-method-icon">${icon}</span></button>`;
            }).join('');
    },

    customerPanelMarkup() {
        const esc = Utils.escapeHtml;
        const customer = this.selectedCustomer;
        if (customer) {
            const initial = String(customer.name || '?').charAt(0).toUpperCase();
            return `<div class="selected-customer-card">
                <div class="selected-customer-avatar">${esc(initial)}</div>
                <div class="selected-customer-details">
                    <div class="selected-customer-name">${esc(customer.name)}</div>
                    <div class="selected-customer-phone">📱 ${esc(customer.phone)}</div>
                </div>
                <button type="button" class="btn-change-customer" data-sales-action="clearCustomer" title="${esc(t('sales.changeCustomer'))}">✕</button>
            </div>`;
        }
        return `<div class="customer-search-box">
                <div class="customer-search-input-wrapper">
                    <span class="customer-search-icon">🔍</span>
                    <input type="text" class="customer-search-input" id="customerSearch" autocomplete="off" aria-label="${esc(t('sales.customer'))}" placeholder="${esc(t('sales.searchCustomer'))}"
                        role="combobox" aria-autocomplete="list" aria-expanded="false" aria-controls="customerDropdown">
                </div>
                <div class="customer-dropdown" id="customerDropdown" role="listbox" hidden></div>
            </div>
            <div class="walk-in-hint"><span class="walk-in-badge">${esc(t('sales.walkInBadge'))}</span>${esc(t('sales.noCustomerSelected'))}</div>`;
    },

    showCustomerDropdown() {
        const input = document.getElementById('customerSearch');
        this.filterCustomers(input ? input.value : '');
    },

    hideCustomerDropdown() {
        const dropdown = document.getElementById('customerDropdown');
        if (dropdown) dropdown.hidden = true;
        this.showCustomerListState(false);
    },

    // The search field tells assistive technology whether its list is open and which option
    // is highlighted; a list drawn anew or closed has none.
    showCustomerListState(open, option = null) {
        const input = document.getElementById('customerSearch');
        if (!input) return;
        input.setAttribute('aria-expanded', String(open));
        if (option) input.setAttribute('aria-activedescendant', option.id);
        else input.removeAttribute('aria-activedescendant');
    },

    closeCustomerDropdownOutside(event) {
        const box = event.target && event.target.closest && event.target.closest('.customer-search-box');
        if (!box) this.hideCustomerDropdown();
    },

    filterCustomers(text) {
        const dropdown = document.getElementById('customerDropdown');
        if (!dropdown) return;
        const esc = Utils.escapeHtml;
        const wanted = String(text).trim().toLowerCase();
        const shown = this.customers.filter((customer) => wanted === '' ||
            String(customer.name || '').toLowerCase().includes(wanted) || String(customer.phone || '').toLowerCase().includes(wanted));
        const option = (index) => `role="option" id="customerOption${index}" aria-selected="false"`;
        dropdown.innerHTML = `<div class="customer-dropdown-item walk-in" ${option(0)} data-sales-action="clearCustomer">
                <div class="customer-dropdown-avatar walk-in">👤</div>
                <div class="customer-dropdown-info"><div class="customer-dropdown-name">${esc(t('sales.walkInCustomer'))}</div>
                <div class="customer-dropdown-hint">${esc(t('sales.continueWithoutCustomer'))}</div></div></div>` +
            shown.map((customer, index) => `<div class="customer-dropdown-item" ${option(index + 1)} data-sales-action="selectCustomer" data-value="${Number(customer.id)}">
                <div class="customer-dropdown-avatar">${esc(String(customer.name || '?').charAt(0).toUpperCase())}</div>
                <div class="customer-dropdown-info"><div class="customer-dropdown-name">${esc(customer.name)}</div>
                <div class="customer-dropdown-phone">${esc(customer.phone)}</div></div></div>`).join('');
        dropdown.hidden = false;
        this.showCustomerListState(true);
    },

    // The customer search's keys: the arrows move the highlight through the list (opening it),
    // Enter takes the highlighted option, Escape closes the list. Answers whether the key was
    // the list's.
    onCustomerSearchKey(event) {
        const dropdown = document.getElementById('customerDropdown');
        if (!dropdown) return false;
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            if (dropdown.hidden) this.showCustomerDropdown();
            this.moveCustomerHighlight(dropdown, event.key === 'ArrowDown' ? 1 : -1);
            return true;
        }
        if (dropdown.hidden) return false;
        const highlighted = dropdown.querySelector('[aria-selected="true"]');
        if (event.key === 'Escape' || (event.key === 'Enter' && highlighted)) {
            event.preventDefault();
            if (event.key === 'Escape') this.hideCustomerDropdown();
            else highlighted.click();
            return true;
        }
        return false;
    },

    moveCustomerHighlight(dropdown, step) {
        const options = Array.from(dropdown.querySelectorAll('[role="option"]'));
        const current = options.findIndex((option) => option.getAttribute('aria-selected') === 'true');
        const next = current < 0 ? (step > 0 ? 0 : options.length - 1) : (current + step + options.length) % options.length;
        options.forEach((option, index) => option.setAttribute('aria-selected', String(index === next)));
        options[next].scrollIntoView({ block: 'nearest' });
        this.showCustomerListState(true, options[next]);
    },

    // The customer search with its list open, where a credit sale without a customer sends the
    // cashier.
    focusCustomerSearch() {
        const input = document.getElementById('customerSearch');
        if (!input) return;
        input.focus();
        this.showCustomerDropdown();
    },

    selectCustomer(id) {
        const customer = this.customers.find((candidate) => Number(candidate.id) === Number(id));
        if (!customer) return;
        this.selectedCustomer = { ...customer };
        this.redrawSale();
    },

    clearCustomer() {
        this.selectedCustomer = null;
        this.redrawSale();
    },

    // The whole page drawn again with the keyboard handling installed anew.
    redrawSale() {
        this.renderContent();
        this.setupKeyboardShortcuts();
    },
});

Object.assign(SalesPage.actions, {
    qtyUp: (page, element) => page.updateQty(Number(element.dataset.index), 1),
    qtyDown: (page, element) => page.updateQty(Number(element.dataset.index), -1),
    removeLine: (page, element) => page.removeFromCart(Number(element.dataset.index)),
    presetDiscount: (page, element) => {
        clearTimeout(page.discountTimer);
        page.discountTimer = undefined;
        page.discountInput.value = element.dataset.value;
        page.updateDiscount(element.dataset.value);
    },
    toggleTax: (page, element) => {
        page.taxApplied = element.checked ? null : false;
        page.updateCartTotals();
    },
    payment: (page, element) => page.setPaymentMethod(element.dataset.value),
    selectCustomer: (page, element) => page.selectCustomer(element.dataset.value),
    clearCustomer: (page) => page.clearCustomer(),
});
