// The point-of-sale checkout: the checks before a sale may be sent, the confirmation dialog, the
// order, the success overlay, the receipt and the fresh till afterwards. The sale is taken as a
// snapshot when the order is built, and the receipt and the overlay show the figures of the
// stored order, which the customer's paper must share with the books.
// Defines: SalesCheckout (the page's checkout part, page.checkout; the till's one running
//          checkout in SalesCheckout.running) and its page actions; SALES_SUCCESS_OVERLAY_MS,
//          SALES_PROCESSING_KEY, salesStoredFigures, salesStoredOrderOf.
// Uses:    the page's sale, line products (has, forget), figures and drawing; its products
//          (readListing), cart (flushDiscount), customer chooser (focusSearch), drafts (saveCart,
//          serializeActiveSale, clearCartStorage, resetActiveSale), lost answer (sendOrder),
//          stored sale (showStoredSaleChoice), scanner and focus; salesErrorText and salesCashierErrorText (salesLostAnswer.js), SalesPricing
//          (salesPricing.js), ReceiptData (receiptData.js); window.api, crypto, t, Utils, Toast,
//          Modal.

'use strict';

const SALES_SUCCESS_OVERLAY_MS = 1500;

// The stored order's figures, each taken from the answer of the order command when it carries
// it (a LAN server's answer may not) and otherwise from the page's own.
function salesStoredFigures(created, figures) {
    const answer = created && typeof created === 'object' ? created : {};
    const number = (key, fallback) => (Number.isFinite(answer[key]) ? answer[key] : fallback);
    return {
        subtotal: number('subtotal', figures.subtotal),
        discountPercent: number('discount_percent', figures.discountPercent),
        discountAmount: number('discount_amount', figures.discountAmount),
        taxes: Array.isArray(answer.taxes)
            ? answer.taxes.map((tax) => ({ name: tax.name, rate: tax.rate, amount: tax.amount })) : figures.taxes,
        taxAmount: number('tax_amount', figures.taxAmount),
        total: number('total_amount', figures.total),
    };
}

// The backend's refusal of a checkout key already filed with another cart: the order stored the
// first time, whose number the text names, or null for any other failure.
function salesStoredOrderOf(message) {
    const match = /^This sale was already stored as order #(\d+); its cart has changed since$/.exec(message);
    return match ? Number(match[1]) : null;
}

