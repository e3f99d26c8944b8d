// The data of the 80 mm sale receipt that print_receipt lays out, built in one place for the
// till's print after a sale and for the sales history's reprint, so that both papers carry the
// same fields in the same layout. A reprint shows the order as it stands: how much of each line
// came back and, beneath the total, the refund as the order details show it.
// Defines: ReceiptData (number, build, refund, ofOrder), window.ReceiptData.
// Uses:    Utils, Calculations.

'use strict';

const ReceiptData = {
    // The receipt number the customer's paper names an order by.
    number(orderId) {
        return 'ORD-' + String(orderId).padStart(6, '0');
    },

    // LINES: [{ name, qty, price (unit), itemDiscount, total, returnedQty? }]; TOTALS: the stored
    // { subtotal, discountPercent, discountAmount, taxes [{ name, rate, amount }], taxAmount,
    // total }; DATE "YYYY-MM-DD"; RETURNS: what refund() answers, or null. Every amount, quantity,
    // rate and percent goes as a JSON number.
    build({ lines, totals, paymentMethod, date, orderId, customer, creditBalance, returns = null }) {
        const data = {
            items: lines.map((line) => {
                const item = {
                    name: line.name,
                    qty: Utils.toFiniteNumber(line.qty),
                    price: Utils.toFiniteNumber(line.price),
                    itemDiscount: Utils.toFiniteNumber(line.itemDiscount),
                    total: Utils.toFiniteNumber(line.total),
                };
                if (Utils.toFiniteNumber(line.returnedQty) > 0) item.returnedQty = Utils.toFiniteNumber(line.returnedQty);
                return item;
            }),
            totals: {
                subtotal: totals.subtotal,
                discountPercent: totals.discountPercent,
                discountAmount: totals.discountPercent > 0 ? totals.discountAmount : null,
                taxes: totals.taxes,
                taxAmount: totals.taxAmount > 0 ? totals.taxAmount : null,
                total: totals.total,
            },
            payment: Utils.capitalize(paymentMethod || ''),
            date: Utils.formatDate(date),
            receiptNo: ReceiptData.number(orderId),
            customer: customer ? { name: customer.name, phone: customer.phone, creditBalance } : null,
        };
        if (returns && returns.items.length > 0) data.returns = returns;
        return data;
    },

    // What RETURNED (returns_get_returned_items of ORDER) has refunded: each line at its refund,
    // the order's taxes on the refunded goods, their sum and what the order nets after it.
    refund(order, returned) {
        const round = (value) => Calculations.safeRound(value, 2);
        const taxes = Array.isArray(order.taxes) ? order.taxes : [];
        const refundedGoods = returned.reduce((sum, entry) => sum + Utils.toFiniteNumber(entry.returned_amount), 0);
        const refundTaxes = returned.length > 0 ? taxes.map((tax) => ({
            name: tax.tax_name, rate: Utils.toFiniteNumber(tax.tax_rate),
            amount: round(refundedGoods * Utils.toFiniteNumber(tax.tax_rate) / 100),
        })) : [];
        const totalRefunded = round(refundedGoods + refundTaxes.reduce((sum, line) => sum + line.amount, 0));
        return {
            items: returned.map((entry) => ({
                name: entry.item_name,
                qty: Utils.toFiniteNumber(entry.returned_quantity),
                amount: Utils.toFiniteNumber(entry.returned_amount),
            })),
            taxes: refundTaxes,
            totalRefunded,
            netTotal: round(Utils.toFiniteNumber(order.total_amount) - totalRefunded),
        };
    },

    // The receipt of a stored ORDER (orders_get_with_items) with what RETURNED says came back.
    ofOrder(order, returned, creditBalance) {
        const returnedOf = new Map(returned.map((entry) => [entry.item_id, Utils.toFiniteNumber(entry.returned_quantity)]));
        const taxes = Array.isArray(order.taxes) ? order.taxes : [];
        const subtotal = Utils.toFiniteNumber(order.subtotal);
        const discountPercent = Utils.toFiniteNumber(order.discount_percent);
        return ReceiptData.build({
            lines: (Array.isArray(order.items) ? order.items : []).map((line) => ({
                name: line.item_name,
                qty: line.quantity,
                price: line.selling_price,
                itemDiscount: line.item_discount,
                total: line.total_amount,
                returnedQty: returnedOf.get(line.item_id) || 0,
            })),
            totals: {
                subtotal,
                discountPercent,
                discountAmount: Utils.toFiniteNumber(order.discount_amount) || subtotal * discountPercent / 100,
                taxes: taxes.map((tax) => ({
                    name: tax.tax_name, rate: Utils.toFiniteNumber(tax.tax_rate), amount: Utils.toFiniteNumber(tax.tax_amount),
                })),
                taxAmount: Utils.toFiniteNumber(order.tax_amount),
                total: Utils.toFiniteNumber(order.total_amount),
            },
            paymentMethod: order.payment_method,
            date: order.date,
            orderId: order.id,
            customer: order.customer_id ? { name: order.customer_name, phone: order.customer_phone } : null,
            creditBalance,
            returns: ReceiptData.refund(order, returned),
        });
    },
};

window.ReceiptData = ReceiptData;
