// The money, quantity and stock rules as the pages run them: the rounding table, the worked
// examples and the treatment of unusable inputs.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { useToolkitPage } from './support/toolkit_page.mjs';

let page;
useToolkitPage({}, (opened) => { page = opened.page; });

// [operation, arguments, expected]; every case runs in the page.
async function check(cases) {
  const results = await page.evaluate((cases) => cases.map(([name, args]) => Calculations[name](...args)), cases);
  cases.forEach(([name, args, expected], index) => {
    assert.deepEqual(results[index], expected, `${name}(${args.map((arg) => JSON.stringify(arg)).join(', ')})`);
  });
}

describe('Calculations', () => {
  test('rounds money as its decimal digits read, as the backend stores it, halves of negative amounts going up', () => check([
    ['safeRound', [1.005], 1.01],
    ['safeRound', [0.285], 0.29],
    ['safeRound', [1.255], 1.26],
    ['safeRound', [4.005], 4.01],
    ['safeRound', [5.015], 5.02],
    ['safeRound', [2.675], 2.68],
    ['safeRound', [323.06625], 323.07],
    ['safeRound', [-0.125], -0.12],
    ['safeRound', [0.125], 0.13],
    ['safeRound', [2.5, 0], 3],
    ['safeRound', [-2.5, 0], -2],
    ['safeRound', [12.345, 1], 12.3],
    ['safeRound', [0.05, 1], 0.1],
    ['safeRound', [NaN], 0],
    ['safeRound', [null], 0],
    ['safeRound', [Infinity], 0],
    ['safeRound', [-Infinity], 0],
  ]));

  test('reads loose inputs as numbers or as the default', () => check([
    ['safeNumber', [null, 9], 9],
    ['safeNumber', [undefined, 9], 9],
    ['safeNumber', ['', 9], 9],
    ['safeNumber', ['abc', 9], 9],
    ['safeNumber', ['   ', 9], 0],
    ['safeNumber', ['  12.5 '], 12.5],
    ['safeNumber', ['1e2'], 100],
    ['safeNumber', ['0x10'], 16],
    ['safeNumber', [true], 1],
    ['safeNumber', [Infinity, 9], 9],
    ['safePositive', [-3], 0],
    ['safePositive', ['4.25'], 4.25],
  ]));

  test('totals the worked sale: two lines, an order discount and two taxes', async () => {
    const figures = await page.evaluate(() => {
      const C = Calculations;
      const cart = [{ price: 19.99, qty: 3, itemDiscount: 15 }, { price: 2.5, qty: 2 }];
      const lines = cart.map((line) => C.calculateLineWithDiscount(line.price, line.qty, line.itemDiscount));
      const subtotal = C.calculateCartTotalWithDiscounts(cart);
      const discount = C.calculateDiscountAmount(subtotal, 10);
      const taxes = [17, 5].map((rate) => C.safeRound((subtotal - discount) * rate / 100, 2));
      const total = C.safeRound(subtotal - discount + taxes[0] + taxes[1], 2);
      return { lines, subtotal, discount, base: C.calculateFinalTotal(subtotal, 10), taxes, total };
    });
    assert.deepEqual(figures, {
      lines: [50.97, 5], subtotal: 55.97, discount: 5.6, base: 50.37, taxes: [8.56, 2.52], total: 61.45,
    });
  });

  test('clamps discount percentages to 0 … 100', () => check([
    ['calculateLineWithDiscount', [19.99, 3, 15], 50.97],
    ['calculateLineWithDiscount', [10, 2, 150], 0],
    ['calculateLineWithDiscount', [10, 2, -5], 20],
    ['calculateDiscountAmount', [80, 150], 80],
    ['calculateDiscountAmount', [80, -5], 0],
    ['calculateFinalTotal', [80, 150], 0],
    ['calculateFinalTotal', [55.97, 10], 50.37],
  ]));

  test('rounds each line before the cart sum, as the backend sums an order\'s subtotal', () => check([
    ['calculateCartTotalWithDiscounts', [[{ price: 0.335, qty: 1 }, { price: 0.335, qty: 1 }]], 0.68],
    ['calculateCartTotal', [[{ price: 0.335, qty: 1 }, { price: 0.335, qty: 1 }]], 0.68],
    ['calculateCartTotalWithDiscounts', [[{ price: 287.17, qty: 1.125 }, { price: 287.17, qty: 1.125 }]], 646.14],
    ['calculateCartTotalWithDiscounts', [[]], 0],
    ['calculateCartTotalWithDiscounts', [null], 0],
    ['calculateCartTotal', ['not a list'], 0],
    ['calculateCartTotal', [[{ price: '2.5', qty: '4' }, null, { price: 3 }]], 10],
  ]));

  test('leaves out a cart line with a negative price or quantity and warns about it', async () => {
    const warnings = [];
    const listener = (message) => { if (message.type() === 'warning') warnings.push(message.text()); };
    page.on('console', listener);
    const totals = await page.evaluate(() => [
      Calculations.calculateCartTotalWithDiscounts([{ price: -1, qty: 2 }, { price: 4, qty: 2 }]),
      Calculations.calculateCartTotal([{ price: 5, qty: -1 }, { price: 1.5, qty: 2 }]),
    ]);
    page.off('console', listener);
    assert.deepEqual(totals, [8, 3]);
    assert.equal(warnings.filter((text) => text.startsWith('Negative price or quantity detected:')).length, 2);
  });

  test('computes the other amounts with their own floors', () => check([
    ['calculateAverageCredit', [1000, 3], 333.33],
    ['calculateAverageCredit', [1000, 0], 0],
    ['calculateRemainingAfterPayment', [100, 150], 0],
    ['calculateRemainingAfterPayment', [100, 33.333], 66.67],
    ['calculateProfit', [100, 120.005], -20],
    ['calculateCashBalance', ['50', 75.5], -25.5],
    ['calculateLineTotal', [-2, 3], 0],
    ['calculateProductionCost', [5, 40], 200],
    ['sumByKey', [[{ a: 1.1 }, { a: -0.1 }, { b: 3 }, null], 'a'], 1],
    ['sumByKey', [[{ a: 1 }], ''], 0],
  ]));

  test('moves stock and never below zero when subtracting', () => check([
    ['calculateStockAfterOperation', [5, 7.5, 'subtract'], 0],
    ['calculateStockAfterOperation', [5, 2.345, 'add'], 7.35],
    ['calculateStockAfterOperation', [-2, 3, 'add'], 1],
    ['calculateStockAfterOperation', [5, -3, 'add'], 5],
    ['calculateStockAfterOperation', [5.555, 1, 'other'], 5.555],
  ]));

  test('checks stock line by line against the whole stock of each item', () => check([
    ['validateStockAvailability', [[{ item_id: 7, quantity: 3 }], { 7: 2.5 }],
      { valid: false, errors: ['Insufficient stock for item 7. Required: 3, Available: 2.5'] }],
    ['validateStockAvailability', [[{ item_id: 7, quantity: 2 }, { item_id: 7, quantity: 2 }], { 7: 2 }],
      { valid: true, errors: [] }],
    ['validateStockAvailability', [[{ item_id: 9, quantity: 1 }], {}],
      { valid: false, errors: ['Insufficient stock for item 9. Required: 1, Available: 0'] }],
    ['validateStockAvailability', [[], {}], { valid: true, errors: [] }],
    ['validateStockAvailability', ['x', {}], { valid: false, errors: ['Invalid input'] }],
    ['validateStockAvailability', [[], null], { valid: false, errors: ['Invalid input'] }],
  ]));

  test('judges discount percentages with the exact refusal texts', () => check([
    ['validateDiscountPercent', ['12.5'], { valid: true, value: 12.5, error: null }],
    ['validateDiscountPercent', ['abc'], { valid: true, value: 0, error: null }],
    ['validateDiscountPercent', [100], { valid: true, value: 100, error: null }],
    ['validateDiscountPercent', [-1], { valid: false, value: 0, error: 'Discount cannot be negative' }],
    ['validateDiscountPercent', [101], { valid: false, value: 100, error: 'Discount cannot exceed 100%' }],
  ]));

  test('formats a money value with the currency as a prefix and two decimals', () => check([
    ['formatCurrencyValue', [1234.5], 'PKR 1,234.50'],
    ['formatCurrencyValue', [1234], 'PKR 1,234.00'],
    ['formatCurrencyValue', [1234.567, 'USD', 'de-DE'], 'USD 1.234,57'],
    ['formatCurrencyValue', [1234.5, 'EUR', 'not a locale!'], 'EUR 1234.50'],
    ['formatCurrencyValue', ['junk'], 'PKR 0.00'],
    ['formatCurrencyValue', [3.1900000000000004], 'PKR 3.19'],
    ['formatCurrencyValue', [-0.001], 'PKR 0.00'],
    ['formatCurrencyValue', [-0.001, 'EUR', 'not a locale!'], 'EUR 0.00'],
    ['formatCurrencyValue', [-3, 'EUR', 'not a locale!'], 'EUR -3.00'],
  ]));
});
