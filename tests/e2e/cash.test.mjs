// The cash-flow page on the real backend: the type filter against the day's cards, an OUT entry
// without category, the locked automatic rows, a credit payment's remainder shown as money,
// editing from the loaded day, a double Add, amounts typed at any speed, an answer for a date no
// longer shown, and the exact CSV.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { afterQueuedWork } from './support/page_clock.mjs';
import { recordToasts, recordedToasts } from './support/recorded_toasts.mjs';
import { expectText } from './support/settled.mjs';
import { PAGE_LOADS, underLoad, withPageLoad } from './support/page_load.mjs';
import { typeNumber, typingCases, typingSpeeds } from './support/typed_numbers.mjs';
import {
  addCash, addCustomer, addItem, apiCalls, cashRows, dialogClosed, placeOrder, recordApiCalls,
} from './support/ledger_pages.mjs';

const withCashPage = (host, body, options) => withBusinessPage(host, 'cash', '#cashDate', body, options);

// Moves the page to DATE through its date field and waits for that day's table title.
async function showDate(page, date, title) {
  await page.fill('#cashDate', date);
  await page.waitForSelector(`.cash-table-card .card-title:text-is("💵 Cash Flow - ${title}")`);
}

const tableIds = (page) => page.$$eval('#cash-flow-table tbody tr[data-entry-id]',
  (rows) => rows.map((row) => Number(row.dataset.entryId)));

const dayLines = (page) => page.$$eval('.cash-page .stat-change', (lines) => lines.map((line) => line.textContent));

const entriesOn = async (host, date) => (await cashRows(host)).filter((row) => row.date === date);

