// SortableTable: orderings by column type, ties, the header's indicator and the click cycle, and
// a long table drawn a window at a time.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { openToolkit } from './support/toolkit_page.mjs';

let host;
let browser;
let page;

before(async () => {
  host = await startHost();
  // Date-only texts are read as UTC midnight and timestamps as local time: pin the zone.
  ({ browser, page } = await openToolkit(host, { timezoneId: 'UTC' }));
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

const columns = [
  { key: 'name', label: 'Name', sortable: true },
  { key: 'qty', label: 'Qty', sortable: true, type: 'number', width: '60px' },
  { key: 'date', label: 'Date', sortable: true, type: 'date' },
  { key: 'pic', label: 'Picture' },
];

// The ids of the rows in the order of the given sort, as getSortedData gives them.
function order(rows, sortKey, sortDir = 'asc') {
  return page.evaluate(([columns, rows, sortKey, sortDir]) => new SortableTable({
    columns, data: rows, defaultSortKey: sortKey, defaultSortDir: sortDir,
  }).getSortedData().map((row) => row.id), [columns, rows, sortKey, sortDir]);
}

describe('SortableTable', () => {
  const numbers = [
    { id: 'a', qty: 5 }, { id: 'b', qty: 'abc' }, { id: 'c', qty: null }, { id: 'd', qty: '12' },
    { id: 'e', qty: 0 }, { id: 'f', qty: -1 }, { id: 'g' },
  ];
  const dates = [
    { id: 'a', date: '2026-04-27' }, { id: 'b', date: '' }, { id: 'c', date: 'soon' },
    { id: 'd', date: '2026-04-26 23:00:00' }, { id: 'e', date: '2025-12-31' },
  ];
  const texts = [
    { id: 'a', name: 'Sales' }, { id: 'b', name: 'rent' }, { id: 'c', name: '9' }, { id: 'd', name: '10' },
    { id: 'e', name: null }, { id: 'f', name: 'é' }, { id: 'g', name: 'z' }, { id: 'h', name: 'RENT' },
  ];

  // [what, rows, sort key, direction, expected ids]
  const cases = [
    ['numbers, unreadable ones among the zeros', numbers, 'qty', 'asc', ['f', 'b', 'c', 'e', 'g', 'a', 'd']],
    ['numbers descending, ties still in stored order', numbers, 'qty', 'desc', ['d', 'a', 'b', 'c', 'e', 'g', 'f']],
    ['dates, empty and unreadable ones first', dates, 'date', 'asc', ['b', 'c', 'e', 'd', 'a']],
    ['dates descending, empty and unreadable ones last', dates, 'date', 'desc', ['a', 'd', 'e', 'b', 'c']],
    ['texts without case or locale collation', texts, 'name', 'asc', ['e', 'd', 'c', 'b', 'h', 'a', 'g', 'f']],
    ['no sort column', texts, null, 'asc', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h']],
    ['a sort column that names no column', texts, 'missing', 'asc', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h']],
  ];
  for (const [what, rows, key, dir, expected] of cases) {
    test(`orders ${what}`, async () => {
      assert.deepEqual(await order(rows, key, dir), expected);
    });
  }

  test('never reorders the stored rows', async () => {
    const stored = await page.evaluate((columns) => {
      const table = new SortableTable({ columns, data: [{ id: 2, qty: 2 }, { id: 1, qty: 1 }], defaultSortKey: 'qty' });
      table.getSortedData();
      return table.data.map((row) => row.id);
    }, columns);
    assert.deepEqual(stored, [2, 1]);
  });

  test('marks no header without a sort column, and only the sort column with its arrow', async () => {
    const headers = await page.evaluate((columns) => {
      const cells = (options) => {
        const row = document.createElement('tr');
        row.innerHTML = new SortableTable({ columns, ...options }).renderHeader();
        return [...row.children].map((cell) => [cell.className, cell.textContent, cell.getAttribute('style')]);
      };
      return [cells({}), cells({ defaultSortKey: 'qty', defaultSortDir: 'desc' })];
    }, columns);
    assert.deepEqual(headers[0], [
      ['sortable-th', 'Name', 'cursor:pointer;'], ['sortable-th', 'Qty', 'width:60px;cursor:pointer;'],
      ['sortable-th', 'Date', 'cursor:pointer;'], ['', 'Picture', null],
    ]);
    assert.deepEqual(headers[1][1], ['sortable-th sort-active', 'Qty ▼', 'width:60px;cursor:pointer;']);
    assert.equal(headers[1][0][1], 'Name');
  });

  test('flips the direction on the same column and starts another column ascending', async () => {
    const states = await page.evaluate((columns) => {
      const host = document.createElement('div');
      document.body.appendChild(host);
      const seen = [];
      const table = new SortableTable({
        columns, data: [{ id: 1, name: 'b', qty: 1 }, { id: 2, name: 'a', qty: 2 }],
        defaultSortKey: 'name', defaultSortDir: 'asc',
        onSort: (rows) => {
          seen.push([table.sortKey, table.sortDir, rows.map((row) => row.id)]);
          host.innerHTML = table.render();
          table.attachSortHandlers(host);
        },
        renderRow: (row) => `<tr><td>${row.id}</td></tr>`,
      });
      host.innerHTML = table.render();
      table.attachSortHandlers(host);
      const click = (key) => host.querySelector(`th[data-sort-key="${key}"]`).click();
      click('name');
      click('name');
      click('qty');
      const active = host.querySelector('.sort-active').textContent;
      host.remove();
      return { seen, active };
    }, columns);
    assert.deepEqual(states.seen, [['name', 'desc', [1, 2]], ['name', 'asc', [2, 1]], ['qty', 'asc', [1, 2]]]);
    assert.equal(states.active, 'Qty ▲');
  });

  test('adds no listeners when the container does not hold the table', async () => {
    const sorted = await page.evaluate((columns) => {
      let calls = 0;
      const table = new SortableTable({ columns, data: [{ id: 1 }], tableId: 'elsewhere', onSort: () => { calls += 1; } });
      const holder = document.createElement('div');
      holder.innerHTML = table.render();
      table.attachSortHandlers(document.createElement('div'));
      holder.querySelector('.sortable-th').click();
      return calls;
    }, columns);
    assert.equal(sorted, 0);
  });

  test('renders the empty state instead of a table when there are no rows', async () => {
    const empty = await page.evaluate((columns) => [
      new SortableTable({ columns }).render(),
      new SortableTable({ columns, emptyText: 'Nothing here', emptyIcon: '📦', emptyAction: '<button>Add</button>' }).render(),
    ], columns);
    assert.equal(empty[0], '<div class="empty-state"><div class="empty-state-icon">📭</div><div class="empty-state-text">No data available</div></div>');
    assert.match(empty[1], /📦.*Nothing here.*<button>Add<\/button>/);
  });

  test('numbers the tables made without an id', async () => {
    const ids = await page.evaluate((columns) => {
      const first = new SortableTable({ columns }).tableId;
      const named = new SortableTable({ columns, tableId: 'items-table' }).tableId;
      const second = new SortableTable({ columns, tableId: '' }).tableId;
      return [first, named, second];
    }, columns);
    const next = Number(ids[0].slice(3)) + 1;
    assert.match(ids[0], /^st-\d+$/);
    assert.deepEqual(ids.slice(1), ['items-table', `st-${next}`]);
  });
});

describe('SortableTable drawn a window at a time', () => {
  // A scrolling box 400 px high holding a mounted table of COUNT rows, each with a button; the
  // rows are numbered by their stored position in data-row.
  const mountLong = (count, options = {}) => page.evaluate(([count, options]) => {
    document.getElementById('longTableBox')?.remove();
    const box = document.createElement('div');
    box.id = 'longTableBox';
    box.style.cssText = 'position:fixed;inset:0 auto auto 0;width:600px;height:400px;overflow:auto;z-index:5;background:#fff';
    const holder = document.createElement('div');
    box.appendChild(holder);
    document.body.appendChild(box);
    const rows = Array.from({ length: count }, (_, index) => ({ id: index, qty: count - index }));
    const mount = () => table.mount(holder);
    const table = new SortableTable({
      columns: [{ key: 'id', label: 'Id', sortable: true, type: 'number' }, { key: 'qty', label: 'Qty', sortable: true, type: 'number' }],
      data: rows, tableId: 'long-table', ...options,
      renderRow: (row) => `<tr data-row="${row.id}"><td>${row.id}</td><td><button>${row.qty}</button></td></tr>`,
      onSort: () => mount(),
    });
    mount();
  }, [count, options]);

  const drawn = () => page.evaluate(() => {
    const rows = [...document.querySelectorAll('#long-table tbody tr[data-row]')];
    const box = document.getElementById('longTableBox');
    return {
      count: rows.length,
      first: rows.length ? Number(rows[0].dataset.row) : null,
      last: rows.length ? Number(rows[rows.length - 1].dataset.row) : null,
      rowHeight: rows.length
        ? (rows[rows.length - 1].getBoundingClientRect().bottom - rows[0].getBoundingClientRect().top) / rows.length : 0,
      bodyHeight: document.querySelector('#long-table tbody').getBoundingClientRect().height,
      scrollHeight: box.scrollHeight,
    };
  });

  const scrollTo = (top) => page.evaluate((top) => new Promise((resolve) => {
    const box = document.getElementById('longTableBox');
    box.addEventListener('scroll', () => resolve(), { once: true });
    box.scrollTop = top;
  }), top);

  after(() => page.evaluate(() => document.getElementById('longTableBox')?.remove()));

  test('draws only the rows near the view, while the body keeps the height of every row', async () => {
    await mountLong(10000);
    const shown = await drawn();
    assert.equal(shown.first, 0);
    assert.ok(shown.count > 10 && shown.count < 300, `drew ${shown.count} rows`);
    assert.ok(Math.abs(shown.bodyHeight - 10000 * shown.rowHeight) < 0.01 * shown.bodyHeight,
      `body ${shown.bodyHeight}px for rows of ${shown.rowHeight}px`);
  });

  test('scrolling to the middle draws the rows there and drops those at the top', async () => {
    await mountLong(10000);
    const { rowHeight, bodyHeight } = await drawn();
    await scrollTo(bodyHeight / 2);
    const shown = await drawn();
    assert.ok(shown.first > 4000 && shown.last < 6000 && shown.first <= 5000 && shown.last >= 5000,
      `drew rows ${shown.first} to ${shown.last}`);
    assert.ok(Math.abs(shown.bodyHeight - 10000 * rowHeight) < 0.01 * shown.bodyHeight);
  });

  test('sorts every row, not only the drawn ones', async () => {
    await mountLong(10000);
    await page.click('#long-table th[data-sort-key="id"]');
    await page.click('#long-table th[data-sort-key="id"]');
    assert.equal((await drawn()).first, 9999);
    await page.click('#long-table th[data-sort-key="qty"]');
    assert.equal((await drawn()).first, 9999);
  });

  test('Tab walks on past the rows drawn first, and the focused row stays drawn', async () => {
    await mountLong(10000);
    const { count } = await drawn();
    await page.focus('#long-table tr[data-row="0"] button');
    for (let step = 0; step < count + 5; step += 1) await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.closest('tr')?.dataset.row);
    assert.equal(focused, String(count + 5));
  });

  // The focused row and whether its control is wholly inside the scrolling box.
  const focusedRow = () => page.evaluate(() => {
    const active = document.activeElement;
    const box = document.getElementById('longTableBox').getBoundingClientRect();
    const rect = active.getBoundingClientRect();
    return { row: Number(active.closest('tr')?.dataset.row), shown: rect.top >= box.top && rect.bottom <= box.bottom };
  });

  test('PageDown, PageUp, Home and End move the focus through the rows, drawing and showing the row reached', async () => {
    await mountLong(1000);
    const { rowHeight } = await drawn();
    const view = Math.floor(400 / rowHeight) - 1;
    // [keys from row 0, row focused afterwards]
    const cases = [
      [['End'], 999],
      [['End', 'Home'], 0],
      [['PageDown'], view],
      [['PageDown', 'PageDown', 'PageUp'], view],
      [['PageUp'], 0],
      [['End', 'PageDown'], 999],
      [['End', 'PageUp'], 999 - view],
      [['Shift+PageDown'], 0],
    ];
    for (const [keys, row] of cases) {
      await page.evaluate(() => { document.getElementById('longTableBox').scrollTop = 0; });
      await page.focus('#long-table tr[data-row="0"] button');
      for (const key of keys) await page.keyboard.press(key);
      assert.deepEqual(await focusedRow(), { row, shown: true }, keys.join(' '));
    }
  });

  test('row 50 of a long list is a view of rows per PageDown from the first row', async () => {
    await mountLong(1000);
    const view = Math.floor(400 / (await drawn()).rowHeight) - 1;
    await page.evaluate(() => { document.getElementById('longTableBox').scrollTop = 0; });
    await page.focus('#long-table tr[data-row="0"] button');
    let presses = 0;
    while ((await focusedRow()).row < 50) {
      await page.keyboard.press('PageDown');
      presses += 1;
    }
    assert.equal(presses, Math.ceil(50 / view), `${presses} presses of ${view} rows`);
  });

  test('shows the empty state instead of a table when mounted without rows', async () => {
    await mountLong(0, { emptyText: 'Nothing here' });
    assert.equal(await page.evaluate(() => document.querySelector('#longTableBox .empty-state-text').textContent), 'Nothing here');
    assert.equal(await page.evaluate(() => document.getElementById('long-table')), null);
  });
});
