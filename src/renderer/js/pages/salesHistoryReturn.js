// Taking goods back from an order of the sales history: the return dialog with its refund
// preview (worked by the backend, as the return is then paid), the return it sends, and the
// receipt of the order's latest return.
// Defines: SalesHistoryReturn (the page's return part, page.returns: the open return dialog's
//          state, the dialog, the return it sends and the return receipt);
//          HISTORY_RETURN_REASONS, HISTORY_RULE_EQ, HISTORY_RULE_DASH, HISTORY_RECEIPT_FONTS.
// Uses:    the page's currency; SalesHistoryPage (reloadShown, whileRunning), historyText
//          (salesHistory.js), historyReadOrder (salesHistoryOrder.js), SalesHistoryExport
//          (printHtml, printSettings; salesHistoryExport.js), SalesHistoryFigures, Calculations,
//          window.api, Utils, Toast, Modal, itemUnitIsCounted, itemQuantityStep,
//          itemQuantityRefusal (itemUnits.js).

'use strict';

const HISTORY_RULE_EQ = '='.repeat(32);
const HISTORY_RULE_DASH = '-'.repeat(32);
// The receipts' type: a fixed-width Latin face, then one face per script that holds all its
// letters, so the words of a right-to-left or Devanagari receipt are drawn joined from one font.
const HISTORY_RECEIPT_FONTS = "'Courier New', Courier, 'Noto Sans Arabic', 'Noto Sans Devanagari', monospace";

// [reason code, text key], in the order of the select; the first is chosen.
const HISTORY_RETURN_REASONS = [
    ['wrong_entry', 'reasonWrongEntry'], ['customer_request', 'reasonCustomerRequest'], ['damaged', 'reasonDamaged'],
    ['wrong_item', 'reasonWrongItem'], ['price_error', 'reasonPriceError'], ['other', 'reasonOther'],
];

class SalesHistoryReturn {
    constructor(page) {
        this.page = page;
        // The open return dialog's returnable lines, the order's discount and taxes, and the
        // number of refund previews asked, so that only the latest one is shown.
        this.returnDialog = { lines: [], discountPercent: 0, taxes: [], asked: 0 };
    }

    async showReturnModal(orderId) {
        const read = await historyReadOrder(orderId, 'errorPrefix', { withReturned: true });
        if (!read) return;
        const { order, returned } = read;
        if (order.status === 'returned') {
            Toast.warning(historyText('alreadyFullyReturned'));
            return;
        }
        const lines = SalesHistoryFigures.returnableLines(order, returned);
        if (lines.length === 0) {
            Toast.warning(historyText('allItemsReturned'));
            return;
        }
        const percent = Utils.toFiniteNumber(order.discount_percent);
        this.returnDialog = {
            lines, discountPercent: percent, taxes: Array.isArray(order.taxes) ? order.taxes : [], asked: 0,
        };
        const currency = this.page.currency();
        Modal.open(historyText('returnTitle'), this.returnMarkup(order, lines, currency));
        const body = document.getElementById('modalBody');
        const recompute = () => this.updateReturnTotal(order, currency);
        body.querySelectorAll('input[name="returnType"]').forEach((radio) => radio.addEventListener('change', () => {
            const partial = body.querySelector('input[name="returnType"]:checked').value === 'partial';
            body.querySelector('#returnItemsSection').hidden = !partial;
            if (!partial) {
                body.querySelectorAll('.return-item-row').forEach((row) => {
                    const line = lines[Number(row.dataset.index)];
                    row.querySelector('input[type="checkbox"]').checked = true;
                    row.querySelector('.return-qty-input').value = String(line.remainingQty);
                });
            }
            recompute();
        }));
        body.querySelector('#returnItemsSection').addEventListener('input', recompute);
        body.querySelector('#returnItemsSection').addEventListener('change', recompute);
        body.querySelector('[data-return-action="cancel"]').addEventListener('click', () => Modal.close());
        const process = body.querySelector('#processReturnBtn');
        process.addEventListener('click', () => SalesHistoryPage.whileRunning(process, () => this.processReturn(order, currency)));
        recompute();
    }

