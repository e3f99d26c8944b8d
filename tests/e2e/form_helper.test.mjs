// FormHelper and TableHelper: reading, filling and checking entry forms, and the plain table.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { useToolkitPage } from './support/toolkit_page.mjs';

let page;
useToolkitPage({}, (opened) => { page = opened.page; });

const form = `
  <input name="name" value="  Cake  ">
  <input name="price" type="number" step="any">
  <input name="qty" data-type="number">
  <input name="stock" type="number">
  <input name="paid" type="checkbox" value="yes">
  <input name="active" type="checkbox" value="1" checked>
  <input name="off" disabled value="x">
  <textarea name="notes"></textarea>`;

// Builds the form, lets the case change it, and answers the case's result.
function withForm(change) {
  return page.evaluate(([markup, change]) => {
    const element = document.createElement('form');
    element.innerHTML = markup;
    document.body.appendChild(element);
    try {
      return new Function('form', change)(element);
    } finally {
      element.remove();
    }
  }, [form, change]);
}

describe('FormHelper', () => {
  test('reads number fields as rounded numbers, 0 when empty or unreadable, and other fields as typed', async () => {
    const data = await withForm(`
      form.price.value = '12.345';
      form.qty.value = ' 3.5kg';
      return FormHelper.getData(form);`);
    assert.deepEqual(data, { name: '  Cake  ', price: 12.35, qty: 3.5, stock: 0, active: '1', notes: '' });
  });

  // [text in a data-type number field, value read]
  const numbers = [['abc', 0], ['-4.005', -4], ['1e3', 1000], ['', 0], ['Infinity', 0]];
  for (const [text, value] of numbers) {
    test(`reads ${JSON.stringify(text)} in a number field as ${value}`, async () => {
      const data = await withForm(`form.qty.value = ${JSON.stringify(text)}; return FormHelper.getData(form);`);
      assert.equal(data.qty, value);
    });
  }

  test('fills a form, checking boxes by truth and ignoring members without a field', async () => {
    const filled = await withForm(`
      FormHelper.setData(form, { name: 'Tea', price: 7.5, paid: 1, active: 0, missing: 'x', notes: null });
      return [form.name.value, form.price.value, form.paid.checked, form.active.checked, form.notes.value];`);
    assert.deepEqual(filled, ['Tea', '7.5', true, false, '']);
  });

  test('puts every control back to its default on reset', async () => {
    const reset = await withForm(`
      FormHelper.setData(form, { name: 'Tea', active: 0 });
      FormHelper.reset(form);
      return [form.name.value, form.active.checked];`);
    assert.deepEqual(reset, ['  Cake  ', true]);
  });

  test('refuses a required field holding blanks and clears the mark once it is filled', async () => {
    const checks = await withForm(`
      form.name.required = true;
      form.name.value = '   ';
      const refused = [FormHelper.validate(form), form.name.classList.contains('error')];
      form.name.value = 'Tea';
      return [refused, [FormHelper.validate(form), form.name.classList.contains('error')]];`);
    assert.deepEqual(checks, [[false, true], [true, false]]);
  });

  test('marks every empty required field, not only the first', async () => {
    const marked = await withForm(`
      form.name.required = true; form.name.value = '';
      form.notes.required = true;
      form.paid.required = true;
      return [FormHelper.validate(form), [...form.querySelectorAll('.error')].map((field) => field.name)];`);
    assert.deepEqual(marked, [false, ['name', 'notes']]);
  });
});

describe('TableHelper', () => {
  test('builds the empty state, with the caller\'s text when given', async () => {
    const built = await page.evaluate(() => [TableHelper.create([], []), TableHelper.create([], null, { emptyText: 'No entries' })]);
    assert.equal(built[0], '<div class="empty-state"><div class="empty-state-icon">📭</div><div class="empty-state-text">No data available</div></div>');
    assert.match(built[1], /empty-state-text">No entries</);
  });

  test('escapes plain values, keeps 0 and false, and hands format the value, row and index', async () => {
    const table = await page.evaluate(() => {
      const holder = document.createElement('div');
      holder.innerHTML = TableHelper.create([
        { key: 'name', label: '<b>Name</b>', width: '40%', class: 'bold' },
        { key: 'qty', label: 'Qty' },
        { key: 'id', label: 'Row', format: (value, row, index) => `<i>${value}/${row.name.length}/${index}</i>` },
      ], [{ id: 7, name: '<script>x</script>', qty: 0 }, { id: 8, name: 'ok', qty: null }, { id: 9, name: 'no', qty: false }]);
      return {
        header: [...holder.querySelectorAll('th')].map((cell) => [cell.innerHTML, cell.getAttribute('style')]),
        cells: [...holder.querySelectorAll('tbody tr')].map((row) => [...row.children].map((cell) => cell.innerHTML)),
        classes: [...holder.querySelectorAll('tbody tr:first-child td')].map((cell) => cell.className),
        scripts: holder.querySelectorAll('script').length,
      };
    });
    assert.deepEqual(table.header, [['<b>Name</b>', 'width: 40%'], ['Qty', null], ['Row', null]]);
    assert.deepEqual(table.cells, [
      ['&lt;script&gt;x&lt;/script&gt;', '0', '<i>7/18/0</i>'],
      ['ok', '', '<i>8/2/1</i>'],
      ['no', 'false', '<i>9/2/2</i>'],
    ]);
    assert.deepEqual(table.classes, ['bold', '', '']);
    assert.equal(table.scripts, 0);
  });
});
