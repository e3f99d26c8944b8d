// The shape of the translation tables: English holds exactly the key catalogue, in its order;
// every other table that is present holds the whole catalogue in the same order, with one-line
// texts only, the placeholders of the English text, and no text left in English but words the
// language writes as English does; and the pages' list of languages is the backend's. No browser
// needed: each table file is run in a VM context the way the page runs it.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { FIRST_RUN_LANGUAGES, LANGUAGES, loadTable, placeholders, tablePresent } from './support/locale_tables.mjs';

const catalogue = JSON.parse(readFileSync(new URL('./fixtures/translation-keys.json', import.meta.url), 'utf8'));

const english = loadTable('en').declared;

describe('the list of languages', () => {
  test('is the list of codes the backend accepts, in its order', () => {
    const header = readFileSync(new URL('../../src/commands/languages.h', import.meta.url), 'utf8');
    const declared = /k_languages = \{([^}]*)\}/.exec(header);
    assert.ok(declared, 'k_languages in languages.h');
    assert.deepEqual([...declared[1].matchAll(/"([a-z]+)"/g)].map((match) => match[1]), LANGUAGES);
  });

  test('holds every language the first-run wizard offers, each offered once', () => {
    assert.deepEqual(FIRST_RUN_LANGUAGES.filter((code) => !LANGUAGES.includes(code)), []);
    assert.equal(new Set(FIRST_RUN_LANGUAGES).size, FIRST_RUN_LANGUAGES.length);
    assert.equal(FIRST_RUN_LANGUAGES.length, 6);
  });
});