    returnMarkup(order, lines, currency) {
        const esc = Utils.escapeHtml;
        const money = (amount) => esc(Utils.formatCurrency(amount, currency));
        const rows = lines.map((line) => {
            const discount = line.item_discount > 0 ? `<span class="badge badge-info">-${esc(line.item_discount)}%</span>` : '';
            const already = line.returnedQty > 0 ? `<span class="text-muted">${esc(historyText('alreadyReturnedNote', { count: line.returnedQty }))}</span>` : '';
            return `<div class="return-item-row" data-index="${line.index}">
                <label class="return-item-checkbox"><input type="checkbox" checked></label>
                <div class="return-item-info"><span class="return-item-name">${esc(line.item_name)} ${discount} ${already}</span>
                    <span class="return-item-qty">${esc(historyText('qtyLabel'))}
                        <input type="number" class="return-qty-input" min="${itemQuantityStep(line.unit_type)}" max="${esc(line.remainingQty)}" step="${itemQuantityStep(line.unit_type)}" value="${esc(line.remainingQty)}">
                        / ${esc(line.remainingQty)}</span></div>
                <span class="return-item-price">${money(line.remainingQty * line.preDiscountUnitPrice)}</span>
            </div>`;
        }).join('');
        const reasons = HISTORY_RETURN_REASONS.map(([code, key]) => `<option value="${code}">${esc(historyText(key))}</option>`).join('');
        const row = (label, value) => `<div class="return-info-row"><span>${esc(label)}</span><span>${value}</span></div>`;
        return `<div class="return-order-modal">
            <div class="return-order-info">
                ${row(historyText('orderHeading', { id: order.id }), esc(SalesHistoryFigures.localDate(order)))}
                ${row(historyText('customerLabel'), esc(order.customer_name || historyText('walkIn')))}
                ${row(historyText('originalTotal'), money(order.total_amount))}
            </div>
            <div class="return-type-selector">
                <label class="return-type-option"><input type="radio" name="returnType" value="full" checked> ${esc(historyText('fullReturn'))}</label>
                <label class="return-type-option"><input type="radio" name="returnType" value="partial"> ${esc(historyText('partialReturn'))}</label>
            </div>
            <div class="return-items-section" id="returnItemsSection" hidden>
                <h4>${esc(historyText('selectItems'))}</h4>
                <div class="return-items-list">${rows}</div>
            </div>
            <div class="return-reason-section"><label class="form-label" for="returnReason">${esc(historyText('reasonLabel'))}</label>
                <select class="form-select" id="returnReason">${reasons}</select></div>
            <div class="return-notes-section"><label class="form-label" for="returnNotes">${esc(historyText('notesOptional'))}</label>
                <textarea class="form-input" id="returnNotes" rows="2" placeholder="${esc(historyText('notesPlaceholder'))}"></textarea></div>
            <div class="return-summary" id="returnSummary"></div>
            <div class="return-note">${esc(historyText('inventoryNote'))}</div>
            <div class="modal-footer">
                <button class="btn btn-secondary" data-return-action="cancel">${esc(historyText('cancel'))}</button>
                <button class="btn btn-warning" id="processReturnBtn">${esc(historyText('processReturn'))}</button>
            </div></div>`;
    }

    // The quantity of each line the dialog would return now, as [line, quantity, row]: the number
    // as typed, never rounded; an emptied field reads 0.
    chosenReturnLines(full) {
        const body = document.getElementById('modalBody');
        return this.returnDialog.lines.map((line) => {
            if (full) return [line, line.remainingQty, null];
            const row = body.querySelector(`.return-item-row[data-index="${line.index}"]`);
            if (!row.querySelector('input[type="checkbox"]').checked) return [line, 0, row];
            return [line, Utils.toFiniteNumber(row.querySelector('.return-qty-input').value), row];
        });
    }

    // The refusal of the first chosen [line, quantity] pair the backend or the line's unit would
    // refuse (below 0, more than is left of the line, a fraction of a counted unit), as the toast
    // and the preview say it; null when there is none. A quantity of 0 leaves its line out, and
    // all that is left of a line can always go back, whatever was sold of it.
    returnRefusal(chosen) {
        for (const [line, quantity] of chosen) {
            if (quantity === 0 || quantity === line.remainingQty) continue;
            if (quantity < 0 || quantity > line.remainingQty) {
                const key = itemUnitIsCounted(line.unit_type) ? 'quantityOutOfRange' : 'measuredQuantityOutOfRange';
                return historyText(key, { name: line.item_name, max: line.remainingQty });
            }
            const refusal = itemQuantityRefusal(quantity, line.unit_type);
            if (refusal !== null) return refusal;
        }
        return null;
    }

    // The chosen lines as the backend takes them; an emptied or zero field leaves its line out.
    returnItems(chosen) {
        return chosen.filter(([, quantity]) => quantity !== 0).map(([line, quantity]) =>
            ({ item_id: line.item_id, item_name: line.item_name, quantity, unit_price: line.effectiveUnitPrice }));
    }

