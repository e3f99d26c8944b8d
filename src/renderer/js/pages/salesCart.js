// The point-of-sale cart: its lines and their quantity buttons, the order discount with its cap,
// the per-sale tax switch, the totals box and the payment methods. Every change redraws what it
// touches and saves the sale in progress.
// Defines: SalesCart (the page's cart part, page.cart) and its page actions;
//          SALES_DISCOUNT_TYPING_MS, SALES_PAYMENT_METHODS.
// Uses:    the page's sale, figures, money, settings, taxList, creditEnabled, line products
//          (remember) and elements; its drafts (saveCart); SalesPricing (salesPricing.js), Calculations, t, Utils, Toast.

'use strict';

// A typed discount is applied once the typing pauses, so the keys of a barcode scan that lands
// in the field never touch the sale (the scan is taken back out of the field at its Enter).
const SALES_DISCOUNT_TYPING_MS = 300;

const SALES_PAYMENT_METHODS = [['cash', '💵', 'sales.cash'], ['online', '📱', 'sales.online'], ['credit', '📝', 'sales.credit']];

class SalesCart {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        qtyUp: (page, element) => page.cart.updateQty(Number(element.dataset.index), 1),
        qtyDown: (page, element) => page.cart.updateQty(Number(element.dataset.index), -1),
        removeLine: (page, element) => page.cart.removeFromCart(Number(element.dataset.index)),
        presetDiscount: (page, element) => {
            clearTimeout(page.cart.discountTimer);
            page.cart.discountTimer = undefined;
            page.discountInput.value = element.dataset.value;
            page.cart.updateDiscount(element.dataset.value);
        },
        toggleTax: (page, element) => {
            page.sale.taxApplied = element.checked ? null : false;
            page.cart.updateCartTotals();
        },
        payment: (page, element) => page.cart.setPaymentMethod(element.dataset.value),
    };

    constructor(page) {
        this.page = page;
        // A typed discount waiting for the typing to pause.
        this.discountTimer = undefined;
        // The lines and the markup of the last drawing of the cart, and its element.
        this.linesDrawn = null;
    }

    getMaxOrderDiscount() {
        const { subtotal, cost } = this.page.figures();
        return SalesPricing.maxOrderDiscount(subtotal, cost);
    }

    // A new cart line of a catalogue item at its selling price; the page keeps the item's row for
    // the checks of the sale.
    lineFromItem(item, qty) {
        this.page.lineProducts.remember(item);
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
    }

    findLine(itemId) {
        return this.page.sale.cart.find((line) => !line.isQRItem && Number(line.id) === Number(itemId));
    }

    // Lines, discount bound, buttons and totals; then the sale is saved.
    updateCart() {
        const sale = this.page.sale;
        const field = this.page.discountInput;
        if (sale.cart.length > 0) {
            const cap = this.getMaxOrderDiscount();
            if (cap < 100 && sale.discountPercent > cap) sale.discountPercent = cap;
            field.max = String(cap);
        } else {
            field.max = '100';
        }
        if (Number(field.value) !== sale.discountPercent) field.value = String(sale.discountPercent);
        this.renderCartLines();
        const empty = sale.cart.length === 0;
        for (const id of ['holdBtn', 'clearBtn', 'completeBtn']) this.page.container.querySelector('#' + id).disabled = empty;
        this.updateCartTotals();
    }

    // The cart lines drawn again where they changed: a line whose markup is the same keeps its
    // element, so a change in a long cart redraws one line, not hundreds. Only a line added since
    // the last drawing slides in; the first drawing of the page (a restored sale) slides nothing
    // in. this.linesDrawn: the lines and the markup of the last drawing, and its element.
    renderCartLines() {
        const before = this.linesDrawn;
        const markup = this.page.sale.cart.map((line, index) => this.cartLineMarkup(line, index));
        this.linesDrawn = { element: this.page.cartElement, lines: new Set(this.page.sale.cart), markup };
        if (this.page.sale.cart.length === 0) {
            this.page.cartElement.innerHTML = '<div class="cart-empty"><div class="cart-empty-icon">🛒</div>' +
                `<div class="cart-empty-title">${Utils.escapeHtml(t('sales.cartEmpty'))}</div>` +
                `<div class="cart-empty-hint">${Utils.escapeHtml(t('sales.clickItemsToAdd'))}</div></div>`;
            return;
        }
        const rows = this.page.cartElement.children;
        if (!before || before.element !== this.page.cartElement || before.markup.length === 0) {
            this.page.cartElement.innerHTML = markup.join('');
        } else {
            markup.forEach((text, index) => {
                if (index >= before.markup.length) {
                    this.page.cartElement.insertAdjacentHTML('beforeend', text);
                } else if (text !== before.markup[index]) {
                    rows[index].insertAdjacentHTML('afterend', text);
                    rows[index].remove();
                }
            });
            while (rows.length > markup.length) rows[rows.length - 1].remove();
        }
        if (!before) return;
        this.page.sale.cart.forEach((line, index) => {
            if (!before.lines.has(line)) rows[index].classList.add('cart-item--entering');
        });
    }

    cartLineMarkup(line, index) {
        const esc = Utils.escapeHtml;
        const discount = Number(line.itemDiscount) || 0;
        const badges = (line.isQRItem ? '<span class="qr-item-badge">QR</span>' : '') +
            (line.customPrice && !line.isQRItem ? `<span class="custom-price-badge">${esc(t('sales.customBadge'))}</span>` : '') +
            (discount > 0 ? `<span class="discount-badge">-${esc(discount)}%</span>` : '');
        const discountText = discount > 0
            ? ` (-${esc(this.page.money(Calculations.calculateDiscountAmount(line.price * line.qty, discount)))})` : '';
        const qty = esc(Utils.formatNumber(line.qty));
        return `<div class="cart-item" data-line="${index}">
                <div class="cart-item-info">
                    <div class="cart-item-name"><span class="item-name-text" title="${esc(line.name)}">${esc(line.name)}</span>${badges}</div>
                    <div class="cart-item-price"><span class="editable-price" data-sales-action="editLine" data-index="${index}">${esc(this.page.money(line.price))}</span> × ${qty}${discountText}</div>
                </div>
                <div class="cart-item-qty">
                    <button type="button" data-sales-action="qtyDown" data-index="${index}">−</button>
                    <span>${qty}</span>
                    <button type="button" data-sales-action="qtyUp" data-index="${index}">+</button>
                </div>
                <div class="cart-item-total">${esc(this.page.money(SalesPricing.lineTotal(line)))}</div>
                <button type="button" class="cart-item-remove" data-sales-action="removeLine" data-index="${index}" title="${esc(t('sales.remove'))}">✕</button>
            </div>`;
    }

    // The tax row and the totals box; then the sale is saved.
    updateCartTotals() {
        const esc = Utils.escapeHtml;
        const figures = this.page.figures();
        const taxRow = this.page.container.querySelector('#taxRow');
        if (SalesPricing.taxesOffered(this.page.settings(), this.page.taxList())) {
            const active = SalesPricing.taxActive(this.page.settings(), this.page.taxList(), this.page.sale.taxApplied);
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
        let markup = line('', t('sales.subtotalLabel'), this.page.money(figures.subtotal));
        if (figures.discountPercent > 0) {
            markup += line('cart-totals-discount', t('sales.discountLabel', { percent: figures.discountPercent }), '-' + this.page.money(figures.discountAmount));
        }
        for (const tax of figures.taxes) markup += line('cart-totals-tax', `${tax.name} (${tax.rate}%):`, '+' + this.page.money(tax.amount));
        markup += `<div class="cart-totals-line cart-totals-grand"><span>${esc(t('sales.totalLabel'))}</span><span class="cart-total-amount amount">${esc(this.page.money(figures.total))}</span></div>`;
        this.page.container.querySelector('#cartTotals').innerHTML = markup;
        this.page.drafts.saveCart();
    }

    updateQty(index, direction) {
        const line = this.page.sale.cart[index];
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
    }

    removeFromCart(index) {
        if (!this.page.sale.cart[index]) return;
        this.page.sale.cart.splice(index, 1);
        this.updateCart();
    }

    applyDiscountSoon() {
        clearTimeout(this.discountTimer);
        this.discountTimer = setTimeout(() => this.flushDiscount(), SALES_DISCOUNT_TYPING_MS);
    }

    // Applies a typed discount still waiting for the pause, before anything reads the sale.
    flushDiscount() {
        if (this.discountTimer === undefined) return;
        clearTimeout(this.discountTimer);
        this.discountTimer = undefined;
        if (this.page.discountInput && this.page.discountInput.isConnected) this.updateDiscount(this.page.discountInput.value);
    }

    // A typed or chosen order discount. One outside 0 to 100 %, or over the cap that keeps the
    // sale above its cost, is refused with its message and the field shows the discount it had.
    // An accepted one is never written back into the field, which would drop a typed "12." there.
    updateDiscount(text) {
        const field = this.page.discountInput;
        if (field.validity.badInput) return;
        const value = String(text).trim() === '' ? 0 : Number(text);
        const cap = this.getMaxOrderDiscount();
        let refusal = null;
        if (!Number.isFinite(value) || value < 0 || value > 100) refusal = t('sales.enterValidDiscount');
        else if (value > cap) refusal = t('sales.maxDiscountCapped', { percent: cap });
        if (refusal) {
            field.value = String(this.page.sale.discountPercent);
            Toast.warning(refusal);
            return;
        }
        if (value === this.page.sale.discountPercent) return;
        this.page.sale.discountPercent = value;
        this.updateCartTotals();
    }

    setPaymentMethod(method) {
        if (!SALES_PAYMENT_METHODS.some(([name]) => name === method)) return;
        if (method === 'credit' && !this.page.creditEnabled()) return;
        this.page.sale.paymentMethod = method;
        if (method === 'credit' && !this.page.sale.selectedCustomer) Toast.warning('💡 ' + t('sales.selectCustomerForCreditSales'));
        this.renderPaymentMethods();
        this.page.drafts.saveCart();
    }

    ensurePaymentMethodValid() {
        if (this.page.sale.paymentMethod === 'credit' && !this.page.creditEnabled()) this.page.sale.paymentMethod = 'cash';
    }

    renderPaymentMethods() {
        const esc = Utils.escapeHtml;
        this.page.container.querySelector('#paymentMethods').innerHTML = SALES_PAYMENT_METHODS
            .filter(([name]) => name !== 'credit' || this.page.creditEnabled())
            .map(([name, icon, key]) => {
                const needsCustomer = name === 'credit' && !this.page.sale.selectedCustomer;
                const classes = ['payment-method', this.page.sale.paymentMethod === name ? 'selected' : '', needsCustomer ? 'needs-customer' : '']
                    .filter(Boolean).join(' ');
                const title = needsCustomer ? t('sales.selectCustomerForCredit') : t(key);
                return `<button type="button" class="${classes}" data-sales-action="payment" data-value="${name}" title="${esc(title)}" aria-label="${esc(t(key))}">` +
                    `<span class="payment-method-icon">${icon}</span></button>`;
            }).join('');
    }

    // The search field tells assistive technology whether its list is open and which option
    // is highlighted; a list drawn anew or closed has none.
    // The customer search's keys: the arrows move the highlight through the list (opening it),
    // Enter takes the highlighted option, Escape closes the list. Answers whether the key was
    // the list's.
    // The customer search with its list open, where a credit sale without a customer sends the
    // cashier.
    // The whole page drawn again with the keyboard handling installed anew.
}
