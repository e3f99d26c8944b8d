// Utils: money and counts in the current locale, database timestamps read as UTC and business
// dates kept on their day, on computers east and west of UTC; escaping and the small helpers.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { openToolkit } from './support/toolkit_page.mjs';

let host;
const pages = {};

// Karachi is five hours ahead of UTC all year; New York is four hours behind it in April.
const zones = { east: 'Asia/Karachi', west: 'America/New_York' };

before(async () => {
  host = await startHost();
  for (const [side, timezoneId] of Object.entries(zones)) {
    pages[side] = await openToolkit(host, { timezoneId, clock: new Date('2026-04-27T10:00:00Z') });
  }
});

after(async () => {
  for (const { browser } of Object.values(pages)) await browser.close();
  await host?.stop();
});

// [operation, arguments, expected], run in the page of one side.
async function check(side, cases) {
  const results = await pages[side].page.evaluate(
    (cases) => cases.map(([name, args]) => Utils[name](...args)), cases);
  cases.forEach(([name, args, expected], index) => {
    assert.equal(results[index], expected, `${side}: ${name}(${args.map((arg) => JSON.stringify(arg)).join(', ')})`);
  });
}

describe('Utils', () => {
  test('formats money with the currency as a plain prefix and two decimals, rounded to cents first', () => check('east', [
    ['formatCurrency', [3.1900000000000004], 'PKR 3.19'],
    ['formatCurrency', [90.5], 'PKR 90.50'],
    ['formatCurrency', [-3], 'PKR -3.00'],
    ['formatCurrency', [0], 'PKR 0.00'],
    ['formatCurrency', [-0.001], 'PKR 0.00'],
    ['formatCurrency', [1234567890.5], 'PKR 1,234,567,890.50'],
    ['formatCurrency', [1e15], 'PKR 1,000,000,000,000,000.00'],
    ['formatCurrency', [1234.5, 'PKR', 'de-DE'], 'PKR 1.234,50'],
    ['formatCurrency', [12], 'PKR 12.00'],
    ['formatCurrency', [12, 'USD'], 'USD 12.00'],
    ['formatCurrency', [1234.5], 'PKR 1,234.50'],
    ['formatCurrency', [1234], 'PKR 1,234.00'],
    ['formatCurrency', [1.005], 'PKR 1.01'],
    ['formatCurrency', [2.675], 'PKR 2.68'],
    ['formatCurrency', [4.015], 'PKR 4.02'],
    ['formatCurrency', [0.1 + 0.2], 'PKR 0.30'],
    ['formatCurrency', [2.55], 'PKR 2.55'],
    ['formatCurrency', [' 7.5 '], 'PKR 7.50'],
    ['formatCurrency', [-1234.5], 'PKR -1,234.50'],
    ['formatCurrency', [null], 'PKR 0.00'],
    ['formatCurrency', [undefined], 'PKR 0.00'],
    ['formatCurrency', ['abc'], 'PKR 0.00'],
    ['formatCurrency', [Infinity], 'PKR 0.00'],
  ]));

  test('formats counts with grouping and at most three decimals', () => check('west', [
    ['formatNumber', [1234.5678], '1,234.568'],
    ['formatNumber', ['7'], '7'],
    ['formatNumber', ['abc'], '0'],
    ['formatNumber', [null], '0'],
  ]));

  test('shows a database timestamp in local time and a business date on its own day', async () => {
    const expected = {
      east: { dateTime: 'Apr 27, 2026, 08:30 PM', time: '08:30 PM', hours: 20 },
      west: { dateTime: 'Apr 27, 2026, 11:30 AM', time: '11:30 AM', hours: 11 },
    };
    for (const [side, shown] of Object.entries(expected)) {
      await check(side, [
        ['formatDateTime', ['2026-04-27 15:30:00'], shown.dateTime],
        ['formatTime', ['2026-04-27 15:30:00'], shown.time],
        ['formatDate', ['2026-04-27'], 'Apr 27, 2026'],
        ['getDayName', ['2026-04-27'], 'Mon'],
        ['formatDateInput', ['2026-04-27'], '2026-04-27'],
        ['formatDate', ['2026-01-01'], 'Jan 1, 2026'],
      ]);
      const hours = await pages[side].page.evaluate(() => Utils.parseDate('2026-04-27 15:30:00').getHours());
      assert.equal(hours, shown.hours, side);
    }
  });

  test('writes the kept date styles and counts exactly as the web view\'s own toLocale texts', async () => {
    // [style, the toLocale method and its options that it stands for]
    const styles = [
      ['numericDate', 'toLocaleDateString'],
      ['numericTime', 'toLocaleTimeString'],
      ['numericDateTime', 'toLocaleString'],
      ['time', 'toLocaleTimeString', { hour: '2-digit', minute: '2-digit' }],
      ['timeWithSeconds', 'toLocaleTimeString', { hour: '2-digit', minute: '2-digit', second: '2-digit' }],
      ['dayAndTime', 'toLocaleString', { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }],
    ];
    const locales = ['en-US', 'en-GB', 'de-DE', 'ur-PK', 'ar-SA', null];
    for (const side of Object.keys(zones)) {
      const mismatches = await pages[side].page.evaluate(([styles, locales]) => {
        const moment = Utils.parseDate('2026-04-27 15:30:05');
        const found = [];
        for (const locale of locales) {
          // null stands for no locale given: the web view's own default.
          const kept = locale === null ? Utils.WEB_VIEW_LOCALE : locale;
          const given = locale === null ? undefined : locale;
          for (const [style, method, options] of styles) {
            const shown = Utils.formatMoment(moment, style, kept);
            // Every kept style writes the Gregorian calendar, whatever the locale's own.
            const own = moment[method](given, { ...options, calendar: 'gregory' });
            if (shown !== own) found.push(`${style} ${locale}: ${shown} != ${own}`);
          }
          const count = Utils.formatNumber(1234.5678, kept);
          if (count !== (1234.5678).toLocaleString(given)) found.push(`count ${locale}: ${count}`);
        }
        return found;
      }, [styles, locales]);
      assert.deepEqual(mismatches, [], side);
    }
  });

  test('hands a timestamp with a fraction of a second to the standard date reading', async () => {
    const read = await pages.east.page.evaluate(() => {
      const text = '2026-04-27 15:30:00.5';
      return Utils.parseDate(text).getTime() === new Date(text).getTime();
    });
    assert.equal(read, true);
  });

  test('shows no date and an unreadable date as empty text', async () => {
    const inputs = [null, undefined, '', 0, false, 'not a date', '2026-13-01'];
    const cases = ['formatDate', 'formatDateTime', 'formatTime', 'getDayName']
      .flatMap((name) => inputs.map((input) => [name, [input], '']));
    await check('west', cases);
    await check('west', [['formatDateInput', ['garbage'], '']]);
  });

  test('writes local calendar days for fields and queries', async () => {
    const days = await pages.west.page.evaluate(() => [
      Utils.toLocalISODate(new Date(2026, 2, 5)),
      Utils.formatDateInput() === Utils.getToday(),
      Utils.formatDateInput(new Date(2026, 11, 31, 23, 59)),
    ]);
    assert.deepEqual(days, ['2026-03-05', true, '2026-12-31']);
  });

  test('gives the new local day one minute after midnight while UTC is still on the day before', async () => {
    const { page } = pages.east;
    await page.clock.setFixedTime(new Date('2026-04-26T19:01:00Z'));
    const days = await page.evaluate(() => [Utils.getToday(), new Date().toISOString().slice(0, 10)]);
    assert.deepEqual(days, ['2026-04-27', '2026-04-26']);
  });

  test('calls a debounced function once, the wait after the last call of a burst, with its arguments', async () => {
    const { page } = pages.west;
    await page.evaluate(() => {
      window.__debounced = [];
      window.__wrapper = Utils.debounce((...args) => window.__debounced.push(args), 300);
      window.__wrapper('first');
    });
    await page.clock.runFor(100);
    await page.evaluate(() => window.__wrapper('second'));
    await page.clock.runFor(100);
    await page.evaluate(() => window.__wrapper('third', 3));
    await page.clock.runFor(299);
    assert.deepEqual(await page.evaluate(() => window.__debounced), []);
    await page.clock.runFor(1);
    assert.deepEqual(await page.evaluate(() => window.__debounced), [['third', 3]]);
    await page.clock.runFor(1000);
    assert.equal(await page.evaluate(() => window.__debounced.length), 1);
  });

  test('escapes the five markup characters and nothing else', () => check('east', [
    ['escapeHtml', [null], ''],
    ['escapeHtml', [undefined], ''],
    ['escapeHtml', [`Tom & "Jerry's" <b>`], 'Tom &amp; &quot;Jerry&#39;s&quot; &lt;b&gt;'],
    ['escapeHtml', ['&amp;'], '&amp;amp;'],
    ['escapeHtml', ['plain letters'], 'plain letters'],
    ['escapeHtml', [12.5], '12.5'],
  ]));

  test('capitalizes the first character only', () => check('east', [
    ['capitalize', [''], ''],
    ['capitalize', [undefined], ''],
    ['capitalize', ['a'], 'A'],
    ['capitalize', ['active item'], 'Active item'],
  ]));

  test('makes identifiers of the time and random digits in base 36', async () => {
    const ids = await pages.east.page.evaluate(() => [Utils.generateId(), Utils.generateId()]);
    for (const id of ids) assert.match(id, /^[0-9a-z]{9,}$/);
    assert.notEqual(ids[0], ids[1]);
  });
});