describe('the English table', () => {
  test('is UTF-8 without a byte-order mark', () => {
    assert.notDeepEqual([...loadTable('en').bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  });

  test('holds the 19 sections of the catalogue in catalogue order', () => {
    assert.deepEqual(Object.keys(english), Object.keys(catalogue));
  });

  for (const [section, keys] of Object.entries(catalogue)) {
    test(`holds exactly the ${keys.length} keys of ${section}, in catalogue order`, () => {
      assert.deepEqual(Object.keys(english[section]), keys);
    });
  }

  test('holds 1397 keys in all', () => {
    const count = Object.values(english).reduce((sum, section) => sum + Object.keys(section).length, 0);
    assert.equal(count, 1397);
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
    // Section -> "key {placeholder}" of every placeholder in its texts, in table order.
    const expected = {
      common: [
        'errorMessage {message}', 'errorLoadingData {message}', 'itemCount {count}',
        'wholeQuantity {unit}', 'quantityDecimals {places}',
      ],
      lock: ['welcomeBackNamed {name}'],
      dashboard: [
        'pendingCreditSales {count}', 'netSalesOnDay {day}', 'productionOnDay {day}', 'summaryOnDay {day}',
        'onlineLine {amount}', 'onlineLine {in}', 'onlineLine {out}',
      ],
      items: [
        'errorLoadingItems {message}', 'confirmDisableItem {name}', 'confirmEnableItem {name}',
        'barcodeScanned {barcode}', 'barcodeGeneratedCode {code}', 'errorLoadingItem {message}',
        'errorLoadingCategories {message}', 'pictureNotSaved {message}',
        'initialStockNotAdded {message}', 'categoryRenamedTo {name}',
        'confirmDeleteCategoryNamed {name}',
      ],
      customers: [
        'errorLoadingCustomers {message}', 'errorLoadingCustomer {message}', 'orderCountOne {count}',
        'orderCountMany {count}', 'cannotEditOrders {count}', 'cannotEditOrdersAndCredit {count}',
        'confirmDisableNamed {name}', 'confirmEnableNamed {name}', 'outstandingCreditAmount {amount}',
        'confirmDeleteNamed {name}',
      ],
      credits: [
        'errorLoadingCredits {message}', 'creditOrdersMeta {date}', 'creditOrdersMeta {orders}',
        'orderNumber {id}', 'confirmPayAllAmount {amount}',
      ],
      inventory: ['errorLoadingInventory {message}'],
      sales: [
        'discountLabel {percent}', 'maxDiscountCapped {percent}', 'notInCatalogue {name}',
        'openStoredOrder {id}', 'lostAnswerStored {id}', 'lostAnswerUnchecked {message}',
        'storedOrderHolds {id}', 'storedOrderHolds {lines}', 'storedOrderLacks {id}',
        'storedOrderLacks {lines}', 'storedOrderLowered {id}', 'storedOrderLowered {id}',
        'storedOrderLowered {lines}', 'storedOrderLoweredLine {cart}',
        'storedOrderLoweredLine {name}', 'storedOrderLoweredLine {stored}',
        'storedOrderSameGoods {id}', 'storedOrderUnread {id}',
        'storedOrderUnread {message}',
        'costLine {amount}', 'availableStock {qty}', 'availableStock {unit}', 'percentOff {percent}',
        'priceBelowCostOf {cost}', 'priceBelowCostOf {price}', 'priceBelowCost {cost}',
        'discountBelowCost {percent}', 'addedWithCustomPrice {name}', 'addedWithDiscount {name}',
        'addedWithDiscount {percent}', 'originalLine {price}', 'originalLine {qty}',
        'originalLine {unit}', 'costPerUnit {amount}', 'costPerUnit {unit}', 'minPrice {amount}',
        'modifiedFrom {amount}', 'noItemWithBarcode {barcode}', 'itemInactive {name}',
        'itemOutOfStock {name}', 'onlyInStock {count}', 'addedItem {name}', 'addedQrItem {name}',
        'addedQrItem {price}', 'errorScanning {message}', 'errorProcessingQr {message}',
        'cartLinesDropped {names}',
      ],
      salesHistory: [
        'itemOne {count}', 'itemMany {count}', 'returnedCount {count}', 'partialCount {count}',
        'methodCash {count}', 'methodOnline {count}', 'methodCredit {count}', 'exportFailed {message}',
        'summaryTitle {range}', 'summaryHeading {range}', 'filterPaymentLine {method}',
        'filterCustomerLine {label}', 'returnsRefunded {amount}', 'generated {time}',
        'detailsTitle {id}', 'orderHeading {id}', 'atTime {date}', 'atTime {time}',
        'orderItemsCount {count}', 'returnedQty {qty}', 'discountLabel {percent}', 'taxLabel {name}',
        'taxLabel {rate}', 'taxRefundLabel {name}', 'taxRefundLabel {rate}',
        'errorLoadingOrder {message}', 'receiptOrder {id}', 'receiptDate {date}', 'receiptTime {time}',
        'receiptCustomer {name}', 'receiptItems {count}', 'receiptSubtotal {count}',
        'receiptDiscount {percent}', 'receiptTax {name}', 'receiptTax {rate}',
        'receiptPayment {method}', 'printedAt {time}', 'creditOrder {id}',
        'paymentAmountLabel {currency}', 'maximum {amount}', 'paymentRecorded {amount}',
        'partialRecorded {amount}', 'partialRecorded {remaining}', 'fullRecorded {amount}',
        'paymentFailed {message}', 'errorPrefix {message}', 'alreadyReturnedNote {count}',
        'quantityOutOfRange {max}', 'quantityOutOfRange {name}', 'measuredQuantityOutOfRange {max}',
        'measuredQuantityOutOfRange {name}', 'returnProcessed {amount}',
        'returnFailed {message}', 'returnReceiptTitle {id}', 'originalOrder {id}', 'orderDate {date}',
        'returnDate {date}', 'errorPrintingReturn {message}',
      ],
      cashFlow: [
        'errorLoadingCashFlow {message}', 'todayIn {amount}', 'todayOut {amount}', 'netLine {amount}',
        'titleForDate {date}', 'entryCount {count}', 'noEntriesForDate {date}',
        'noMatchingEntriesForDate {date}', 'amountIn {currency}', 'csvExportFailed {message}',
        'onlineToday {in}', 'onlineToday {out}',
      ],
      reports: [
        'generatingRange {label}', 'errorLoading {message}', 'errorGenerating {message}',
        'pagesWritten {count}', 'errorGeneratingPdf {message}', 'regenerateConfirm {date}',
        'rangeExcelOpen {label}', 'rangePdfOpen {label}', 'syncedCount {count}',
        'syncedSomeFailed {count}', 'syncedSomeFailed {failed}', 'errorSyncing {message}',
      ],
      settings: [
        'driveStep {number}', 'driveStep {title}', 'driveSetupOpenConsole {console}',
        'driveSetupClickUpload {button}', 'driveSetupClickConnect {button}',
        'credentialsUploadedClickConnect {button}', 'credentialsReadError {message}',
        'syncedReportsSuccess {count}', 'syncedAndFailed {failed}', 'syncedAndFailed {synced}',
        'errorLoadingSettings {message}', 'errorUpdatingThemeColor {message}',
        'errorUploadingLogo {message}', 'errorRemovingLogo {message}', 'restoreBackupCopyConfirm {date}',
      ],
    };
    const listed = Object.entries(expected).flatMap(([section, entries]) => entries.map((entry) => `${section}.${entry}`));
    assert.deepEqual(found, listed);
  });

  test('writes work in progress with three full stops, never the ellipsis character', () => {
    for (const [section, entries] of Object.entries(english)) {
      for (const [key, text] of Object.entries(entries)) assert.ok(!text.includes('…'), `${section}.${key}`);
    }
  });
});

// The words of a text, placeholders left out: a text of no words (a tax line of placeholders
// and signs) reads the same in every language.
const words = (text) => text.replace(/\{[A-Za-z0-9_]+\}/g, ' ').match(/\p{L}+/gu) || [];

// Names and abbreviations every language keeps as they are: file formats, the currency, the
// program's name, the metric unit signs.
const SHARED_EVERYWHERE = [
  'PDF', 'CSV', 'Excel', 'EUR', 'Euro', 'ID', 'OK', 'Google', 'Drive', 'Business', 'Manager',
  'L', 'm', 'ml', 'g', 'kg', 'yd', 'mg', 'cm',
];

// Language -> the words it writes exactly as English does, so a text of only these words is a
// translation and not a text left in English.
const SHARED_WORDS = {
  de: [
    'Auto', 'Gas', 'Transport', 'Filter', 'Info', 'Name', 'Optional', 'Status', 'April', 'August',
    'November', 'September', 'Barcode', 'Liter', 'Meter', 'Milliliter', 'Set', 'Yard', 'Online',
    'Offline', 'Cyan', 'Indigo', 'Modern', 'Warm', 'Version',
  ],
  es: ['Auto', 'Gas', 'Manual', 'Error', 'Info', 'No', 'Total', 'TOTAL', 'Subtotal', 'Original', 'min', 'Stock', 'Online'],
  fr: [
    'Auto', 'Transport', 'Actions', 'Date', 'Description', 'Info', 'Notes', 'Total', 'Type', 'Production',
    'Stock', 'Carton', 'Gallon', 'Image', 'Volume', 'Yard', 'Admin', 'Cyan', 'Indigo', 'Rose', 'Violet',
    'Premium', 'Version', 'carton',
  ],
  it: ['Auto', 'Gas', 'Info', 'No', 'Set', 'Volume', 'min'],
  tr: ['Gram', 'Kilogram', 'Modern'],
};

// Bidirectional marks and embeddings, and the C0 and C1 controls.
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/;

for (const code of LANGUAGES.filter((language) => language !== 'en')) {
  const present = tablePresent(code);
  describe(`the ${code} table`, { skip: present ? false : `${code}.js is not written yet` }, () => {
    const { window, declared, bytes } = present ? loadTable(code) : {};

    test('is UTF-8 without a byte-order mark', () => {
      assert.notDeepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    });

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

    test('holds every catalogue key, and no other', () => {
      for (const [section, keys] of Object.entries(catalogue)) assert.deepEqual(Object.keys(declared[section]), keys, section);
    });

    test('leaves no text in English but words the language shares with it', () => {
      const shared = new Set([...SHARED_EVERYWHERE, ...(SHARED_WORDS[code] || [])]);
      const left = [];
      for (const [section, entries] of Object.entries(declared)) {
        for (const [key, text] of Object.entries(entries)) {
          if (text !== english[section][key]) continue;
          if (!words(text).every((word) => shared.has(word))) left.push(`${section}.${key}: ${text}`);
        }
      }
      assert.deepEqual(left, []);
    });

    test('gives each key a one-line text without control characters', () => {
      for (const [section, entries] of Object.entries(declared)) {
        for (const [key, text] of Object.entries(entries)) {
          assert.equal(typeof text, 'string', `${section}.${key}`);
          assert.ok(text.trim() !== '', `${section}.${key} is empty`);
          assert.ok(!CONTROL_CHARACTERS.test(text), `${section}.${key} holds a control character`);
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
