// One order of the sales history: its details dialog with what has been returned, the reprint of
// its receipt as the till prints it, and the payment of a credit order in full or in part.
// Defines: SalesHistoryOrder (the page's order part, page.order: the details dialog, the
//          reprint and the credit payment); historyErrorText, historyDateAt, historyReadOrder.
// Uses:    the page's money and currency, its return part (printReturnReceipt;
//          salesHistoryReturn.js); SalesHistoryPage (reloadShown, whileRunning), historyText,
//          historyPaymentName (salesHistory.js), SalesHistoryFigures, LedgerPages (the credit payment keys),
//          ReceiptData (the receipt's data and the refund), window.api, Utils, Toast, Modal.

'use strict';

function historyErrorText(error) {
    return error && error.message ? error.message : String(error);
}

// "{date} at {time}" of the order, or its raw date when its time cannot be read.
function historyDateAt(order, options = {}) {
    const time = SalesHistoryFigures.localTime(order, options);
    const date = SalesHistoryFigures.localDate(order);
    return time === null ? date : historyText('atTime', { date, time });
}

// Reads an order, with its returned items when asked. A failure or a missing order is shown
// (the failure with the text of FAILUREKEY) and answers null.
async function historyReadOrder(orderId, failureKey, { withReturned = false } = {}) {
    let order;
    let returned = [];
    try {
        [order, returned] = await Promise.all([
            window.api.orders.getWithItems(orderId),
            withReturned ? window.api.returns.getReturnedItems(orderId) : Promise.resolve([]),
        ]);
    } catch (error) {
        Toast.error(historyText(failureKey, { message: historyErrorText(error) }));
        return null;
    }
    if (!order) {
        Toast.error(historyText('orderNotFound'));
        return null;
    }
    return { order, returned: Array.isArray(returned) ? returned : [] };
}

class SalesHistoryOrder {
    constructor(page) {
        this.page = page;
    }

    async showOrderDetails(orderId) {
        const read = await historyReadOrder(orderId, 'errorLoadingOrder', { withReturned: true });
        if (!read) return;
        const { order, returned } = read;
        const money = (amount) => Utils.escapeHtml(this.page.money(amount));
        Modal.open(historyText('detailsTitle', { id: order.id }), this.detailsMarkup(order, returned, money), { large: true });
        const body = document.getElementById('modalBody');
        body.querySelector('[data-details-action="close"]').addEventListener('click', () => Modal.close());
        body.querySelector('[data-details-action="print"]').addEventListener('click', () => {
            Modal.close();
            this.printOrder(order.id);
        });
        const returnReceipt = body.querySelector('[data-details-action="return-receipt"]');
        if (returnReceipt) {
            returnReceipt.addEventListener('click', () => {
                Modal.close();
                this.page.returns.printReturnReceipt(order);
            });
        }
    }

