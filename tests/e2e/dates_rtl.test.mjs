// Dates in the right-to-left languages on the sample data: in a web view whose Saudi Arabic
// writes Hijri dates by default, every date the pages show in Arabic is a Gregorian one; the date
// fields lay out their parts left to right, so they do not read backwards; Arabic screens write
// one set of digits; and the dashboard's
// day-step arrows point the way the day steps go on screen.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { seededHost, withBusinessPage } from './support/catalogue_pages.mjs';
import { invoke } from './support/host.mjs';
import { countPendingCommands, pageSettled } from './support/pending_commands.mjs';

const NAVIGATION = ['dashboard', 'items', 'customers', 'credits', 'production', 'sales', 'salesHistory',
  'cash', 'reports', 'settings'];
// The mark an Arabic Hijri date ends with.
const HIJRI_ERA = 'هـ';

let host;
before(async () => {
  host = await seededHost();
  await invoke(host, 'settings_update_credit_enabled', { enabled: true });
});
after(async () => { await host.stop(); });

function withLanguage(code, pageName, ready, body, options) {
  return invoke(host, 'settings_update_language', { language: code })
    .then(() => withBusinessPage(host, pageName, ready, body, options));
}

// Installed before the page's scripts: the web view of a system whose Saudi Arabic counts in the
// Hijri calendar unless a calendar is asked for, as older ICU data does.
function hijriByDefault() {
  const Real = Intl.DateTimeFormat;
  const saudi = (locales) => [].concat(locales ?? []).some((tag) => /^ar-SA(?!.*-u-.*ca-)/i.test(String(tag)));
  function DateTimeFormat(locales, options) {
    const wanted = options && options.calendar ? options : { ...options, calendar: saudi(locales) ? 'islamic-umalqura' : undefined };
    return new Real(locales, wanted);
  }
  DateTimeFormat.prototype = Real.prototype;
  DateTimeFormat.supportedLocalesOf = Real.supportedLocalesOf;
  Intl.DateTimeFormat = DateTimeFormat;
}

// The visible texts under the main area that hold the Hijri era mark.
function hijriTexts(mark) {
  const found = [];
  const walker = document.createTreeWalker(document.querySelector('.main-content'), NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) {
    const node = walker.currentNode;
    if (node.textContent.includes(mark) && node.parentElement.getClientRects().length > 0) found.push(node.textContent.trim());
  }
  return found;
}

test('in Arabic every page shows its dates in the Gregorian calendar', async () => {
  const options = { initScripts: [[hijriByDefault], [countPendingCommands]] };
  await withLanguage('ar', 'dashboard', '#dashboardDate', async (page) => {
    const fake = await page.evaluate(() => new Intl.DateTimeFormat('ar-SA', { year: 'numeric' }).format(new Date()));
    assert.ok(fake.includes(HIJRI_ERA), `the web view writes Hijri dates by default: ${fake}`);
    const year = await page.evaluate(() => new Intl.NumberFormat(i18n.getLocale(), { useGrouping: false }).format(new Date().getFullYear()));
    assert.ok((await page.textContent('#currentDate')).includes(year), 'the header names the Gregorian year');
    const found = [];
    for (const name of NAVIGATION) {
      await page.evaluate((pageName) => app.navigateTo(pageName), name);
      assert.equal(await pageSettled(page), true, `${name} is still loading`);
      if (name === 'dashboard') {
        await page.click('[data-dashboard-action="previous"]');
        assert.equal(await pageSettled(page), true);
      }
      for (const text of await page.evaluate(hijriTexts, HIJRI_ERA)) found.push(`${name}: ${text}`);
    }
    assert.deepEqual(found, []);
  }, options);
});

