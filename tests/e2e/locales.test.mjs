// The shape of the translation tables: English holds exactly the key catalogue, in its order;
// every other table that is present holds only catalogue keys, in the same section order, with
// texts only and the placeholders of the English text. No browser needed: each table file is run
// in a VM context the way the page runs it.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

const localesDir = new URL('../../src/renderer/js/locales/', import.meta.url);
const catalogue = JSON.parse(readFileSync(new URL('./fixtures/translation-keys.json', import.meta.url), 'utf8'));
const languages = ['en', 'ur', 'hi', 'es', 'de', 'ar', 'fr', 'tr', 'ru', 'it'];

function loadTable(code) {
  const file = new URL(`${code}.js`, localesDir);
  const bytes = readFileSync(file);
  assert.notDeepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], `${code}.js starts with a byte-order mark`);
  const window = {};
  const context = vm.createContext({ window });
  vm.runInContext(bytes.toString('utf8'), context, { filename: `${code}.js` });
  return { window, declared: vm.runInContext(`translations_${code}`, context) };
}

function placeholders(text) {
  return [...text.matchAll(/\{[A-Za-z0-9_]+\}/g)].map((match) => match[0]).sort();
}

const english = loadTable('en').declared;

describe('the English table', () => {
  test('holds the 19 sections of the catalogue in catalogue order', () => {
    assert.deepEqual(Object.keys(english), Object.keys(catalogue));
  });

  for (const [section, keys] of Object.entries(catalogue)) {
    test(`holds exactly the ${keys.length} keys of ${section}, in catalogue order`, () => {
      assert.deepEqual(Object.keys(english[section]), keys);
    });
  }

  test('holds 1206 keys in all', () => {
    const count = Object.values(english).reduce((sum, section) => sum + Object.keys(section).length, 0);
    assert.equal(count, 1206);
  });

  test('answers the texts whose wording other parts of the program rely on', () => {
    const cases = [
      ['nav', 'items', 'Products'],
      ['sales', 'title', 'Quick Sale (POS)'],
      ['items', 'barcodeSkU', 'Barcode / SKU'],
      ['production', 'for', 'for'],
      ['items', 'case', 'Case'],
      ['lock', 'title', 'Business Manager'],
      ['settings', 'title', 'Settings'],
      ['common', 'verifying', 'Verifying...'],
      ['settings', 'verifying', 'Verifying...'],
      ['common', 'export', 'Export'],
      ['settings', 'export', 'Export'],
      ['dashboard', 'pendingCreditSales', '{count} pending credit sale(s)'],
      ['common', 'noData', 'No data available'],
      ['lock', 'pinVerification', '🔐 PIN Verification'],
      ['settings', 'languageHint', 'Some changes may require restart to take full effect'],
      ['settings', 'restartForLanguage', 'Some changes may require restart to take full effect.'],
    ];
    for (const [section, key, text] of cases) assert.equal(english[section][key], text, `${section}.${key}`);
  });

  test('gives the same text to each pair of keys that name one text', () => {
    const pairs = [
      ['items', 'searchItems', 'searchPlaceholder'],
      ['customers', 'title', 'customers'],
      ['credits', 'totalOutstanding', 'totalCreditOutstanding'],
      ['sales', 'clearCart', 'clearCartShortcut'],
      ['settings', 'businessTypeRetail', 'retail'],
      ['settings', 'setupPin', 'setUpPin'],
      ['settings', 'pinMustBeAtLeast4', 'pinMinLength'],
      ['settings', 'aboutDesc', 'aboutDescription'],
    ];
    for (const [section, a, b] of pairs) assert.equal(english[section][a], english[section][b], `${section}.${a}`);
  });

  test('has placeholders only where a text names a value', () => {
    const found = [];
    for (const [section, entries] of Object.entries(english)) {
      for (const [key, text] of Object.entries(entries)) {
        for (const name of placeholders(text)) found.push(`${section}.${key} ${name}`);
      }
    }
    const common = [
      'errorMessage {message}',
      'errorLoadingData {message}',
      'itemCount {count}',
    ].map((entry) => `common.${entry}`);
    const items = [
      'errorLoadingItems {message}',
      'confirmDisableItem {name}',
      'confirmEnableItem {name}',
      'barcodeScanned {barcode}',
      'barcodeGeneratedCode {code}',
      'errorLoadingItem {message}',
      'errorLoadingCategories {message}',
      'pictureNotSaved {message}',
      'initialStockNotAdded {message}',
      'categoryRenamedTo {name}',
      'confirmDeleteCategoryNamed {name}',
    ].map((entry) => `items.${entry}`);
    const sales = [
      'discountLabel {percent}',
      'maxDiscountCapped {percent}',
      'notInCatalogue {name}',
      'costLine {amount}',
      'availableStock {qty}',
      'availableStock {unit}',
      'percentOff {percent}',
      'priceBelowCostOf {cost}',
      'priceBelowCostOf {price}',
      'priceBelowCost {cost}',
      'discountBelowCost {percent}',
      'addedWithCustomPrice {name}',
      'addedWithDiscount {name}',
      'addedWithDiscount {percent}',
      'originalLine {price}',
      'originalLine {qty}',
      'originalLine {unit}',
      'costPerUnit {amount}',
      'costPerUnit {unit}',
      'minPrice {amount}',
      'modifiedFrom {amount}',
      'noItemWithBarcode {barcode}',
      'itemInactive {name}',
      'itemOutOfStock {name}',
      'onlyInStock {count}',
      'addedItem {name}',
      'addedQrItem {name}',
      'addedQrItem {price}',
      'errorScanning {message}',
      'errorProcessingQr {message}',
    ].map((entry) => `sales.${entry}`);
    const salesHistory = [
      'itemOne {count}',
      'itemMany {count}',
      'returnedCount {count}',
      'partialCount {count}',
      'methodCash {count}',
      'methodOnline {count}',
      'methodCredit {count}',
      'exportFailed {message}',
      'summaryTitle {range}',
      'summaryHeading {range}',
      'filterPaymentLine {method}',
      'filterCustomerLine {label}',
      'returnsRefunded {amount}',
      'generated {time}',
      'detailsTitle {id}',
      'orderHeading {id}',
      'atTime {date}',
      'atTime {time}',
      'orderItemsCount {count}',
      'returnedQty {qty}',
      'discountLabel {percent}',
      'taxLabel {name}',
      'taxLabel {rate}',
      'taxRefundLabel {name}',
      'taxRefundLabel {rate}',
      'errorLoadingOrder {message}',
      'receiptOrder {id}',
      'receiptDate {date}',
      'receiptTime {time}',
      'receiptCustomer {name}',
      'receiptItems {count}',
      'receiptSubtotal {count}',
      'receiptDiscount {percent}',
      'receiptTax {name}',
      'receiptTax {rate}',
      'receiptPayment {method}',
      'printedAt {time}',
      'creditOrder {id}',
      'paymentAmountLabel {currency}',
      'maximum {amount}',
      'paymentRecorded {amount}',
      'partialRecorded {amount}',
      'partialRecorded {remaining}',
      'fullRecorded {amount}',
      'paymentFailed {message}',
      'errorPrefix {message}',
      'alreadyReturnedNote {count}',
      'quantityOutOfRange {max}',
      'quantityOutOfRange {name}',
      'returnProcessed {amount}',
      'returnFailed {message}',
      'returnReceiptTitle {id}',
      'originalOrder {id}',
      'orderDate {date}',
      'returnDate {date}',
      'errorPrintingReturn {message}',
    ].map((entry) => `salesHistory.${entry}`);
    const reports = [
      'generatingRange {label}',
      'errorLoading {message}',
      'errorGenerating {message}',
      'errorGeneratingPdf {message}',
      'regenerateConfirm {date}',
      'rangeExcelOpen {label}',
      'rangePdfOpen {label}',
      'syncedCount {count}',
      'syncedSomeFailed {count}',
      'syncedSomeFailed {failed}',
      'errorSyncing {message}',
    ].map((entry) => `reports.${entry}`);
    const settings = [
      'errorLoadingSettings {message}',
      'errorUpdatingThemeColor {message}',
      'errorUploadingLogo {message}',
      'errorRemovingLogo {message}',
    ].map((entry) => `settings.${entry}`);
    assert.deepEqual(found, [...common, 'dashboard.pendingCreditSales {count}', ...items, ...sales, ...salesHistory, ...reports, ...settings]);
  });

  test('writes work in progress with three full stops, never the ellipsis character', () => {
    for (const [section, entries] of Object.entries(english)) {
      for (const [key, text] of Object.entries(entries)) assert.ok(!text.includes('…'), `${section}.${key}`);
    }
  });
});