class SalesCheckout {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        complete: (page) => page.checkout.completeSale(),
        confirmPrint: (page) => page.checkout.processSale(true),
        confirmNoPrint: (page) => page.checkout.processSale(false),
    };

    // The checkout that is running, if any, also after its page was left.
    static running = null;

    // The success overlay's timer, shared by every page object.
    static successTimer = null;

    constructor(page) {
        this.page = page;
        // Whether this page's checkout runs.
        this.isProcessing = false;
    }

    // The refusals that come before anything is sent; answers whether the sale may go on.
    checkSaleCanComplete() {
        this.page.cart.flushDiscount();
        if (this.page.sale.cart.length === 0) {
            Toast.warning(t('sales.cartEmpty'));
            return false;
        }
        if (this.page.sale.paymentMethod === 'credit' && !this.page.sale.selectedCustomer) {
            Toast.error('⚠️ ' + t('sales.selectCustomerForCreditSales'));
            this.page.customerChooser.focusSearch();
            return false;
        }
        const unlisted = this.page.sale.cart.find((line) => !Number.isInteger(line.id) || !this.page.lineProducts.has(line.id));
        if (unlisted) {
            Toast.error(t('sales.notInCatalogue', { name: unlisted.name }));
            return false;
        }
        return true;
    }

    completeSale() {
        if (this.isProcessing || !this.checkSaleCanComplete()) return;
        const esc = Utils.escapeHtml;
        const figures = this.page.figures();
        let breakdown = '';
        if (figures.discountPercent > 0 || figures.taxes.length > 0) {
            const row = (text) => `<div>${esc(text)}</div>`;
            breakdown = row(`${t('sales.subtotalLabel')} ${this.page.money(figures.subtotal)}`);
            if (figures.discountPercent > 0) breakdown += row(`${t('sales.discountLabel', { percent: figures.discountPercent })} -${this.page.money(figures.discountAmount)}`);
            for (const tax of figures.taxes) breakdown += row(`${tax.name} (${tax.rate}%): +${this.page.money(tax.amount)}`);
            breakdown = `<div class="checkout-breakdown">${breakdown}</div>`;
        }
        const customer = this.page.sale.selectedCustomer ? this.page.sale.selectedCustomer.name : t('sales.walkInCustomer');
        Modal.open(t('sales.completeSale'), `
            <div class="checkout-confirm">
                <div class="checkout-confirm-icon">🧾</div>
                <h3>${esc(t('sales.completeSaleQuestion'))}</h3>
                <div class="text-muted">${esc(t('common.itemCount', { count: this.page.sale.cart.length }))}</div>
                ${breakdown}
                <div class="checkout-confirm-total">${esc(this.page.money(figures.total))}</div>
                <div>${esc(t('sales.customerLabel'))} <strong>${esc(customer)}</strong></div>
                <div>${esc(`${t('sales.paymentLabel')} ${t('sales.' + this.page.sale.paymentMethod)}`)}</div>
                <div class="modal-footer">
                    <button type="button" class="btn btn-secondary" data-sales-action="closeDialog">${esc(t('common.cancel'))}</button>
                    <button type="button" class="btn btn-success" data-sales-action="confirmPrint">✅ ${esc(t('sales.confirmAndPrint'))}</button>
                    <button type="button" class="btn btn-primary" data-sales-action="confirmNoPrint">✅ ${esc(t('sales.confirmNoPrint'))}</button>
                </div>
            </div>`);
        // The first confirm takes the focus, so that Enter completes the sale as F2 began it.
        document.querySelector('.checkout-confirm [data-sales-action="confirmPrint"]').focus();
    }

    // Ctrl+Enter: the checkout without the dialog and without a receipt.
    quickConfirm() {
        if (this.isProcessing || SalesCheckout.running) return;
        this.processSale(false);
    }

    async processSale(printReceipt = true) {
        if (this.isProcessing || SalesCheckout.running || !this.checkSaleCanComplete()) return;
        // A second Enter on the focused confirm, while the dialog fades out, presses nothing.
        document.querySelectorAll('.checkout-confirm [data-sales-action^="confirm"]').forEach((button) => { button.disabled = true; });
        // One key per checkout, kept with the sale (and stored with it) until the order is
        // answered: a checkout pressed again after a lost answer names the order already stored.
        if (!this.page.sale.orderKey) {
            this.page.sale.orderKey = crypto.randomUUID();
            this.page.drafts.saveCart();
        }
        await this.runSale(this.page.drafts.serializeActiveSale(), printReceipt);
    }

    // SALE checked out as the till's one running checkout: the cart is held until it ends.
    async runSale(sale, printReceipt) {
        this.isProcessing = true;
        Modal.close();
        Toast.info(t(SALES_PROCESSING_KEY));
        const run = this.runCheckout(sale, printReceipt);
        SalesCheckout.running = run;
        try {
            await run;
        } finally {
            if (SalesCheckout.running === run) SalesCheckout.running = null;
            this.isProcessing = false;
        }
    }

    // Never rejects: every failure ends in its toast or dialog.
    async runCheckout(sale, printReceipt) {
        const orderData = this.buildOrderData(sale);
        let created;
        try {
            created = await this.page.lostAnswer.sendOrder(orderData);
        } catch (error) {
            const message = salesCashierErrorText(error);
            const storedOrder = salesStoredOrderOf(message);
            if (storedOrder === null) Toast.error(t('common.errorMessage', { message }), 5000);
            else await this.page.storedSale.showStoredSaleChoice(message, storedOrder, printReceipt);
            return;
        } finally {
            Toast.dismissMessage(t(SALES_PROCESSING_KEY));
        }
        // Not stored, as the check after a lost answer found: the cart stays for another try.
        if (created === null) return;
        // Stored: from here on the sale leaves the till whatever else fails.
        this.page.drafts.clearCartStorage();
        const stored = salesStoredFigures(created, this.page.figures(sale));
        this.showSuccessAnimation(stored.total);
        Toast.success(t('sales.saleCompleted'));
        if (printReceipt) {
            try {
                await this.printReceipt(sale, stored, created.id, orderData.date);
            } catch (error) {
                Toast.error(t('common.errorMessage', { message: salesCashierErrorText(error) }), 5000);
            }
        }
        await this.startNextSale();
    }

    buildOrderData(sale) {
        const figures = this.page.figures(sale);
        return {
            date: Utils.getToday(),
            customer_id: sale.selectedCustomer ? Number(sale.selectedCustomer.id) : null,
            payment_method: sale.paymentMethod,
            discount_percent: Number(sale.discountPercent) || 0,
            taxes: figures.taxes.map((tax) => ({ name: tax.name, rate: tax.rate })),
            items: sale.cart.map((line) => ({
                item_id: line.id,
                quantity: line.qty,
                selling_price: line.price,
                customPrice: line.customPrice,
                originalPrice: line.originalPrice,
                itemDiscount: Number(line.itemDiscount) || 0,
            })),
            notes: null,
            order_key: sale.orderKey,
        };
    }

    async printReceipt(sale, stored, orderId, date) {
        const customer = sale.selectedCustomer;
        let creditBalance = 0;
        if (customer) {
            const balance = await window.api.credit.getCustomerBalance(Number(customer.id));
            creditBalance = Number(balance && balance.total_credit) || 0;
        }
        const result = await window.api.print.receipt(ReceiptData.build({
            lines: sale.cart.map((line) => ({
                name: line.name,
                qty: line.qty,
                price: line.price,
                itemDiscount: line.itemDiscount,
                total: SalesPricing.lineTotal(line),
            })),
            totals: stored,
            paymentMethod: sale.paymentMethod,
            date,
            orderId,
            customer,
            creditBalance,
        }));
        if (!result || result.success !== true) throw new Error(t('sales.receiptNotPrinted'));
    }

    // The till after a stored sale: an empty sale with the same payment method and the grid's
    // first window read again, the focus back in the field the cashier was selling from. A page
    // that was left meanwhile is not drawn.
    async startNextSale() {
        const method = this.page.sale.paymentMethod;
        this.page.drafts.resetActiveSale();
        this.page.sale.paymentMethod = method;
        this.page.drafts.clearCartStorage();
        this.page.lineProducts.forget();
        try {
            await this.page.products.readListing();
        } catch (error) {
            Toast.error(t('common.errorLoadingData', { message: salesErrorText(error) }));
        }
        if (!this.page.isShown() || !this.page.container || !this.page.container.isConnected) return;
        this.page.renderContent();
        this.page.scanner.setupKeyboardShortcuts();
        if (!Modal.isOpen()) this.page.focus.focusEntryField();
    }

    showSuccessAnimation(total) {
        const overlay = document.getElementById('saleSuccessOverlay');
        const amount = document.getElementById('saleSuccessAmount');
        if (!overlay) return;
        if (amount) amount.textContent = this.page.money(total);
        overlay.classList.add('active');
        clearTimeout(SalesCheckout.successTimer);
        SalesCheckout.successTimer = setTimeout(() => overlay.classList.remove('active'), SALES_SUCCESS_OVERLAY_MS);
    }
}