    detailsMarkup(order, returned, money) {
        const esc = Utils.escapeHtml;
        const taxes = Array.isArray(order.taxes) ? order.taxes : [];
        const items = Array.isArray(order.items) ? order.items : [];
        const returnedOf = new Map(returned.map((entry) => [entry.item_id, Utils.toFiniteNumber(entry.returned_quantity)]));
        const refund = ReceiptData.refund(order, returned);
        const state = SalesHistoryFigures.orderState(order);
        const stateBadge = state === 'completed' ? '' : `<span class="status-badge ${state === 'returned' ? 'returned' : 'partial-return'}">` +
            `${esc(historyText(state === 'returned' ? 'badgeReturned' : 'badgePartialReturn'))}</span>`;
        const lines = items.map((line) => {
            const quantity = Utils.toFiniteNumber(line.quantity);
            const returnedQty = returnedOf.get(line.item_id) || 0;
            const fully = returnedQty > 0 && returnedQty >= quantity;
            const discount = Utils.toFiniteNumber(line.item_discount) > 0
                ? `<span class="badge badge-info">-${esc(line.item_discount)}%</span>` : '';
            let returnBadge = '';
            if (fully) returnBadge = `<span class="status-badge returned">${esc(historyText('returnedBadge'))}</span>`;
            else if (returnedQty > 0) returnBadge = `<span class="status-badge partial-return">${esc(historyText('returnedQty', { qty: returnedQty }))}</span>`;
            return `<div class="order-item-row${fully ? ' order-item-returned' : ''}"><div class="order-item-info">` +
                `<span class="order-item-name">${esc(line.item_name)} ${discount}${returnBadge}</span>` +
                `<span class="order-item-qty">${esc(line.quantity)} × ${money(line.selling_price)}</span></div>` +
                `<span class="order-item-total">${money(line.total_amount)}</span></div>`;
        }).join('');
        const subtotal = Utils.toFiniteNumber(order.subtotal);
        const percent = Utils.toFiniteNumber(order.discount_percent);
        const row = (label, value) => `<div class="order-summary-row"><span>${esc(label)}</span><span>${value}</span></div>`;
        let totals = '';
        if (subtotal !== 0 && (percent > 0 || Utils.toFiniteNumber(order.tax_amount) > 0)) {
            totals += row(historyText('subtotalLabel'), money(subtotal));
            if (percent > 0) {
                const amount = Utils.toFiniteNumber(order.discount_amount) || subtotal * percent / 100;
                totals += row(historyText('discountLabel', { percent }), `-${money(amount)}`);
            }
            for (const tax of taxes) totals += row(historyText('taxLabel', { name: tax.tax_name, rate: tax.tax_rate }), `+${money(tax.tax_amount)}`);
        }
        let returnSummary = '';
        if (returned.length > 0) {
            returnSummary = `<div class="order-return-summary"><h4>${esc(historyText('returnSummary'))}</h4>` +
                returned.map((entry) => row(`${entry.item_name} × ${entry.returned_quantity}`, `-${money(entry.returned_amount)}`)).join('') +
                refund.taxes.map((line) => row(historyText('taxRefundLabel', { name: line.name, rate: line.rate }), `-${money(line.amount)}`)).join('') +
                row(historyText('totalRefunded'), `-${money(refund.totalRefunded)}`) +
                row(historyText('netTotalLabel'), money(refund.netTotal)) + '</div>';
        }
        const notes = order.notes ? `<div class="order-notes"><strong>${esc(historyText('notesLabel'))}</strong> ${esc(order.notes)}</div>` : '';
        const returnReceipt = returned.length > 0
            ? `<button class="btn btn-secondary" data-details-action="return-receipt">${esc(historyText('returnReceiptButton'))}</button>` : '';
        return `<div class="order-details-modal">
            <div class="order-info-banner"><div><strong>${esc(historyText('orderHeading', { id: order.id }))}</strong>
                <span class="payment-method-tag ${esc(order.payment_method || '')}">${esc(historyPaymentName(order.payment_method))}</span>${stateBadge}</div>
                <span class="text-muted">${esc(historyDateAt(order, { seconds: true }))}</span></div>
            <div class="order-customer-info"><span class="info-label">${esc(historyText('customerLabel'))}</span>
                <span class="info-value">${esc(order.customer_name || historyText('walkInCustomer'))}</span></div>
            <h4 class="section-title">${esc(historyText('orderItemsCount', { count: items.length }))}</h4>
            <div class="order-items-list">${lines}</div>
            <div class="order-total-section">${totals}
                <div class="order-total-row"><span>${esc(historyText('totalLabel'))}</span><strong>${money(order.total_amount)}</strong></div></div>
            ${returnSummary}${notes}
            <div class="modal-footer">
                <button class="btn btn-secondary" data-details-action="close">${esc(historyText('close'))}</button>
                ${returnReceipt}
                <button class="btn btn-primary" data-details-action="print">${esc(historyText('printReceiptButton'))}</button>
            </div></div>`;
    }