for (const code of languages) {
  const present = existsSync(new URL(`${code}.js`, localesDir));
  describe(`the ${code} table`, { skip: present ? false : `${code}.js is not written yet` }, () => {
    const { window, declared } = present ? loadTable(code) : {};

    test('is declared as a constant and stored on window under the same name', () => {
      assert.equal(window[`translations_${code}`], declared);
    });

    test('has the 19 sections in catalogue order', () => {
      assert.deepEqual(Object.keys(declared), Object.keys(catalogue));
    });

    test('holds only catalogue keys, in catalogue order, each a single line of text', () => {
      for (const [section, keys] of Object.entries(catalogue)) {
        const held = Object.keys(declared[section]);
        assert.deepEqual(held, keys.filter((key) => held.includes(key)), `order in ${section}`);
        for (const key of held) {
          assert.ok(keys.includes(key), `${section}.${key} is not in the catalogue`);
          const text = declared[section][key];
          assert.equal(typeof text, 'string', `${section}.${key}`);
          assert.ok(!/[\r\n]/.test(text), `${section}.${key} spans lines`);
        }
      }
    });

    test('keeps every placeholder of the English text', () => {
      for (const [section, entries] of Object.entries(declared)) {
        for (const [key, text] of Object.entries(entries)) {
          assert.deepEqual(placeholders(text), placeholders(english[section][key]), `${section}.${key}`);
        }
      }
    });
  });
}
