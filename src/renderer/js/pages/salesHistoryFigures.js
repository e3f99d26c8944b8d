// The sales history page's arithmetic, free of the page: an order's state and time, whether it
// owes credit, the two filters of the exported list, the returnable lines of an order, the
// printed breakdown of a return, and the CSV text of a list. Every function is pure. The figures
// of the range, its counts and its net sales, are the backend's (orders_get_window), never added
// up here.
// Defines: SalesHistoryFigures, window.SalesHistoryFigures.
// Uses:    Utils (parseDate, formatMoment, toFiniteNumber), Calculations (safeRound),
//          ITEM_QUANTITY_PLACES (itemUnits.js).

'use strict';

const SalesHistoryFigures = {
    // "returned", "partial" or "completed".
    orderState(order) {
        if (order.status === 'returned') return 'returned';
        if (order.status === 'partial_return') return 'partial';
        return 'completed';
    },

    // The order's time, read from created_at, or from its business date when that is empty.
    orderMoment(order) {
        return Utils.parseDate(order.created_at ? order.created_at : order.date);
    },

    readable(moment) {
        return !Number.isNaN(moment.getTime());
    },

    // The local date of the order, or its raw business date when its time cannot be read.
    localDate(order) {
        const moment = SalesHistoryFigures.orderMoment(order);
        return SalesHistoryFigures.readable(moment) ? Utils.formatMoment(moment, 'numericDate') : String(order.date || '');
    },

    // The local time of created_at (hours and minutes, seconds when asked), or null when the
    // order has none or it cannot be read.
    localTime(order, { seconds = false } = {}) {
        if (!order.created_at) return null;
        const moment = Utils.parseDate(order.created_at);
        if (!SalesHistoryFigures.readable(moment)) return null;
        return Utils.formatMoment(moment, seconds ? 'timeWithSeconds' : 'time');
    },

    // Newest first by time; equal times keep the answer's order.
    newestFirst(orders) {
        const time = (order) => {
            const value = SalesHistoryFigures.orderMoment(order).getTime();
            return Number.isNaN(value) ? 0 : value;
        };
        return orders.map((order) => ({ order, time: time(order) }))
            .sort((a, b) => b.time - a.time)
            .map((entry) => entry.order);
    },

    // Whether the order still owes money: the backend takes a payment only on an order paid
    // "credit" that is not returned in full (a full return cancels what it owed) and still owes
    // a cent; one paid in full stays "credit" and owes 0.
    owesCredit(order) {
        return order.payment_method === 'credit' && SalesHistoryFigures.orderState(order) !== 'returned' &&
            SalesHistoryFigures.cents(Utils.amountOwed(order)) > 0;
    },

    isWalkIn(order) {
        return !order.customer_id;
    },

    matches(order, paymentFilter, customerFilter) {
        return (paymentFilter === 'all' || order.payment_method === paymentFilter) &&
            (customerFilter === 'all' ||
                (customerFilter === 'walk-in' ? SalesHistoryFigures.isWalkIn(order) : String(order.customer_id) === customerFilter));
    },

    filter(orders, paymentFilter, customerFilter) {
        return orders.filter((order) => SalesHistoryFigures.matches(order, paymentFilter, customerFilter));
    },

    // The lines of an order that can still be returned, with their prices. Returned quantities
    // are kept per product, so every line of one product counts that product's whole return.
    returnableLines(order, returnedItems) {
        const returnedOf = new Map();
        for (const entry of Array.isArray(returnedItems) ? returnedItems : []) {
            returnedOf.set(entry.item_id, Utils.toFiniteNumber(entry.returned_quantity));
        }
        const percent = Utils.toFiniteNumber(order.discount_percent);
        const lines = [];
        for (const line of Array.isArray(order.items) ? order.items : []) {
            const quantity = Utils.toFiniteNumber(line.quantity);
            const returnedQty = returnedOf.get(line.item_id) || 0;
            const remainingQty = Calculations.safeRound(quantity - returnedQty, ITEM_QUANTITY_PLACES);
            if (!(remainingQty > 0)) continue;
            const preDiscountUnitPrice = quantity !== 0
                ? Utils.toFiniteNumber(line.total_amount) / quantity
                : Utils.toFiniteNumber(line.selling_price);
            lines.push({
                index: lines.length, item_id: line.item_id, item_name: line.item_name, unit_type: line.unit_type,
                item_discount: Utils.toFiniteNumber(line.item_discount), returnedQty, remainingQty,
                preDiscountUnitPrice, effectiveUnitPrice: preDiscountUnitPrice * (1 - percent / 100),
            });
        }
        return lines;
    },

    // The printed breakdown of a stored return (RETURNLINES as the backend answers them, their
    // total_amount each line's goods after the order's discount) that adds up to its stored
    // TOTAL: the goods before the order's discount, the discount, and the taxes, the last tax
    // taking the cents that the stored tax part (TOTAL less the goods) leaves.
    returnReceiptFigures(returnLines, percent, taxes, total) {
        const round = (value) => Calculations.safeRound(value, 2);
        const factor = 1 - percent / 100;
        let subtotal = 0;
        let goods = 0;
        for (const line of Array.isArray(returnLines) ? returnLines : []) {
            const unit = Utils.toFiniteNumber(line.unit_price);
            subtotal += round(Utils.toFiniteNumber(line.quantity) * (factor > 0 ? unit / factor : unit));
            goods += Utils.toFiniteNumber(line.total_amount);
        }
        subtotal = round(subtotal);
        goods = round(goods);
        const taxPart = round(Utils.toFiniteNumber(total) - goods);
        const list = Array.isArray(taxes) ? taxes : [];
        let worked = 0;
        const taxLines = list.map((tax, index) => {
            const amount = index === list.length - 1
                ? round(taxPart - worked)
                : round(goods * Utils.toFiniteNumber(tax.tax_rate) / 100);
            worked += amount;
            return { name: tax.tax_name, rate: tax.tax_rate, amount };
        });
        return { subtotal, discount: round(subtotal - goods), goods, taxLines };
    },

    // Money of the CSV: two decimals.
    csvMoney(value) {
        return Calculations.safeRound(Utils.toFiniteNumber(value), 2).toFixed(2);
    },

    csvCell(value) {
        return `"${String(value).replace(/"/g, '""')}"`;
    },

    csvStatus(order) {
        const state = SalesHistoryFigures.orderState(order);
        if (state === 'returned') return 'Returned';
        if (state === 'partial') return 'Partial Return';
        return 'Completed';
    },

    csvLine(order) {
        const subtotal = Utils.toFiniteNumber(order.subtotal);
        const percent = Utils.toFiniteNumber(order.discount_percent);
        let discount = Utils.toFiniteNumber(order.discount_amount);
        if (discount === 0) discount = subtotal !== 0 && percent > 0 ? subtotal * percent / 100 : 0;
        // Cents taken straight, halves upward, as the stored discount amounts were.
        discount = Math.round(discount * 100) / 100;
        const cells = [
            order.id,
            SalesHistoryFigures.localDate(order),
            SalesHistoryFigures.localTime(order, { seconds: true }) || '',
            order.customer_name || 'Walk-in',
            Utils.toFiniteNumber(order.item_count),
            SalesHistoryFigures.csvMoney(subtotal !== 0 ? subtotal : order.total_amount),
            // At most three decimals, so that no binary noise of the stored percent shows.
            Calculations.safeRound(percent, 3),
            discount.toFixed(2),
            SalesHistoryFigures.csvMoney(order.total_amount),
            order.payment_method === undefined || order.payment_method === null ? '' : order.payment_method,
            SalesHistoryFigures.csvStatus(order),
            order.notes || '',
        ];
        return cells.map(SalesHistoryFigures.csvCell).join(',');
    },

    csvText(orders) {
        const header = ['Order ID', 'Date', 'Time', 'Customer', 'Items Count', 'Subtotal', 'Discount %',
            'Discount Amount', 'Total', 'Payment Method', 'Status', 'Notes'].join(',');
        return [header, ...orders.map(SalesHistoryFigures.csvLine)].join('\n');
    },

    // "orders_{start}_to_{end}", the customer label and the payment filter, ".csv".
    csvFileName(start, end, customerLabel, paymentFilter) {
        let name = `orders_${start}_to_${end}`;
        if (customerLabel !== null) name += `_customer_${customerLabel.replace(/[^A-Za-z0-9]/g, '_')}`;
        if (paymentFilter !== 'all') name += `_${paymentFilter}`;
        return `${name}.csv`;
    },

    // Money compared at the cent, so an owed 50.199999999999996 takes a payment of 50.20.
    cents(value) {
        return Math.round(Utils.toFiniteNumber(value) * 100);
    },
};

window.SalesHistoryFigures = SalesHistoryFigures;