    // The reprint is the till's receipt of the order as it stands now, returns included.
    async printOrder(orderId) {
        const read = await historyReadOrder(orderId, 'errorLoadingOrder', { withReturned: true });
        if (!read) return;
        const { order, returned } = read;
        let creditBalance = 0;
        if (order.customer_id) {
            try {
                const balance = await window.api.credit.getCustomerBalance(order.customer_id);
                creditBalance = Utils.toFiniteNumber(balance && balance.total_credit);
            } catch (error) {
                console.error('Error reading the credit balance:', error);
            }
        }
        try {
            const result = await window.api.print.receipt(ReceiptData.ofOrder(order, returned, creditBalance));
            if (!result || result.success !== true) throw new Error('the receipt was not printed');
        } catch (error) {
            console.error('Error printing the receipt:', error);
            Toast.error(historyText('printFailed'));
        }
    }

    async showPayCreditModal(orderId) {
        const read = await historyReadOrder(orderId, 'errorLoadingOrder');
        if (!read) return;
        const { order } = read;
        if (order.payment_method !== 'credit') {
            Toast.warning(historyText('notCreditOrder'));
            return;
        }
        // Returned or paid since the list was drawn: nothing is owed any more.
        if (!SalesHistoryFigures.owesCredit(order)) {
            Toast.warning(historyText(order.status === 'returned' ? 'alreadyFullyReturned' : 'alreadyPaid'));
            await SalesHistoryPage.reloadShown();
            return;
        }
        const esc = Utils.escapeHtml;
        const currency = this.page.currency();
        const money = (amount) => esc(Utils.formatCurrency(amount, currency));
        const owed = Utils.amountOwed(order);
        const items = (Array.isArray(order.items) ? order.items : []).map((item) => `${item.item_name} x${item.quantity}`).join(', ');
        const option = (value, icon, labelKey, amountText, selected) => `<label class="payment-type-option${selected ? ' selected' : ''}">` +
            `<input type="radio" name="creditPaymentType" value="${value}"${selected ? ' checked' : ''}>` +
            `<div class="payment-type-content"><span class="payment-type-icon">${icon}</span>` +
            `<span class="payment-type-label">${esc(historyText(labelKey))}</span><span class="payment-type-amount">${amountText}</span></div></label>`;
        Modal.open(historyText('payCreditTitle'), `<div class="pay-credit-modal">
            <div class="credit-sale-info">
                <div class="credit-info-header"><span class="credit-icon">📝</span><div class="credit-details">
                    <h4>${esc(historyText('creditOrder', { id: order.id }))}</h4><span class="text-muted">${esc(historyDateAt(order))}</span></div></div>
                <div class="credit-summary">
                    <div class="credit-row"><span>${esc(historyText('customerLabel'))}</span><span>${esc(order.customer_name || historyText('walkIn'))}</span></div>
                    <div class="credit-row"><span>${esc(historyText('itemsLabel'))}</span><span>${esc(items)}</span></div>
                    <div class="credit-row credit-amount"><span>${esc(historyText('creditAmount'))}</span><strong>${money(owed)}</strong></div>
                </div>
            </div>
            <div class="payment-type-selector">
                ${option('full', '💰', 'payFull', money(owed), true)}
                ${option('partial', '✂️', 'partialPayment', esc(historyText('customAmount')), false)}
            </div>
            <div class="partial-payment-input" id="partialPaymentSection" hidden>
                <label class="form-label" for="creditPaymentAmount">${esc(historyText('paymentAmountLabel', { currency }))}</label>
                <input type="number" class="form-input" id="creditPaymentAmount" min="1" max="${esc(owed)}" step="0.01" placeholder="${esc(historyText('enterAmount'))}">
                <small class="text-muted">${esc(historyText('maximum', { amount: Utils.formatCurrency(owed, currency) }))}</small>
                <div class="remaining-display" id="creditRemaining"><span>${esc(historyText('remainingAfter'))}</span><strong id="creditRemainingValue"></strong></div>
            </div>
            <div class="modal-footer">
                <button class="btn btn-secondary" data-credit-action="cancel">${esc(historyText('cancel'))}</button>
                <button class="btn btn-success" id="confirmCreditPayment">${esc(historyText('confirmPayment'))}</button>
            </div></div>`, { large: true });
        const body = document.getElementById('modalBody');
        const section = body.querySelector('#partialPaymentSection');
        const field = body.querySelector('#creditPaymentAmount');
        const remaining = body.querySelector('#creditRemaining');
        body.querySelectorAll('input[name="creditPaymentType"]').forEach((radio) => radio.addEventListener('change', () => {
            body.querySelectorAll('.payment-type-option').forEach((label) => label.classList.toggle('selected', label.contains(radio) && radio.checked));
            section.hidden = radio.value !== 'partial';
            if (radio.value === 'partial') field.focus();
        }));
        field.addEventListener('input', () => {
            const typed = Utils.toFiniteNumber(field.value);
            remaining.classList.toggle('show', typed > 0 && typed < owed);
            body.querySelector('#creditRemainingValue').textContent = Utils.formatCurrency(owed - typed, currency);
        });
        body.querySelector('[data-credit-action="cancel"]').addEventListener('click', () => Modal.close());
        const confirm = body.querySelector('#confirmCreditPayment');
        confirm.addEventListener('click', () => SalesHistoryPage.whileRunning(confirm, () => this.processPayment(order.id, owed)));
    }

