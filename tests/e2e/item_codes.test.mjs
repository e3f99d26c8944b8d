// The products page's codes, run in Node without a page: the generated in-store barcode and what
// a scanned code holds.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

const script = readFileSync(new URL('../../src/renderer/js/pages/itemCodes.js', import.meta.url), 'utf8');
const sandbox = { window: {} };
vm.runInNewContext(script, sandbox);
const { ItemCodes } = sandbox.window;

// Values made in the script's own context have its prototypes; a JSON round trip brings them to
// this one, so that deepEqual compares the values alone.
const plain = (value) => JSON.parse(JSON.stringify(value));

describe('barcode generator', () => {
  test('the random part 000000000 gives 2000000000008', () => {
    assert.equal(ItemCodes.makeBarcode(0), '2000000000008');
  });

  test('the check digit follows the EAN-13 weights', () => {
    // [twelve digits, check digit]
    const cases = [['400638133393', 1], ['200000000000', 8], ['590123412345', 7], ['000000000000', 0]];
    for (const [digits, check] of cases) assert.equal(ItemCodes.eanCheckDigit(digits), check, digits);
  });
});

describe('scanned codes', () => {
  const fields = (values) => ({ fields: values });
  // [scanned text, what it holds]
  const cases = [
    ['4006381333931', { barcode: '4006381333931' }],
    ['NEW-1234', { barcode: 'NEW-1234' }],
    ['{"name":"Tea","price":120,"barcode":"TEA-01"}',
      fields({ name: 'Tea', barcode: 'TEA-01', cost: null, price: 120, category: null, unit: null })],
    ['{"name":"","title":"Tea","sku":7,"cost":"80","amount":-5,"unit_type":"box"}',
      fields({ name: 'Tea', barcode: '7', cost: 80, price: null, category: null, unit: 'box' })],
    // JSON naming none of name, barcode and price, or no object at all, is a plain code.
    ['{"category":"drinks"}', { barcode: '{"category":"drinks"}' }],
    ['{not json}', { barcode: '{not json}' }],
    ['Tea|120', fields({ name: 'Tea', price: 120 })],
    ['Tea|80|120|drinks|box', fields({ name: 'Tea', cost: 80, price: 120, category: 'drinks', unit: 'box' })],
    ['Tea| 80 |0', fields({ name: 'Tea', cost: 80, price: null, category: null, unit: null })],
    ['Tea|abc', { barcode: 'Tea|abc' }],
    ['Tea|', { barcode: 'Tea|' }],
    ['PRODUCT:Tea:120', fields({ name: 'Tea', price: 120 })],
    ['qr:Tea:80:120:drinks', fields({ name: 'Tea', cost: 80, price: 120, category: 'drinks', unit: null })],
    ['ITEM:Tea', { barcode: 'ITEM:Tea' }],
    ['OTHER:Tea:120', { barcode: 'OTHER:Tea:120' }],
  ];
  test('tells a plain code from a product payload and reads its fields', () => {
    for (const [text, holds] of cases) assert.deepEqual(plain(ItemCodes.parseScan(text)), holds, text);
  });
});
