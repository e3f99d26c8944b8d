// Money, quantity and stock rules shared by the pages.
// Defines: Calculations, and each of its operations as a global of the same name
//          (safeRound, safeNumber, ..., validateDiscountPercent); window.Calculations.
// Uses:    Intl.NumberFormat, console.
//
// Amounts are double-precision currency units (19.99), never minor units. Every rule is pure and
// never throws: an input that is not a usable number counts as 0 or as the caller's default.
// The order of operations below is part of the contract: receipts, reports and the backend must
// agree to the cent, so products are taken left to right (amount × percent, then ÷ 100) and the
// rounding is applied exactly where each rule says.

'use strict';

function safeRound(value, decimals = 2) {
    if (value === undefined || value === null) return 0;
    if (typeof value !== 'number') value = Number(value);
    if (!Number.isFinite(value)) return 0;
    // Rounded as the value's shortest decimal form reads, as the backend rounds every amount it
    // stores: 1.005 (1.00499999999999989...) and 2.675 round up, as on paper. Math.round sends an
    // exact half toward positive infinity (2.5 -> 3, -2.5 -> -2). A form with an exponent (below
    // 1e-6 or from 1e21) is rounded straight, as its digits lie far from the places kept.
    const text = String(value);
    const rounded = text.includes('e')
        ? Math.round(value * Math.pow(10, decimals)) / Math.pow(10, decimals)
        : Number(`${Math.round(Number(`${text}e${decimals}`))}e-${decimals}`);
    return rounded === 0 ? 0 : rounded;
}

function safeNumber(value, defaultValue = 0) {
    if (value === undefined || value === null || value === '') return defaultValue;
    const number = Number(value);
    return Number.isFinite(number) ? number : defaultValue;
}

function safePositive(value) {
    const number = safeNumber(value, 0);
    return number < 0 ? 0 : number;
}

function clampDiscountPercent(percent) {
    return Math.min(100, Math.max(0, safeNumber(percent)));
}

// Shared walk of the two cart totals, each the sum of its lines rounded to the cent, as the
// backend stores an order's subtotal: lines with a negative price or quantity are reported and
// left out; a missing line or field counts as 0.
function sumCartLines(items, lineTotal) {
    if (!Array.isArray(items) || items.length === 0) return 0;
    let sum = 0;
    for (const line of items) {
        const price = safeNumber(line && line.price);
        const qty = safeNumber(line && line.qty);
        if (price < 0 || qty < 0) {
            console.warn('Negative price or quantity detected:', line);
            continue;
        }
        sum += safeRound(lineTotal(price, qty, line));
    }
    return safeRound(sum);
}

function calculateCartTotal(items) {
    return sumCartLines(items, (price, qty) => price * qty);
}

function calculateLineTotal(price, quantity) {
    return safeRound(safePositive(price) * safePositive(quantity));
}

function calculateProductionCost(quantity, costPrice) {
    return safeRound(safePositive(quantity) * safePositive(costPrice));
}

function calculateProfit(revenue, cost) {
    return safeRound(safeNumber(revenue) - safeNumber(cost));
}

function calculateCashBalance(totalIn, totalOut) {
    return safeRound(safeNumber(totalIn) - safeNumber(totalOut));
}

function calculateAverageCredit(totalCredit, customerCount) {
    const count = safePositive(customerCount);
    if (count === 0) return 0;
    return safeRound(safePositive(totalCredit) / count);
}

function calculateRemainingAfterPayment(totalAmount, paymentAmount) {
    return safeRound(Math.max(0, safePositive(totalAmount) - safePositive(paymentAmount)));
}

function sumByKey(items, key) {
    if (!Array.isArray(items) || items.length === 0 || !key) return 0;
    let sum = 0;
    for (const item of items) sum += safeNumber(item && item[key]);
    return safeRound(sum);
}

function calculateStockAfterOperation(currentStock, quantity, operation) {
    const current = safeNumber(currentStock);
    const amount = safePositive(quantity);
    if (operation === 'add') return safeRound(current + amount);
    if (operation === 'subtract') return safeRound(Math.max(0, current - amount));
    return current;
}

// Each line is checked on its own against the item's whole stock; the caller merges lines of
// one item if it needs a combined check.
function validateStockAvailability(items, stockMap) {
    if (!Array.isArray(items) || !stockMap) return { valid: false, errors: ['Invalid input'] };
    const errors = [];
    for (const line of items) {
        const itemId = line && line.item_id;
        const required = safePositive(line && line.quantity);
        const available = safeNumber(stockMap[itemId]);
        if (required > available) {
            errors.push(`Insufficient stock for item ${itemId}. Required: ${required}, Available: ${available}`);
        }
    }
    return { valid: errors.length === 0, errors };
}

// Money as every page, printed document and toast shows it: the currency text, one space and the
// amount with exactly two decimals in the locale's grouping (PKR 1,234.50). The stored amount is
// never changed; an amount that only shows below a cent (-0.001) shows no minus sign. Building an
// Intl formatter costs far more than using one, so each locale's is built once.
const moneyFormatters = new Map();

function formatCurrencyValue(amount, currency = 'PKR', locale = 'en-US') {
    const key = Array.isArray(locale) ? `[${locale.join(',')}]` : String(locale);
    let formatter = moneyFormatters.get(key);
    if (!formatter) {
        try {
            formatter = new Intl.NumberFormat(locale, {
                minimumFractionDigits: 2, maximumFractionDigits: 2, signDisplay: 'negative',
            });
        } catch (error) {
            // A malformed locale tag: a plain, ungrouped form.
            formatter = { format: (number) => (Number(number.toFixed(2)) === 0 ? 0 : number).toFixed(2) };
        }
        moneyFormatters.set(key, formatter);
    }
    return `${currency} ${formatter.format(safeNumber(amount))}`;
}

function calculateLineWithDiscount(price, quantity, discountPercent = 0) {
    const line = safePositive(price) * safePositive(quantity);
    const discount = line * clampDiscountPercent(discountPercent) / 100;
    return safeRound(line - discount);
}

function calculateDiscountAmount(subtotal, discountPercent) {
    return safeRound(safePositive(subtotal) * clampDiscountPercent(discountPercent) / 100);
}

function calculateFinalTotal(subtotal, discountPercent) {
    const amount = safePositive(subtotal);
    return safeRound(amount - calculateDiscountAmount(amount, discountPercent));
}

// Rounds each line, then the sum: this matches the line totals printed on the receipt, and may
// differ by a cent from calculateCartTotal.
function calculateCartTotalWithDiscounts(items) {
    return sumCartLines(items, (price, qty, line) =>
        calculateLineWithDiscount(price, qty, safeNumber(line.itemDiscount)));
}

function validateDiscountPercent(percent) {
    const value = safeNumber(percent);
    if (value < 0) return { valid: false, value: 0, error: 'Discount cannot be negative' };
    if (value > 100) return { valid: false, value: 100, error: 'Discount cannot exceed 100%' };
    return { valid: true, value, error: null };
}

const Calculations = {
    safeRound,
    safeNumber,
    safePositive,
    calculateCartTotal,
    calculateLineTotal,
    calculateProductionCost,
    calculateProfit,
    calculateCashBalance,
    calculateAverageCredit,
    calculateRemainingAfterPayment,
    sumByKey,
    calculateStockAfterOperation,
    validateStockAvailability,
    formatCurrencyValue,
    calculateLineWithDiscount,
    calculateDiscountAmount,
    calculateFinalTotal,
    calculateCartTotalWithDiscounts,
    validateDiscountPercent,
};

if (typeof window !== 'undefined') window.Calculations = Calculations;
