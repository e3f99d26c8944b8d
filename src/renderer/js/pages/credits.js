// The credits page: what customers still owe on credit sales, ranked by balance, with a dialog per
// customer that pays one order in full or in part, or all of the customer's orders, and a
// printable credit report.
// Defines: CreditsPage (its page object in CreditsPage.current), window.CreditsPage.
// Uses:    window.api, t, Utils, Toast, Modal, Calculations, PageActions
//          (toolkit scripts), LedgerPages
//          (ledgerPages.js).

'use strict';

class CreditsPage {
    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.customersWithCredit = [];
        this.creditSummary = null;
        this.loads = 0;
        CreditsPage.current = this;
    }

    async render() {
        const container = document.getElementById('pageContent');
        const load = ++this.loads;
        container.innerHTML = '<div class="loading"><div class="spinner"></div></div>';
        let customers;
        let summary;
        try {
            [customers, summary] = await Promise.all([
                window.api.credit.getAllCustomersWithCredit(), window.api.credit.getSummary(),
            ]);
        } catch (error) {
            console.error('Error loading credits:', error);
            Toast.error(t('credits.errorLoadingCredits', { message: LedgerPages.errorText(error) }));
            return;
        }
        if (load !== this.loads || !LedgerPages.isShown(this)) return;
        this.customersWithCredit = Array.isArray(customers) ? customers : [];
        this.creditSummary = summary || null;
        this.drawPage(container);
    }

    summaryValue(key) {
        return Utils.toFiniteNumber(this.creditSummary && this.creditSummary[key]);
    }

    drawPage(container) {
        const esc = Utils.escapeHtml;
        const count = this.customersWithCredit.length;
        const total = this.summaryValue('total_credit');
        const average = Calculations.calculateAverageCredit(total, count);
        const stat = (kind, icon, labelKey, value, second) => LedgerPages.statCard(kind, icon, t(labelKey), value, second);
        const pending = `${this.summaryValue('total_credit_orders')} ${t('credits.pendingOrders')}`;
        container.innerHTML = `<div class="credits-page">
            <div class="stats-grid">
                ${stat('danger', '💰', 'credits.totalOutstanding', LedgerPages.money(total), pending)}
                ${stat('warning', '👥', 'credits.customersWithCredit', Utils.formatNumber(count))}
                ${stat('primary', '📊', 'credits.avgCreditPerCustomer', LedgerPages.money(average))}
            </div>
            <div class="toolbar">
                <div class="toolbar-left"><span class="text-muted">💡 ${esc(t('credits.clickToManage'))}</span></div>
                <div class="toolbar-right">
                    <button class="btn btn-secondary" data-credits-action="print-report">🖨️ ${esc(t('credits.printCreditReport'))}</button>
                </div>
            </div>
            <div class="card credits-card">
                <div class="card-header">
                    <h3 class="card-title">💳 ${esc(t('credits.outstandingCredits'))}</h3>
                    <span class="badge badge-danger">${esc(`${count} ${t('customers.customers')}`)}</span>
                </div>
                <div class="card-body credits-list">${count === 0 ? this.emptyMarkup() : this.listMarkup(total)}</div>
            </div>
        </div>`;
        container.querySelector('.credits-list').addEventListener('click', (event) => {
            const row = event.target.closest('[data-customer-id]');
            if (row) CreditsPage.showCustomerCredits(Number.parseInt(row.dataset.customerId, 10));
        });
        PageActions.bind(container.querySelector('.credits-page'), 'data-credits-action', {
            'print-report': () => CreditsPage.printCreditReport(),
        });
    }

    emptyMarkup() {
        const esc = Utils.escapeHtml;
        return '<div class="empty-state"><div class="empty-state-icon">✅</div>' +
            `<div class="empty-state-text">${esc(t('credits.noOutstandingCredits'))}</div>` +
            `<p class="text-muted">${esc(t('credits.allPaymentsUpToDate'))}</p></div>`;
    }

    listMarkup(total) {
        const esc = Utils.escapeHtml;
        const rows = this.customersWithCredit.map((customer, index) => {
            const orders = Utils.toFiniteNumber(customer.credit_orders_count);
            return `<div class="credit-customer-card" data-customer-id="${esc(customer.id)}">
                <span class="credit-customer-rank">#${index + 1}</span>
                <div class="credit-customer-info">
                    <div class="credit-customer-name">${esc(customer.name)}</div>
                    <div class="text-muted">📱 ${esc(customer.phone)}</div>
                    <div class="credit-customer-meta">${esc(t('credits.creditOrdersMeta', {
                        orders: t(orders === 1 ? 'customers.orderCountOne' : 'customers.orderCountMany', { count: orders }),
                        date: Utils.formatDate(customer.last_credit_date),
                    }))}</div>
                </div>
                <div class="credit-amount-value">${esc(LedgerPages.money(customer.credit_balance))}</div>
                <button class="btn btn-sm btn-primary">💳 ${esc(t('credits.manage'))}</button>
            </div>`;
        }).join('');
        return `${rows}<div class="credit-total-footer"><span>${esc(t('credits.totalOutstandingCreditLabel'))}</span>` +
            `<strong>${esc(LedgerPages.money(total))}</strong></div>`;
    }

    // Draws the page afresh on the object the shell shows, after a payment.
    static reload() {
        const page = CreditsPage.current;
        return page && LedgerPages.isShown(page) ? page.render() : Promise.resolve();
    }

    // -----------------------------------------------------------------------------------------
    // A customer's credit dialog

    static async showCustomerCredits(customerId) {
        let customer;
        let orders;
        let balance;
        let items;
        try {
            [customer, orders, balance] = await Promise.all([
                window.api.customers.getById(customerId),
                window.api.credit.getCustomerOrders(customerId),
                window.api.credit.getCustomerBalance(customerId),
            ]);
            orders = Array.isArray(orders) ? orders : [];
            items = await Promise.all(orders.map((order) => window.api.orders.getItems(order.id)));
        } catch (error) {
            Toast.error(t('credits.errorLoadingCredits', { message: LedgerPages.errorText(error) }));
            return;
        }
        if (!customer) {
            Toast.error(t('customers.customerNotFound'));
            await CreditsPage.reload();
            return;
        }
        const esc = Utils.escapeHtml;
        const due = LedgerPages.money(balance && balance.total_credit);
        const cards = orders.map((order, index) => CreditsPage.orderCardMarkup(order, items[index])).join('');
        const list = orders.length > 0 ? cards
            : `<div class="empty-state"><div class="empty-state-icon">✅</div><div class="empty-state-text">${esc(t('credits.noOutstandingCreditExclaimed'))}</div></div>`;
        const payAll = orders.length > 0
            ? `<button class="btn btn-success" id="payAllCreditsBtn" data-credits-action="pay-all">` +
                `💳 ${esc(t('credits.payAllCredits'))} (${esc(due)})</button>` : '';
        Modal.open(`💳 ${t('credits.creditDetails')} - ${customer.name}`, `<div class="credit-dialog">
            <div class="credit-dialog-header">
                <div>
                    <div class="credit-customer-name">👤 ${esc(customer.name)}</div>
                    <div class="text-muted">📱 ${esc(customer.phone)}</div>
                </div>
                <div class="credit-dialog-due">
                    <div class="text-muted">${esc(t('credits.totalCreditDue'))}</div>
                    <div class="credit-amount-value">${esc(due)}</div>
                </div>
            </div>
            <div class="credit-orders-list">${list}</div>
            <div class="modal-footer">
                <button class="btn btn-secondary" data-modal-action="close">${esc(t('common.close'))}</button>${payAll}
            </div>
        </div>`, { large: true });
        PageActions.bind(Modal.bodyEl, 'data-credits-action', {
            'pay-all': () => CreditsPage.payAllCredits(Number(customerId)),
            'pay-partial': (control) => CreditsPage.payPartialCredit(Number(control.dataset.id), Number(control.dataset.owed)),
            'pay-full': (control) => CreditsPage.payFullCredit(Number(control.dataset.id)),
        });
    }

    static orderCardMarkup(order, lines) {
        const esc = Utils.escapeHtml;
        const id = Number(order.id);
        const owed = Utils.amountOwed(order);
        const itemText = (Array.isArray(lines) ? lines : [])
            .map((line) => `${line.item_name} x${line.quantity}`).join(', ');
        return `<div class="credit-order-card" data-order-id="${id}">
            <div class="credit-order-header">
                <strong>${esc(t('credits.orderNumber', { id }))}</strong>
                <span class="text-muted">${esc(Utils.formatDate(order.date))}</span>
            </div>
            <div class="credit-order-body">
                <div class="credit-order-items">${esc(itemText)}</div>
                <div class="credit-order-amount">${esc(LedgerPages.money(owed))}</div>
            </div>
            <div class="credit-order-actions">
                <button class="btn btn-sm btn-warning" data-credits-action="pay-partial" data-id="${id}" data-owed="${owed}">💵 ${esc(t('credits.partial'))}</button>
                <button class="btn btn-sm btn-success" data-credits-action="pay-full" data-id="${id}">✅ ${esc(t('credits.payFull'))}</button>
            </div>
        </div>`;
    }

    // -----------------------------------------------------------------------------------------
    // Payments

    static payFullCredit(orderId) {
        Modal.confirm(t('credits.payFullCredit'), t('credits.confirmPayFull'), LedgerPages.once(async () => {
            const paid = await LedgerPages.attempt(() => LedgerPages.keyedPayment(`full:${orderId}`,
                (key) => window.api.credit.payFull(orderId, key)));
            if (!paid.ok) return;
            Toast.success(t('credits.creditPaidSuccessfully'));
            Modal.close();
            await CreditsPage.reload();
        }));
    }

    static payPartialCredit(orderId, totalAmount) {
        const esc = Utils.escapeHtml;
        const owed = Utils.toFiniteNumber(totalAmount);
        // The greatest amount is what is owed at the cent, so the amount the page shows can be
        // typed in and paid.
        Modal.open(t('credits.partialCreditPayment'), `<form id="partialPaymentForm" class="partial-payment-form">
            <div class="credits-outstanding"><span>${esc(t('credits.outstandingAmount'))}</span><strong>${esc(LedgerPages.money(owed))}</strong></div>
            <div class="form-group">
                <label class="form-label required" for="partialAmountInput">${esc(t('credits.paymentAmount'))} (${esc(LedgerPages.currency())})</label>
                <input type="number" class="form-input" name="amount" id="partialAmountInput" required
                    min="1" max="${LedgerPages.atCent(owed)}" step="0.01" placeholder="${esc(t('credits.enterAmountToPay'))}">
            </div>
            <div class="credits-remaining" id="remainingDisplay">
                <span>${esc(t('credits.remainingAfterPayment'))}</span><strong id="remainingAmount"></strong>
            </div>
            <div class="modal-footer">
                <button type="button" class="btn btn-secondary" data-modal-action="close">${esc(t('common.cancel'))}</button>
                <button type="submit" class="btn btn-primary" id="processPaymentBtn">💵 ${esc(t('credits.processPayment'))}</button>
            </div>
        </form>`);
        const form = document.getElementById('partialPaymentForm');
        const input = form.querySelector('#partialAmountInput');
        input.addEventListener('input', () => CreditsPage.showRemaining(form, owed));
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            CreditsPage.submitPartialPayment(form, orderId, owed);
        });
    }

    static showRemaining(form, owed) {
        const typed = Number.parseFloat(form.querySelector('#partialAmountInput').value);
        const left = LedgerPages.cents(owed) - LedgerPages.cents(Number.isNaN(typed) ? 0 : typed);
        const display = form.querySelector('#remainingDisplay');
        display.classList.add('show');
        display.classList.toggle('text-success', left <= 0);
        display.classList.toggle('text-warning', left > 0);
        form.querySelector('#remainingAmount').textContent = LedgerPages.money(left / 100);
    }

    static async submitPartialPayment(form, orderId, owed) {
        const amount = Number.parseFloat(form.querySelector('#partialAmountInput').value);
        if (!Number.isFinite(amount) || amount <= 0) {
            Toast.warning(t('credits.enterValidPaymentAmount'));
            return;
        }
        if (LedgerPages.cents(amount) > LedgerPages.cents(owed)) {
            Toast.warning(t('credits.paymentExceedsOutstanding'));
            return;
        }
        // What is owed, paid at the cent, is paid exactly, so the backend settles the order in
        // full rather than refusing an amount a hair above the stored total.
        const paid = LedgerPages.cents(amount) === LedgerPages.cents(owed) ? owed : amount;
        try {
            const held = await LedgerPages.whileHeld(form.querySelector('#processPaymentBtn'),
                () => LedgerPages.keyedPayment(`part:${orderId}:${LedgerPages.cents(paid)}`,
                    (key) => window.api.credit.payPartial(orderId, paid, key)));
            if (!held) return;
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: LedgerPages.errorText(error) }));
            return;
        }
        Toast.success(t('credits.paymentProcessed'));
        Modal.close();
        await CreditsPage.reload();
    }

    static async payAllCredits(customerId) {
        const balance = await LedgerPages.attempt(() => window.api.credit.getCustomerBalance(customerId));
        if (!balance.ok) return;
        const due = LedgerPages.money(balance.value && balance.value.total_credit);
        Modal.confirm(t('credits.payAllCredits'), t('credits.confirmPayAllAmount', { amount: due }),
            LedgerPages.once(() => CreditsPage.payEveryOrder(customerId)));
    }

    // Pays the customer's orders one after another and stops at the first failure; the page is
    // drawn again either way, so an order paid before the failure never shows as owed.
    static async payEveryOrder(customerId) {
        try {
            const orders = await window.api.credit.getCustomerOrders(customerId);
            for (const order of Array.isArray(orders) ? orders : []) await window.api.credit.payFull(order.id);
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: LedgerPages.errorText(error) }));
            await CreditsPage.reload();
            return;
        }
        Toast.success(t('credits.allCreditsPaid'));
        Modal.close();
        await CreditsPage.reload();
    }

    // -----------------------------------------------------------------------------------------
    // Printed report

    static printCreditReport() {
        const page = CreditsPage.current;
        if (!page) return;
        LedgerPages.printDocument(page.reportDocument());
    }

    // Counts, money and the time are written in the web view's own default format.
    reportDocument() {
        const esc = Utils.escapeHtml;
        const name = esc(LedgerPages.businessName());
        const number = (value) => esc(Utils.formatNumber(value, Utils.WEB_VIEW_LOCALE));
        const money = (value) => esc(LedgerPages.printedMoney(value));
        const total = this.summaryValue('total_credit');
        const rows = this.customersWithCredit.map((customer, index) => `<tr>
            <td>${index + 1}</td><td><strong>${esc(customer.name)}</strong></td><td>${esc(customer.phone)}</td>
            <td>${number(customer.credit_orders_count)}</td>
            <td class="right red"><strong>${money(customer.credit_balance)}</strong></td></tr>`).join('');
        return `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>Credit Report - ${name}</title><style>
            body { font-family: Arial, sans-serif; padding: 20px; max-width: 800px; margin: 0 auto; }
            h1, h2 { text-align: center; }
            .generated { text-align: center; color: #666; }
            .summary { background: #f5f5f5; padding: 15px; border-radius: 8px; margin: 20px 0; }
            .summary-row { display: flex; justify-content: space-between; padding: 5px 0; }
            .summary-row:last-child { font-weight: bold; }
            .red { color: #dc2626; }
            table { width: 100%; border-collapse: collapse; margin-top: 20px; }
            th, td { border: 1px solid #ddd; padding: 10px; text-align: left; }
            th { background: #f5f5f5; }
            .right { text-align: right; }
            .total-row { background: #f5f5f5; font-weight: bold; }
            @media print { body { padding: 0; } }
        </style></head><body>
            <h1>${name}</h1>
            <h2>💳 Outstanding Credit Report</h2>
            <p class="generated">Generated on ${esc(Utils.formatMoment(new Date(), 'numericDateTime', Utils.WEB_VIEW_LOCALE))}</p>
            <div class="summary">
                <div class="summary-row"><span>Total Outstanding Credit:</span><span class="red">${money(total)}</span></div>
                <div class="summary-row"><span>Customers with Credit:</span><span>${this.customersWithCredit.length}</span></div>
                <div class="summary-row"><span>Total Credit Orders:</span><span>${number(this.summaryValue('total_credit_orders'))}</span></div>
            </div>
            <table><thead><tr><th>#</th><th>Customer Name</th><th>Phone</th><th>Orders</th><th class="right">Credit Balance</th></tr></thead>
            <tbody>${rows}<tr class="total-row"><td colspan="4">TOTAL</td><td class="right">${money(total)}</td></tr></tbody></table>
        </body></html>`;
    }
}

window.CreditsPage = CreditsPage;