    // The refund of the chosen quantities as the backend works it (returns.preview, the same
    // arithmetic as the return itself), so the dialog shows what is then paid. A quantity or
    // refund the backend would refuse shows its refusal in place of a refund; an answer that
    // arrives after a later change is dropped.
    async updateReturnTotal(order, currency) {
        const esc = Utils.escapeHtml;
        const body = document.getElementById('modalBody');
        const summary = body.querySelector('#returnSummary');
        const full = body.querySelector('input[name="returnType"]:checked').value === 'full';
        const chosen = this.chosenReturnLines(full);
        const dialog = this.returnDialog;
        dialog.asked += 1;
        const asked = dialog.asked;
        const refusal = (text) => `<div class="return-summary-row return-refused text-danger">${esc(text)}</div>`;
        const refused = this.returnRefusal(chosen);
        if (refused !== null) {
            summary.innerHTML = refusal(refused);
            return;
        }
        const items = this.returnItems(chosen);
        let figures = { goods: 0, taxes: [], total_amount: 0 };
        let failure = null;
        if (items.length > 0) {
            try {
                figures = await window.api.returns.preview({ order_id: order.id, return_type: full ? 'full' : 'partial', items });
            } catch (error) {
                failure = historyErrorText(error);
            }
        }
        if (asked !== dialog.asked || !summary.isConnected) return;
        if (failure !== null) {
            summary.innerHTML = refusal(failure);
            return;
        }
        const { discountPercent: percent, taxes } = dialog;
        const round = (value) => Calculations.safeRound(value, 2);
        const subtotal = round(chosen.reduce((sum, [line, quantity]) => sum + round(quantity * line.preDiscountUnitPrice), 0));
        const goods = Utils.toFiniteNumber(figures.goods);
        const money = (amount) => esc(Utils.formatCurrency(amount, currency));
        const row = (label, value, className = '') => `<div class="return-summary-row ${className}"><span>${esc(label)}</span><span>${value}</span></div>`;
        let html = '';
        if (percent > 0 || taxes.length > 0) html += row(historyText('subtotalLabel'), money(subtotal), 'return-subtotal');
        if (percent > 0) html += row(historyText('discountLabel', { percent }), `-${money(round(subtotal - goods))}`, 'return-discount');
        for (const line of Array.isArray(figures.taxes) ? figures.taxes : []) {
            html += row(historyText('taxLabel', { name: line.tax_name, rate: line.tax_rate }), `+${money(line.tax_amount)}`, 'return-tax');
        }
        html += `<div class="return-summary-row return-refund"><span>${esc(historyText('refundAmount'))}</span><strong>${money(figures.total_amount)}</strong></div>`;
        summary.innerHTML = html;
    }

    // Answers whether the return was recorded.
    async processReturn(order, currency) {
        const body = document.getElementById('modalBody');
        const returnType = body.querySelector('input[name="returnType"]:checked').value === 'partial' ? 'partial' : 'full';
        const chosen = this.chosenReturnLines(returnType === 'full');
        const refused = this.returnRefusal(chosen);
        if (refused !== null) {
            Toast.warning(refused);
            return false;
        }
        const items = this.returnItems(chosen);
        if (items.length === 0) {
            Toast.warning(historyText('selectAtLeastOne'));
            return false;
        }
        const orderData = {
            order_id: order.id, return_type: returnType, reason: body.querySelector('#returnReason').value,
            notes: body.querySelector('#returnNotes').value || '', items,
        };
        let answer;
        try {
            answer = await window.api.returns.create(orderData);
        } catch (error) {
            Toast.error(historyText('returnFailed', { message: historyErrorText(error) }));
            return false;
        }
        Toast.success(historyText('returnProcessed', { amount: Utils.formatCurrency(answer && answer.total_amount, currency) }));
        Modal.close();
        await SalesHistoryPage.reloadShown();
        return true;
    }

    async printReturnReceiptById(orderId) {
        const read = await historyReadOrder(orderId, 'errorPrintingReturn');
        if (read) await this.printReturnReceipt(read.order);
    }

    async printReturnReceipt(order) {
        let latest = null;
        let lines = [];
        try {
            const returns = await window.api.returns.getByOrderId(order.id);
            latest = Array.isArray(returns) && returns.length > 0 ? returns[0] : null;
            if (latest) {
                const withItems = await window.api.returns.getWithItems(latest.id);
                lines = withItems && Array.isArray(withItems.items) ? withItems.items : [];
            }
        } catch (error) {
            console.error('Error reading the return:', error);
        }
        if (!latest || lines.length === 0) {
            Toast.warning(historyText('noReturnItems'));
            return;
        }
        await SalesHistoryExport.printHtml(this.returnReceiptDocument(order, latest, lines));
    }

