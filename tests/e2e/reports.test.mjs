// The reports page on the real backend: one report for two presses with its button down
// meanwhile and the new day in the history at once, a failing report said with its button given
// back, opening through the desktop (and a moved file said), the picked day and period kept over
// redraws, a long period report with its progress while the page stays in use, Drive not
// connected, and the periods' first days.

import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, startHost } from './support/host.mjs';
import { withBusinessPage } from './support/catalogue_pages.mjs';
import { interceptCommands, modalClosed, modalOpen } from './support/sales_history.mjs';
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
      await modalOpen(page);
      await expectText(page, '#modalTitle', 'Report Generated');
      await expectSettled(page, () => [...document.querySelectorAll('#report-history-table tbody tr')].map((row) => row.dataset.reportDate),
        null, ['2026-03-01']);
      await expectValue(page, '#reportDate', '2026-03-02');
      assert.equal(await page.evaluate(() => window.__answered.reports_generate), 1);
      await page.click('#confirmBtn');
      await modalClosed(page);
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
      await modalOpen(page);
      await page.click('[data-modal-action="close"]');
      await modalClosed(page);
      await expectText(page, '.reports-progress', `Generating the report for ${label}...`);
      await page.evaluate(() => window.__release('reports_generate_range'));
      await modalOpen(page);
      await expectSettled(page, () => document.querySelector('.reports-progress'), null, null);
      assert.equal(await lastToast(page), 'Excel report generated successfully!');
      assert.equal(await disabled(page, '[data-reports-action="range-excel"]'), false);
    }, holding('reports_generate_range'));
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