describe('cash-flow page', () => {
  let host;
  const ids = {};
  before(async () => {
    host = await startHost();
    ids.loan = await addCash(host, { date: '2026-03-02', type: 'IN', category: 'Loan', amount: 100 });
    ids.bare = await addCash(host, { date: '2026-03-02', type: 'OUT', amount: 40 });
    ids.rent = await addCash(host, { date: '2026-03-02', type: 'OUT', category: 'Rent', amount: 10 });
  });
  after(async () => { await host.stop(); });

  test('the Out filter narrows the table and its badge, not the day on the cards', async () => {
    await withCashPage(host, async (page) => {
      await showDate(page, '2026-03-02', 'Mar 2, 2026');
      await page.click('[data-type-filter="OUT"]');
      await expectText(page, '#cashEntryCount', '2 entries');
      assert.deepEqual((await tableIds(page)).sort(), [ids.bare, ids.rent].sort());
      assert.deepEqual(await dayLines(page),
        ['Today: +PKR 100.00', 'Today: -PKR 50.00', 'Net: +PKR 50.00 today', 'Today: +PKR 0.00 / -PKR 0.00']);
      await page.click('[data-action="clear-filter"]');
      assert.equal((await tableIds(page)).length, 3);
    });
  });

  test('an OUT entry without category is "Other" among the expenses and "-" in the table', async () => {
    await withCashPage(host, async (page) => {
      await showDate(page, '2026-03-02', 'Mar 2, 2026');
      const expenses = await page.$$eval('.cash-expenses-card .low-stock-item', (lines) => lines.map((line) =>
        [line.querySelector('.low-stock-name').textContent, line.querySelector('.low-stock-qty').textContent]));
      assert.deepEqual(expenses.sort(), [['Other', 'PKR 40.00'], ['Rent', 'PKR 10.00']]);
      const category = await page.textContent(`#cash-flow-table tr[data-entry-id="${ids.bare}"] td:nth-child(3)`);
      assert.equal(category, '-');
    });
  });

  test('a day without OUT entries has no expenses card', async () => {
    await addCash(host, { date: '2026-03-05', type: 'IN', category: 'Loan', amount: 5 });
    await withCashPage(host, async (page) => {
      await showDate(page, '2026-03-05', 'Mar 5, 2026');
      assert.equal(await page.$('.cash-expenses-card'), null);
    });
  });

  test('rows written by orders, sales and credit payments are locked; refunds and other rows are not', async () => {
    const cases = [
      ['Sales', 'Order #12: Bread x2', '🔒 From Order'],
      ['Sales', 'Sale: Bread x 3', '🔒 From Order'],
      ['Credit Payment', 'Partial credit payment for Order #12: Bread x2 (Remaining: 5)', '🔒 Credit Payment'],
      ['Sales', 'Sale #5', '✏️🗑️'],
      ['Sales Return', 'Refund for Order #12 (Full return)', '✏️🗑️'],
      ['Sale', 'Sale: Bread x 1', '✏️🗑️'],
    ];
    const rowIds = [];
    for (const [category, description] of cases) {
      rowIds.push(await addCash(host, { date: '2026-03-04', type: 'IN', category, amount: 5, description }));
    }
    await withCashPage(host, async (page) => {
      await showDate(page, '2026-03-04', 'Mar 4, 2026');
      for (const [index, [category, description, actions]] of cases.entries()) {
        const row = page.locator(`#cash-flow-table tr[data-entry-id="${rowIds[index]}"]`);
        assert.equal((await row.locator('.actions').textContent()).trim(), actions, `${category}: ${description}`);
        assert.equal(await row.locator('.cash-auto-badge').count(), actions.startsWith('🔒') ? 1 : 0, description);
      }
    });
  });

  test('a partial payment\'s remainder is stored at the cent and shows as money', async () => {
    const customer = await addCustomer(host, 'Hina', '0300-7654321');
    const item = await addItem(host, 'Dough', 7.19);
    const order = await placeOrder(host, { customerId: customer, lines: [[item, 1, 7.19]] });
    await invoke(host, 'credit_pay_partial', { orderId: order, amount: 4 });
    const stored = `Partial credit payment for Order #${order}: Dough x1 (Remaining: 3.19)`;
    const row = (await cashRows(host)).find((entry) => entry.description === stored);
    assert.ok(row, 'the payment\'s cash-book row');
    const [year, month, day] = row.date.split('-').map(Number);
    const title = new Date(year, month - 1, day).toLocaleDateString('en-US', { year: 'numeric', month: 'short', day: 'numeric' });
    await withCashPage(host, async (page) => {
      await showDate(page, row.date, title);
      const cells = page.locator(`#cash-flow-table tr[data-entry-id="${row.id}"] td`);
      assert.equal(await cells.nth(3).textContent(), '+PKR 4.00');
      assert.equal(await cells.nth(4).textContent(),
        `Partial credit payment for Order #${order}: Dough x1 (Remaining: PKR 3.19)`);
      const summary = await page.evaluate(() => CashPage.current.export.summaryDocument());
      assert.match(summary, new RegExp(`Order #${order}: Dough x1 \\(Remaining: PKR 3\\.19\\)</td>`));
      assert.match(summary, /<span>📥 Total Cash In:<\/span><span>PKR 4\.00<\/span>/);
    }, { locale: 'en-US' });
    assert.equal((await cashRows(host)).find((entry) => entry.id === row.id).description, stored);
  });

  test('editing takes the entry from the loaded day, without reading the whole cash book', async () => {
    await withCashPage(host, async (page) => {
      await showDate(page, '2026-03-02', 'Mar 2, 2026');
      await recordApiCalls(page);
      await page.click(`#cash-flow-table tr[data-entry-id="${ids.rent}"] button[title="Edit"]`);
      await page.waitForSelector('#cashEntryForm');
      assert.equal(await page.textContent('#modalTitle'), 'Edit Cash Entry');
      assert.deepEqual([await page.inputValue('#cashEntryAmount'), await page.inputValue('#cashEntryCategory')], ['10', 'Rent']);
      assert.deepEqual(await apiCalls(page), []);
    });
  });

  test('Add pressed twice while it runs writes one entry', async () => {
    await withCashPage(host, async (page) => {
      await page.click('[data-action="add-in"]');
      await page.fill('#cashEntryDate', '2026-03-06');
      await page.fill('#cashEntryAmount', '12.5');
      await page.evaluate(() => {
        const button = document.getElementById('cashEntrySubmitBtn');
        button.click();
        button.click();
      });
      await dialogClosed(page);
      await page.waitForSelector('.cash-table-card .card-title:text-is("💵 Cash Flow - Mar 6, 2026")');
    });
    assert.deepEqual((await entriesOn(host, '2026-03-06')).map((row) => row.amount), [12.5]);
  });

  for (const load of [null, ...PAGE_LOADS]) test(`an amount typed at ${typingSpeeds(load)} is stored as typed; a negative one is refused by the field${underLoad(load)}`, async () => {
    await withCashPage(host, (page) => withPageLoad(page, load, async () => {
      for (const { text, delay } of typingCases(load)) {
        const what = `${text} at ${delay} ms${underLoad(load)}`;
        await page.click('[data-action="add-in"]');
        await page.fill('#cashEntryDate', '2026-03-09');
        await page.fill('#cashEntryDescription', `Typed ${what}`);
        await typeNumber(page, '#cashEntryAmount', text, delay);
        assert.equal(await page.inputValue('#cashEntryAmount'), text, what);
        await page.click('#cashEntrySubmitBtn');
        if (Number(text) < 0) {
          assert.equal(await page.$eval('#cashEntryAmount', (field) => field.validity.rangeUnderflow), true, what);
          await page.click('[data-modal-action="close"]');
        }
        await dialogClosed(page);
        const stored = (await entriesOn(host, '2026-03-09')).filter((row) => row.description === `Typed ${what}`);
        assert.deepEqual(stored.map((row) => row.amount), Number(text) < 0 ? [] : [Number(text)], what);
      }
    }));
  });

  test('an answer for a date no longer shown is dropped', async () => {
    await withCashPage(host, async (page) => {
      // The first day's entries arrive only after the page has moved on to the second day.
      await page.evaluate(() => {
        const getByDate = window.api.cash.getByDate;
        window.api.cash.getByDate = (date) => (date !== '2026-03-05' ? getByDate(date)
          : new Promise((resolve) => {
            window.__releaseSlowDay = () => {
              const answer = getByDate(date);
              resolve(answer);
              return answer;
            };
          }));
      });
      await page.fill('#cashDate', '2026-03-05');
      await page.waitForFunction(() => typeof window.__releaseSlowDay === 'function');
      await page.evaluate(() => CashPage.reload('2026-03-02'));
      await page.waitForSelector('.cash-table-card .card-title:text-is("💵 Cash Flow - Mar 2, 2026")');
      await page.evaluate(() => window.__releaseSlowDay());
      await afterQueuedWork(page);
      assert.equal(await page.textContent('.cash-table-card .card-title'), '💵 Cash Flow - Mar 2, 2026');
      assert.equal((await tableIds(page)).length, 3);
    });
  });
});