    returnReceiptDocument(order, entry, lines) {
        const esc = Utils.escapeHtml;
        const settings = SalesHistoryExport.printSettings();
        const money = (amount) => esc(Utils.formatCurrency(amount, settings.currency));
        const line = (className, html) => `<div class="${className}">${html}</div>`;
        const percent = Utils.toFiniteNumber(order.discount_percent);
        const factor = 1 - percent / 100;
        const taxes = Array.isArray(order.taxes) ? order.taxes : [];
        const itemLines = lines.map((item) => {
            const unit = Utils.toFiniteNumber(item.unit_price);
            const price = factor > 0 ? unit / factor : unit;
            const amount = Calculations.safeRound(Utils.toFiniteNumber(item.quantity) * price, 2);
            return line('item-name', esc(item.item_name)) + line('item-amount', `${esc(item.quantity)} x ${money(price)} = ${money(amount)}`);
        }).join('');
        let breakdown = '';
        if (percent > 0 || taxes.length > 0) {
            const figures = SalesHistoryFigures.returnReceiptFigures(lines, percent, taxes, entry.total_amount);
            breakdown = line('figure', `${esc(historyText('subtotalLabel'))} ${money(figures.subtotal)}`);
            if (percent > 0) breakdown += line('figure', `${esc(historyText('discountLabel', { percent }))} -${money(figures.discount)}`);
            for (const tax of figures.taxLines) breakdown += line('figure', `${esc(historyText('taxLabel', { name: tax.name, rate: tax.rate }))} +${money(tax.amount)}`);
            breakdown += line('divider', HISTORY_RULE_DASH);
        }
        const returnMoment = entry.created_at ? Utils.parseDate(entry.created_at) : new Date();
        const returnDate = SalesHistoryFigures.readable(returnMoment) ? Utils.formatMoment(returnMoment, 'numericDate') : '';
        const reason = entry.reason
            ? `<div class="reason">${esc(historyText('reasonLine'))} ${esc(String(entry.reason).replace(/_/g, ' '))}` +
                `${entry.notes ? `<br>${esc(historyText('notesLabel'))} ${esc(entry.notes)}` : ''}</div>` : '';
        const kind = historyText(entry.return_type === 'full' ? 'fullReturnBanner' : 'partialReturnBanner');
        return `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>${esc(historyText('returnReceiptTitle', { id: order.id }))}</title>
<style>
@page { size: 80mm auto; margin: 0; }
body { width: 80mm; margin: 0; padding: 8px; font-family: ${HISTORY_RECEIPT_FONTS}; font-size: 16px; font-weight: 900; line-height: 1.5; color: #000; background: #fff; box-sizing: border-box; }
@media print { body { padding: 6px; } }
.business { font-size: 26px; text-transform: uppercase; text-align: center; }
.banner { font-size: 22px; text-align: center; padding: 8px; border: 3px solid #000; background: #eee; margin: 6px 0; }
.divider { font-size: 14px; text-align: center; } .info { font-size: 14px; } .heading { font-size: 16px; text-transform: uppercase; text-align: center; }
.item-name { font-size: 14px; } .item-amount { font-size: 13px; padding-left: 8px; } .figure { font-size: 14px; }
.refund { font-size: 22px; text-align: center; border: 2px solid #000; padding: 4px; margin: 6px 0; }
.reason { font-size: 13px; font-weight: 700; background: #eee; padding: 4px; } .printed { font-size: 12px; font-weight: 700; text-align: center; }
</style></head><body>
${line('business', esc(settings.businessName))}
${line('banner', `↩️ ${esc(kind)}`)}
${line('divider', HISTORY_RULE_EQ)}
${line('info', esc(historyText('originalOrder', { id: order.id })))}${line('info', esc(historyText('orderDate', { date: SalesHistoryFigures.localDate(order) })))}
${line('info', esc(historyText('returnDate', { date: returnDate })))}${line('info', esc(historyText('receiptCustomer', { name: order.customer_name || historyText('walkIn') })))}
${line('divider', HISTORY_RULE_EQ)}${line('heading', esc(historyText('returnedItems')))}${line('divider', HISTORY_RULE_DASH)}
${itemLines}
${line('divider', HISTORY_RULE_EQ)}
${breakdown}
${line('refund', `${esc(historyText('refundLine'))} ${money(Utils.toFiniteNumber(entry.total_amount))}`)}
${reason}
${line('divider', HISTORY_RULE_DASH)}${line('printed', esc(historyText('printedAt', { time: Utils.formatMoment(new Date(), 'numericDateTime') })))}
</body></html>`;
    }
}