describe('date fields and day steps', () => {
  // [page, a field or button it is ready by]
  const pages = [
    ['dashboard', '#dashboardDate'],
    ['salesHistory', '#historyStartDate'],
    ['cash', '#cashDate'],
    ['reports', '#reportDate'],
  ];
  for (const code of ['ar', 'ur']) {
    test(`in ${code} every date field lays out its parts left to right`, async () => {
      await invoke(host, 'settings_update_language', { language: code });
      await withBusinessPage(host, pages[0][0], pages[0][1], async (page) => {
        const found = [];
        for (const [name, ready] of pages) {
          await page.evaluate((pageName) => app.navigateTo(pageName), name);
          await page.waitForSelector(ready);
          found.push(...await page.$$eval('input[type="date"]', (fields, pageName) => fields
            .filter((field) => field.getClientRects().length > 0)
            .map((field) => `${pageName} #${field.id}: ${getComputedStyle(field).direction}`), name));
        }
        assert.ok(found.length >= pages.length, found.join(', '));
        assert.deepEqual(found.filter((line) => !line.endsWith(': ltr')), []);
      });
    });
  }

  // [page, the previous-day button, the next-day button, a step that makes both take a click]
  const daySteps = [
    ['dashboard', '[data-dashboard-action="previous"]', '[data-dashboard-action="next"]', async (page) => {
      await page.click('[data-dashboard-action="previous"]');
      await page.waitForSelector('[data-dashboard-action="next"]:not([disabled])');
    }],
    ['salesHistory', '[data-history-action="prev"]', '[data-history-action="next"]'],
  ];
  for (const code of ['en', 'ar', 'ur']) {
    for (const [name, previousButton, nextButton, ready] of daySteps) {
      test(`in ${code} the ${name} page's day steps run the reading way and their arrows point outwards`, async () => {
        await withLanguage(code, name, previousButton, async (page) => {
          if (ready) await ready(page);
          const [previous, next] = await page.evaluate((buttons) => buttons.map((selector) => {
            const button = document.querySelector(selector);
            const arrow = /[◀▶←→]/.exec(button.textContent)[0];
            return { left: button.getBoundingClientRect().left, pointsLeft: '◀←'.includes(arrow) };
          }), [previousButton, nextButton]);
          const previousOnLeft = previous.left < next.left;
          assert.equal(previousOnLeft, code === 'en', 'the earlier day stands at the start of the reading way');
          assert.equal(previous.pointsLeft, previousOnLeft, 'the previous-day arrow');
          assert.equal(next.pointsLeft, !previousOnLeft, 'the next-day arrow');
        });
      });
    }
  }
});

// The visible texts of the header and the main area that hold digits, and the sets they use.
function digitSets() {
  const sets = { western: /[0-9]/, arabicIndic: /[\u0660-\u0669]/, extended: /[\u06f0-\u06f9]/ };
  const found = [];
  for (const root of document.querySelectorAll('.page-header, .main-content')) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) {
      const node = walker.currentNode;
      if (node.parentElement.getClientRects().length === 0 || node.parentElement.closest('script, style')) continue;
      const used = Object.keys(sets).filter((name) => sets[name].test(node.textContent));
      if (used.length > 0) found.push([used.join('+'), node.textContent.trim()]);
    }
  }
  for (const field of document.querySelectorAll('.main-content input')) {
    if (field.getClientRects().length > 0 && /[0-9]/.test(field.value)) found.push(['western', field.value]);
  }
  return found;
}

test('in Arabic each page writes its figures, dates and fields in western digits only', async () => {
  await withLanguage('ar', 'dashboard', '#dashboardDate', async (page) => {
    const mixed = [];
    let western = 0;
    for (const name of NAVIGATION) {
      await page.evaluate((pageName) => app.navigateTo(pageName), name);
      assert.equal(await pageSettled(page), true, `${name} is still loading`);
      for (const [sets, text] of await page.evaluate(digitSets)) {
        if (sets === 'western') western += 1;
        else mixed.push(`${name}: ${sets}: ${text}`);
      }
    }
    assert.deepEqual(mixed, []);
    assert.ok(western > 20, `${western} texts with digits`);
  }, { initScripts: [[countPendingCommands]] });
});
