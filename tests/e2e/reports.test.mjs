// The reports page on the real backend: one report for two presses with its button down
// meanwhile and the new day in the history at once, a failing report said with its button given
// back, opening through the desktop (and a moved file said), the picked day and period kept over
// redraws, a long period report with its progress while the page stays in use, Drive not
// connected, each report announced by a toast that opens it on request, custom dates typed with
// the keyboard, the periods' first days, and a long PDF's pages written with its Cancel.

import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, runSql, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { stopClockAt } from './support/page_clock.mjs';
import { interceptCommands } from './support/sales_history.mjs';
import { expectSettled, expectText, expectValue } from './support/settled.mjs';

const withReports = (host, body, options) => withBusinessPage(host, 'reports', '.reports-page', body, options);

// Every command answered is counted in window.__answered; the named ones wait for __release.
const holding = (...names) => ({ initScripts: [[interceptCommands, { hold: names }]] });

const answered = (page, name, count) =>
  expectSettled(page, (command) => window.__answered[command] ?? 0, name, count);

const lastToast = (page) => page.evaluate(() => window.__toasts.slice(-1)[0] ?? null);

const disabled = (page, selector) => page.$eval(selector, (node) => node.disabled);

async function pickDay(page, date) {
  await page.fill('#reportDate', date);
  await expectSettled(page, (wanted) => Boolean(document.querySelector(`[data-reports-action="excel:${wanted}"]`)), date, true);
}

// Types DIGITS into a date field from its first part, the month, where a person clicks to start.
async function typeDate(page, selector, digits) {
  await page.click(selector, { position: { x: 8, y: 10 } });
  await page.keyboard.type(digits, { delay: 30 });
}

