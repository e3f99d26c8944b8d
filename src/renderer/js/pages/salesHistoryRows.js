// The sales history's orders table as it is drawn: its columns and the markup of an order's row,
// with its badges and buttons, from the order alone.
// Defines: SalesHistoryRows, window.SalesHistoryRows.
// Uses:    Utils (toolkit scripts), historyText, historyPaymentName (salesHistory.js),
//          SalesHistoryFigures (salesHistoryFigures.js).

'use strict';

const SalesHistoryRows = {
    // The table's columns, for the sortable table.
    columns() {
        const column = (key, labelKey, type, sortable = true) => ({ key, label: Utils.escapeHtml(historyText(labelKey)), type, sortable });
        return [
            column('id', 'orderNumber', 'number'),
            column('created_at', 'columnDate', 'date'),
            column('time', 'columnTime', 'string', false),
            column('customer_name', 'customerFilter', 'string'),
            column('item_count', 'columnItems', 'number'),
            column('total_amount', 'columnTotal', 'number'),
            column('payment_method', 'payment', 'string'),
            column('actions', 'columnActions', 'string', false),
        ];
    },

    // An order's row; MONEY writes an amount in the shop's currency.
    markup(order, money) {
        const esc = Utils.escapeHtml;
        const id = Number(order.id);
        const state = SalesHistoryFigures.orderState(order);
        const badges = [];
        if (state === 'returned') badges.push(`<span class="status-badge returned">${esc(historyText('badgeReturned'))}</span>`);
        if (state === 'partial') badges.push(`<span class="status-badge partial-return">${esc(historyText('badgePartialReturn'))}</span>`);
        if (Utils.toFiniteNumber(order.discount_percent) > 0 || Utils.toFiniteNumber(order.item_discounts_count) > 0) {
            badges.push(`<span class="badge badge-info history-discount-badge">${esc(historyText('badgeDiscount'))}</span>`);
        }
        if (Utils.toFiniteNumber(order.tax_amount) > 0) badges.push(`<span class="badge badge-neutral history-tax-badge">${esc(historyText('badgeTax'))}</span>`);
        const count = Utils.toFiniteNumber(order.item_count);
        const customer = order.customer_name
            ? `<span class="customer-tag" title="${esc(order.customer_name)}">${esc(order.customer_name)}</span>`
            : `<span class="customer-tag walk-in">${esc(historyText('walkIn'))}</span>`;
        // A credit sale paid in full stays "credit" and owes nothing: it is badged paid.
        const owes = SalesHistoryFigures.owesCredit(order);
        let partialPaid = '';
        if (order.payment_method === 'credit' && state !== 'returned' && !owes) {
            partialPaid = `<span class="badge badge-success">${esc(historyText('badgePaid'))}</span>`;
        } else if (owes && typeof order.notes === 'string' && order.notes.includes('Partial payment')) {
            partialPaid = `<span class="partial-payment-badge">${esc(historyText('badgePartial'))}</span>`;
        }
        const pay = owes
            ? `<button class="btn btn-sm btn-warning" title="${esc(historyText('payCredit'))}" data-history-action="pay-credit" data-id="${id}">${esc(historyText('payButton'))}</button>` : '';
        const returnButton = state === 'returned'
            ? `<button class="btn btn-sm btn-ghost" title="${esc(historyText('alreadyReturned'))}" aria-label="${esc(historyText('alreadyReturned'))}" disabled>↩️</button>`
            : `<button class="btn btn-sm btn-ghost" title="${esc(historyText('returnOrderTitle'))}" aria-label="${esc(historyText('returnOrderTitle'))}" data-history-action="return" data-id="${id}">↩️</button>`;
        const method = order.payment_method === undefined || order.payment_method === null ? '' : String(order.payment_method);
        return `<tr data-order-id="${id}"${state === 'returned' ? ' class="returned-order"' : ''}>
            <td><span class="sale-id">#${id}</span>${badges.join('')}</td>
            <td class="history-when">${esc(SalesHistoryFigures.localDate(order))}</td>
            <td class="history-when">${esc(SalesHistoryFigures.localTime(order) || '-')}</td>
            <td class="history-customer">${customer}</td>
            <td class="history-items"><span class="item-count-badge">${esc(historyText(count === 1 ? 'itemOne' : 'itemMany', { count }))}</span>
                <button class="btn btn-sm btn-ghost" title="${esc(historyText('viewItems'))}" aria-label="${esc(historyText('viewItems'))}" data-history-action="details" data-id="${id}">👁️</button>${partialPaid}</td>
            <td class="number"><strong>${esc(money(order.total_amount))}</strong></td>
            <td><span class="payment-method-tag ${esc(method)}">${esc(historyPaymentName(method))}</span></td>
            <td><div class="actions">${pay}
                <button class="btn btn-sm btn-ghost" title="${esc(historyText('printReceiptTitle'))}" aria-label="${esc(historyText('printReceiptTitle'))}" data-history-action="print-order" data-id="${id}">🖨️</button>
                ${returnButton}</div></td>
        </tr>`;
    },
};

window.SalesHistoryRows = SalesHistoryRows;
