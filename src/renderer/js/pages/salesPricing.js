// The till's arithmetic: the quantity buttons' step, the figures of a sale (subtotal, order
// discount, taxes, total, cost) and the discount caps that keep a sale above its cost. Pure
// functions of a sale snapshot and the settings, shared by the cart, the checkout and the
// held-sale list.
// Defines: SalesPricing, window.SalesPricing.
// Uses:    Calculations (calculations.js), ITEM_QUANTITY_PLACES (itemUnits.js).

'use strict';

const SalesPricing = {
    // A quantity after one press of a + or − button: one of its unit more or less, kept to the
    // places a quantity is stored to (1.5 kg and + give 2.5 kg).
    steppedQuantity(qty, direction) {
        return Calculations.safeRound(Calculations.safeNumber(qty) + direction, ITEM_QUANTITY_PLACES);
    },

    // Whole cents, so that a cap is not lost to binary fractions: (100 - 71) / 100 * 100 is
    // 28.999999999999996 in doubles, while the cap is 29 %.
    cents(amount) {
        return Math.round(Calculations.safeNumber(amount) * 100);
    },

    // The largest whole percent that can come off PRICE without going below COST.
    maxDiscountAbove(price, cost) {
        const priceCents = SalesPricing.cents(price);
        if (priceCents <= 0) return 0;
        return Math.floor((priceCents - SalesPricing.cents(cost)) * 100 / priceCents);
    },

    maxOrderDiscount(subtotal, cost) {
        if (subtotal <= 0 || cost <= 0) return 100;
        if (cost >= subtotal) return 0;
        return SalesPricing.maxDiscountAbove(subtotal, cost);
    },

    enabledTaxes(taxes) {
        return (Array.isArray(taxes) ? taxes : []).filter((tax) => tax && tax.enabled && Number(tax.rate) > 0);
    },

    // Whether the tax switch is shown at all.
    taxesOffered(settings, taxes) {
        return Boolean(settings) && settings.tax_enabled === 1 && SalesPricing.enabledTaxes(taxes).length > 0;
    },

    taxActive(settings, taxes, taxApplied) {
        return taxApplied !== false && SalesPricing.taxesOffered(settings, taxes);
    },

    // The page's figures for SALE ({cart, discountPercent, taxApplied}). The stored order's own
    // figures come from the backend and may differ by a cent.
    figures(sale, settings, taxes) {
        const cart = Array.isArray(sale.cart) ? sale.cart : [];
        const discountPercent = Calculations.safeNumber(sale.discountPercent);
        const subtotal = Calculations.calculateCartTotalWithDiscounts(cart);
        const discountAmount = Calculations.calculateDiscountAmount(subtotal, discountPercent);
        const taxLines = SalesPricing.taxActive(settings, taxes, sale.taxApplied)
            ? SalesPricing.enabledTaxes(taxes).map((tax) => ({
                name: tax.name,
                rate: Number(tax.rate),
                amount: Calculations.safeRound((subtotal - discountAmount) * Number(tax.rate) / 100),
            }))
            : [];
        const taxAmount = taxLines.reduce((sum, tax) => sum + tax.amount, 0);
        let cost = 0;
        for (const line of cart) cost += Calculations.safeNumber(line.costPrice) * Calculations.safeNumber(line.qty);
        return {
            subtotal,
            discountPercent,
            discountAmount,
            taxes: taxLines,
            taxAmount,
            total: Calculations.safeRound(subtotal - discountAmount + taxAmount),
            cost: Calculations.safeRound(cost),
        };
    },

    lineTotal(line) {
        return Calculations.calculateLineWithDiscount(line.price, line.qty, Calculations.safeNumber(line.itemDiscount));
    },
};

window.SalesPricing = SalesPricing;