async function platformLog(file) {
  const text = await readFile(file, 'utf8').catch(() => '');
  return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

describe('reports page', () => {
  let host;
  let dir;
  let log;
  before(async () => {
    dir = await mkdtemp(join(tmpdir(), 'tillora-reports-'));
    log = join(dir, 'platform.log');
    host = await startHost({ env: { TILLORA_TEST_PLATFORM_LOG: log } });
  });
  after(async () => {
    await host.stop();
    await rm(dir, { recursive: true, force: true });
  });

  test('two presses make one report, the button is down meanwhile, a later pick stays, the day shows at once', async () => {
    await withReports(host, async (page) => {
      await pickDay(page, '2026-03-01');
      const button = '[data-reports-action="excel:2026-03-01"]';
      await page.click(button);
      await page.click(button, { force: true });
      await expectSettled(page, (found) => document.querySelector(found).disabled, button, true);
      // Another day picked while the first runs: its own button is free, and the answer leaves it picked.
      await pickDay(page, '2026-03-02');
      assert.equal(await disabled(page, '[data-reports-action="excel:2026-03-02"]'), false);
      await page.evaluate(() => window.__release('reports_generate'));
      await expectText(page, '#toastContainer .toast-action', 'Open');
      await expectSettled(page, () => [...document.querySelectorAll('#report-history-table tbody tr')].map((row) => row.dataset.reportDate),
        null, ['2026-03-01']);
      await expectValue(page, '#reportDate', '2026-03-02');
      assert.equal(await page.evaluate(() => window.__answered.reports_generate), 1);
      await page.click('#toastContainer .toast-action');
      await answered(page, 'reports_open_file', 1);
      const opened = await platformLog(log);
      assert.match(opened.at(-1).open_path, /Business_Report_2026-03-01\.xlsx$/);
      await pickDay(page, '2026-03-01');
      assert.equal(await disabled(page, '[data-reports-action="excel:2026-03-01"]'), false);
    }, holding('reports_generate'));
  });

  test('a failing report says why and gives its button back', async () => {
    // A file where the day's month folder belongs: the report cannot be written.
    await mkdir(join(host.dataDir, 'reports', '2025'), { recursive: true });
    await writeFile(join(host.dataDir, 'reports', '2025', '07'), 'not a folder');
    await withReports(host, async (page) => {
      await pickDay(page, '2025-07-01');
      await page.click('[data-reports-action="pdf:2025-07-01"]');
      await expectSettled(page, () => window.__toasts.slice(-1)[0] ?? null, null,
        'Error generating PDF report: Not a directory');
      assert.equal(await disabled(page, '[data-reports-action="pdf:2025-07-01"]'), false);
    });
  });

  test('the folder and a history file open through the desktop; a moved file and no Drive are said', async () => {
    const report = await invoke(host, 'reports_generate', { date: '2026-02-01' });
    await withReports(host, async (page) => {
      const seen = (await platformLog(log)).length;
      await page.click('[data-reports-action="folder"]');
      await answered(page, 'reports_open_folder', 1);
      await page.click(`tr[data-report-date="2026-02-01"] [data-reports-action^="open:"]`);
      await answered(page, 'reports_open_file', 1);
      assert.deepEqual((await platformLog(log)).slice(seen).map((line) => line.open_path),
        [join(host.dataDir, 'reports'), report.filePath]);
      await rm(report.filePath);
      await page.click(`tr[data-report-date="2026-02-01"] [data-reports-action^="open:"]`);
      await expectSettled(page, () => window.__toasts.slice(-1)[0] ?? null, null,
        'Could not open report. File may have been moved or deleted.');
      await page.click('[data-reports-action="sync"]');
      await expectSettled(page, () => window.__toasts.slice(-1)[0] ?? null, null,
        'Google Drive is not connected. Please connect in Settings.');
    }, holding());
  });

  test('the picked day, the period, the custom dates and the sort survive redraws', async () => {
    await withReports(host, async (page) => {
      await pickDay(page, '2026-03-01');
      await page.click('[data-range="month"]');
      await expectSettled(page, () => document.querySelector('[data-range="month"]').classList.contains('btn-primary'), null, true);
      await expectValue(page, '#reportDate', '2026-03-01');
      await page.click('[data-range="custom"]');
      assert.equal(await disabled(page, '[data-reports-action="range-excel"]'), true);
      await expectText(page, '#selectedRangeLabel', 'Select dates');
      await page.fill('#rangeEndDate', '2026-03-05');
      await page.fill('#rangeStartDate', '2026-03-10');
      await expectText(page, '#selectedRangeLabel', 'Mar 10, 2026 - Mar 10, 2026');
      await page.fill('#rangeEndDate', '2026-03-08');
      await expectText(page, '#selectedRangeLabel', 'Mar 8, 2026 - Mar 8, 2026');
      await page.click('#report-history-table th[data-sort-key="date"]');
      await expectSettled(page, () => document.querySelector('#report-history-table th[data-sort-key="date"]').classList.contains('sort-active'), null, true);
      await expectValue(page, '#reportDate', '2026-03-01');
      await expectValue(page, '#rangeStartDate', '2026-03-08');
      assert.equal(await disabled(page, '[data-reports-action="range-excel"]'), false);
    });
  });

  test('a long period report shows its progress while the rest of the page stays in use', async () => {
    await withReports(host, async (page) => {
      await page.click('[data-range="6months"]');
      const label = await page.textContent('#selectedRangeLabel');
      await page.click('[data-reports-action="range-excel"]');
      await expectText(page, '.reports-progress', `Generating the report for ${label}...`);
      assert.equal(await disabled(page, '[data-reports-action="range-excel"]'), true);
      // A day report runs and answers meanwhile; the progress stays through its redraws.
      await pickDay(page, '2026-01-05');
      await page.click('[data-reports-action="excel:2026-01-05"]');
      await expectSettled(page, () => window.__toasts.slice(-1)[0] ?? null, null, 'Report has been saved.');
      await expectText(page, '.reports-progress', `Generating the report for ${label}...`);
      await page.evaluate(() => window.__release('reports_generate_range'));
      await expectSettled(page, () => document.querySelector('.reports-progress'), null, null);
      assert.equal(await lastToast(page), `Excel report for ${label} has been saved.`);
      assert.equal(await disabled(page, '[data-reports-action="range-excel"]'), false);
    }, holding('reports_generate_range'));
  });

  test('a long PDF shows its pages written, and Cancel stops it, leaves no file and says so', async () => {
    // Two hundred thousand sale lines on a day of their own: thousands of pages.
    runSql(host, `INSERT INTO items (name, category) VALUES ('Long Loaf', 'Bread');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, created_at)
  SELECT (SELECT id FROM items WHERE name = 'Long Loaf'), '2025-06-15', 1, 2.5, 2.5, '2025-06-15 10:00:00' FROM n;`);
    await withReports(host, async (page) => {
      await pickDay(page, '2025-06-15');
      await page.click('[data-reports-action="pdf:2025-06-15"]');
      await expectSettled(page, () => /^[1-9]\d* pages written$/.test(document.querySelector('[data-pdf-pages]')?.textContent ?? ''),
        null, true);
      assert.equal(await page.textContent('.reports-progress span'), 'Generating PDF report...');
      await page.click('[data-reports-action="cancel-pdf:pdf:2025-06-15"]');
      await expectSettled(page, () => window.__toasts.slice(-1)[0] ?? null, null, 'The PDF report was cancelled.');
      await expectSettled(page, () => document.querySelector('.reports-progress'), null, null);
      assert.equal(await disabled(page, '[data-reports-action="pdf:2025-06-15"]'), false);
      assert.equal(await page.evaluate(() => window.__answered.reports_cancel_pdf), 1);
    }, holding());
    // Neither the report nor its temporary file is left beside where it would have been.
    assert.deepEqual(await readdir(join(host.dataDir, 'reports', '2025', '06')).catch(() => []), []);
  });

  // [report, its button, what the toast says ({label}: the period shown), the file's name]
  const announced = [
    ['the day\'s workbook', 'excel:2026-02-10', 'Report has been saved.', /Business_Report_2026-02-10\.xlsx$/],
    ['the day\'s PDF', 'pdf:2026-02-10', 'PDF report has been saved.', /Business_Report_2026-02-10\.pdf$/],
    ['the period\'s workbook', 'range-excel', 'Excel report for {label} has been saved.', /Business_Report_\d{4}-\d\d-\d\d_to_\d{4}-\d\d-\d\d\.xlsx$/],
    ['the period\'s PDF', 'range-pdf', 'PDF report for {label} has been saved.', /Business_Report_\d{4}-\d\d-\d\d_to_\d{4}-\d\d-\d\d\.pdf$/],
  ];
  for (const [report, action, message, file] of announced) {
    test(`${report} is announced by a toast that opens it only when its Open button is pressed`, async () => {
      await withReports(host, async (page) => {
        await pickDay(page, '2026-02-10');
        const label = await page.textContent('#selectedRangeLabel');
        // The toasts stay until the test closes them: on a loaded machine the second report took
        // longer than the first toast's eight seconds, and its Open button was gone when pressed.
        await stopClockAt(page, Date.now());
        const seen = (await platformLog(log)).length;
        await page.click(`[data-reports-action="${action}"]`);
        await expectText(page, '#toastContainer .toast.success .toast-message', message.replace('{label}', label));
        assert.equal(await page.evaluate(() => Modal.isOpen()), false);
        // Closing another toast of the same report opens nothing; its own Open button opens the file once.
        await page.click(`[data-reports-action="${action}"]`);
        await expectSettled(page, () => document.querySelectorAll('#toastContainer .toast-action').length, null, 2);
        await page.click('#toastContainer .toast:last-child .toast-close');
        await page.click('#toastContainer .toast-action');
        await answered(page, 'reports_open_file', 1);
        assert.equal(await page.evaluate(() => window.__answered.reports_open_file), 1);
        const opened = (await platformLog(log)).slice(seen).map((line) => line.open_path);
        assert.equal(opened.length, 1);
        assert.match(opened[0], file);
      }, holding());
    });
  }

  test('custom dates typed with the keyboard are the range generated; one typed past the other moves it', async () => {
    // [start typed, end typed, the range generated] in the en-US order month, day, year
    const cases = [
      ['03102026', '03152026', ['2026-03-10', '2026-03-15']],
      ['03102026', '03102026', ['2026-03-10', '2026-03-10']],
      ['03152026', '03142026', ['2026-03-14', '2026-03-14']],
    ];
    await withReports(host, async (page) => {
      await page.click('[data-range="custom"]');
      for (const [index, [start, end, [from, to]]] of cases.entries()) {
        const seen = (await platformLog(log)).length;
        await typeDate(page, '#rangeStartDate', start);
        await typeDate(page, '#rangeEndDate', end);
        await expectValue(page, '#rangeStartDate', from);
        await expectValue(page, '#rangeEndDate', to);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'rangeEndDate');
        await page.click('[data-reports-action="range-excel"]');
        await page.click('#toastContainer .toast:last-child .toast-action');
        await answered(page, 'reports_open_file', index + 1);
        const opened = (await platformLog(log)).slice(seen).map((line) => line.open_path);
        assert.match(opened.at(-1) ?? '', new RegExp(`Business_Report_${from}_to_${to}\\.xlsx$`), `${start} to ${end}`);
      }
    }, holding());
  });

  test('a day typed with the keyboard over the day shown is the day reported', async () => {
    await withReports(host, async (page) => {
      const seen = (await platformLog(log)).length;
      await typeDate(page, '#reportDate', '01052026');
      await expectValue(page, '#reportDate', '2026-01-05');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'reportDate');
      await page.click('[data-reports-action="excel:2026-01-05"]');
      await page.click('#toastContainer .toast-action');
      await answered(page, 'reports_open_file', 1);
      assert.match((await platformLog(log)).slice(seen).at(-1)?.open_path ?? '', /Business_Report_2026-01-05\.xlsx$/);
    }, holding());
  });

  test('each period starts where it should and ends today', async () => {
    await withReports(host, async (page) => {
      const cases = [
        ['week', '2026-03-15', '2026-03-09'],
        ['month', '2026-03-15', '2026-02-14'],
        ['6months', '2026-08-31', '2026-03-03'],
        ['6months', '2028-08-31', '2028-03-02'],
        ['6months', '2026-03-15', '2025-09-15'],
        ['unknown', '2026-03-15', '2026-03-09'],
      ];
      for (const [type, today, start] of cases) {
        assert.deepEqual(await page.evaluate(([kind, day]) => ReportsPeriod.of(kind, day, '', ''), [type, today]),
          { start, end: today, label: await page.evaluate(([from, to]) => `${Utils.formatDate(from)} - ${Utils.formatDate(to)}`, [start, today]) },
          `${type} on ${today}`);
      }
    });
  });
});