describe('CSV export', () => {
  let host;
  before(async () => {
    host = await startHost();
    await addCash(host, { date: '2026-03-01', type: 'IN', category: 'Loan', amount: 100, description: 'said "hi", then\nleft' });
    await addCash(host, { date: '2026-03-01', type: 'OUT', amount: 40.5 });
    await addCash(host, { date: '2026-03-01', type: 'IN', category: 'Sales', amount: 7, description: 'Order #3: Tea x1' });
  });
  after(async () => { await host.stop(); });

  // The recording moment in Karachi (UTC+5, no summer time) in the British short forms.
  function karachiDateAndTime(createdAt) {
    const moment = new Date(Date.parse(`${createdAt.replace(' ', 'T')}Z`) + 5 * 3600 * 1000);
    const two = (value) => String(value).padStart(2, '0');
    return [`${two(moment.getUTCDate())}/${two(moment.getUTCMonth() + 1)}/${moment.getUTCFullYear()}`,
      `${two(moment.getUTCHours())}:${two(moment.getUTCMinutes())}:${two(moment.getUTCSeconds())}`];
  }

  test('writes the shown entries in their loaded order, quoted, with two-decimal money', async () => {
    const loaded = await invoke(host, 'cash_get_by_date', { date: '2026-03-01' });
    const expected = ['ID,Date,Time,Type,Category,Amount,Description,Source', ...loaded.map((row) => {
      const [date, time] = karachiDateAndTime(row.created_at);
      const amount = row.type === 'OUT' ? `-${row.amount.toFixed(2)}` : row.amount.toFixed(2);
      const description = (row.description ?? '').replace(/"/g, '""');
      const source = row.category === 'Sales' ? 'Auto' : 'Manual';
      return `"${row.id}","${date}","${time}","${row.type}","${row.category ?? ''}","${amount}","${description}","${source}"`;
    })].join('\n');
    await withCashPage(host, async (page) => {
      await recordToasts(page);
      await page.evaluate(() => {
        window.api.app.saveTextFile = async (payload) => {
          window.__saved = payload;
          return { success: true, path: '/tmp/cash.csv' };
        };
      });
      await showDate(page, '2026-03-01', 'Mar 1, 2026');
      await page.click('[data-action="csv"]');
      await page.waitForFunction(() => window.__saved !== undefined);
      const saved = await page.evaluate(() => window.__saved);
      assert.equal(saved.defaultFilename, 'cash_flow_2026-03-01.csv');
      assert.equal(saved.content, expected);
      assert.ok(saved.content.includes('"said ""hi"", then\nleft"'));
      assert.ok(saved.content.includes('"-40.50"') && saved.content.includes('"100.00"'));
      assert.deepEqual(await recordedToasts(page), ['CSV exported successfully!']);
    }, { timezoneId: 'Asia/Karachi', locale: 'en-GB' });
  });
});

describe('cash-flow page with online money', () => {
  test('online money has its own card and Method cell; the drawer\'s cards count the drawer only', async () => {
    const host = await startHost();
    try {
      const item = await addItem(host, 'Dough', 10);
      await placeOrder(host, { method: 'cash', lines: [[item, 2, 10]], date: '2026-03-05' });
      const online = await placeOrder(host, { method: 'online', lines: [[item, 3, 10]], date: '2026-03-05' });
      await addCash(host, { date: '2026-03-05', type: 'OUT', category: 'Rent', amount: 5 });
      await withCashPage(host, async (page) => {
        await showDate(page, '2026-03-05', 'Mar 5, 2026');
        assert.deepEqual(await dayLines(page),
          ['Today: +PKR 20.00', 'Today: -PKR 5.00', 'Net: +PKR 15.00 today', 'Today: +PKR 30.00 / -PKR 0.00']);
        const values = await page.$$eval('.cash-page .stat-value', (nodes) => nodes.map((node) => node.textContent));
        assert.deepEqual(values, ['PKR 20.00', 'PKR 5.00', 'PKR 15.00', 'PKR 30.00']);
        const row = (await cashRows(host)).find((entry) => entry.payment_method === 'online');
        assert.match(row.description, new RegExp(`^Order #${online}: `));
        const cells = page.locator(`#cash-flow-table tr[data-entry-id="${row.id}"] td`);
        assert.equal(await cells.nth(6).textContent(), 'Online');
        assert.equal((await tableIds(page)).length, 3);
      });
    } finally {
      await host.stop();
    }
  });
});