    // Answers whether the payment was recorded.
    async processPayment(orderId, totalAmount) {
        const body = document.getElementById('modalBody');
        const chosen = body.querySelector('input[name="creditPaymentType"]:checked');
        const currency = this.page.currency();
        const money = (amount) => Utils.formatCurrency(amount, currency);
        let message;
        try {
            if (!chosen || chosen.value === 'full') {
                const answer = await LedgerPages.keyedPayment(`full:${orderId}`,
                    (key) => window.api.credit.payFull(orderId, key));
                if (!this.paymentSucceeded(answer)) return false;
                message = historyText('paymentRecorded', { amount: money(answer.amount_paid) });
            } else {
                const text = body.querySelector('#creditPaymentAmount').value;
                const amount = text.trim() === '' ? NaN : Number(text);
                if (!Number.isFinite(amount) || amount <= 0) {
                    Toast.warning(historyText('invalidAmount'));
                    return false;
                }
                if (SalesHistoryFigures.cents(amount) > SalesHistoryFigures.cents(totalAmount)) {
                    Toast.warning(historyText('amountTooHigh'));
                    return false;
                }
                const answer = await LedgerPages.keyedPayment(`part:${orderId}:${LedgerPages.cents(amount)}`,
                    (key) => window.api.credit.payPartial(orderId, amount, key));
                if (!this.paymentSucceeded(answer)) return false;
                message = Utils.toFiniteNumber(answer.remaining) > 0
                    ? historyText('partialRecorded', { amount: money(answer.amount_paid), remaining: money(answer.remaining) })
                    : historyText('fullRecorded', { amount: money(answer.amount_paid) });
            }
        } catch (error) {
            Toast.error(historyText('paymentFailed', { message: historyErrorText(error) }));
            return false;
        }
        Toast.success(message);
        Modal.close();
        await SalesHistoryPage.reloadShown();
        return true;
    }

    // An answer without success never passes for a recorded payment.
    paymentSucceeded(answer) {
        if (answer && answer.success === true) return true;
        const reason = answer && typeof answer.message === 'string' && answer.message !== '' ? answer.message : historyText('paymentNotRecorded');
        Toast.error(historyText('paymentFailed', { message: reason }));
        return false;
    }
}
