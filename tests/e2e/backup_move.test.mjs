// A shop moved whole to a new computer, on the real backend: the first data folder gets product
// pictures and both logos as the pages save them, exports its archive and is deleted; a second,
// brand-new data folder imports the archive from the wizard, and after the pages reload the
// products page shows every picture, the sidebar the company logo and a receipt the receipt logo.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { recordToasts } from './support/recorded_toasts.mjs';
import { importFromWizard } from './support/wizard_import.mjs';

const SHOTS = process.env.TILLORA_SHOTS_DIR;

const PRODUCTS = [
  { name: 'Bread', colour: '#d97706' },
  { name: 'Cake', colour: '#db2777' },
  { name: 'Naan', colour: '#16a34a' },
];

// A real PNG of a coloured square with a letter, drawn by the browser.
async function picture(page, colour, letter) {
  await page.setContent(`<div id="p" style="width:96px;height:96px;background:${colour};color:#fff;
    font:bold 56px sans-serif;display:flex;align-items:center;justify-content:center">${letter}</div>`);
  const png = await page.locator('#p').screenshot();
  return `data:image/png;base64,${png.toString('base64')}`;
}

describe('a shop moved to a new computer', () => {
  let dir;
  let first;
  let second;
  let firstFolder;
  const pictures = {};
  let companyLogo;
  let receiptLogo;

  before(async () => {
    dir = await mkdtemp(join(tmpdir(), 'tillora-move-'));
    const archive = join(dir, 'shop.zip');
    const env = { TILLORA_TEST_DIALOG_PATH: archive };
    first = await startHost({ env });
    firstFolder = first.dataDir;
    const { browser, page } = await openPage(first, { path: '/styles/main.css' });
    try {
      for (const product of PRODUCTS) pictures[product.name] = await picture(page, product.colour, product.name[0]);
      companyLogo = await picture(page, '#1d4ed8', 'C');
      receiptLogo = await picture(page, '#111827', 'R');
    } finally {
      await browser.close();
    }
    await invoke(first, 'onboarding_complete');
    for (const product of PRODUCTS) {
      const item = { name: product.name, category: 'Bakery', selling_price: 2.5, cost_price: 1, unit_type: 'pcs' };
      const { id } = await invoke(first, 'items_create', { item });
      const saved = await invoke(first, 'items_save_image', { itemId: id, imageDataUrl: pictures[product.name] });
      await invoke(first, 'items_update', { id, item: { ...item, image_path: saved.imagePath } });
    }
    await invoke(first, 'settings_update_logo', { logoDataUrl: companyLogo });
    await invoke(first, 'settings_save_receipt_logo', { dataUrl: receiptLogo });
    await invoke(first, 'backup_export');
    await first.stop();
    second = await startHost({ env });
  });
  after(async () => {
    await second?.stop();
    await rm(dir, { recursive: true, force: true });
  });

  test('imports in the wizard and shows every picture and both logos in the new data folder', async () => {
    assert.equal(existsSync(firstFolder), false);
    const { browser, page } = await openPage(second, { path: '/test-host/invoke.js' });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    try {
      await page.setViewportSize({ width: 1400, height: 900 });
      await page.goto(second.url + '/index.html');
      await page.waitForSelector('#onboardingOverlay.active');
      await recordToasts(page);
      assert.deepEqual(await importFromWizard(page), ['Backup imported! Restarting...']);

      await page.waitForFunction(() => document.querySelector('.logo-icon img') !== null);
      assert.equal(await page.getAttribute('.logo-icon img', 'src'), companyLogo);

      await page.evaluate(() => app.navigateTo('items'));
      await page.waitForFunction((count) => document.querySelectorAll('[data-thumb-id] img').length === count,
        PRODUCTS.length);
      const shown = await page.$$eval('tr', (rows) => rows
        .filter((row) => row.querySelector('[data-thumb-id] img'))
        .map((row) => ({ text: row.textContent, src: row.querySelector('[data-thumb-id] img').src })));
      for (const product of PRODUCTS) {
        const row = shown.find((r) => r.text.includes(product.name));
        assert.ok(row, product.name);
        assert.equal(row.src, pictures[product.name], product.name);
      }
      if (SHOTS) {
        await page.screenshot({ path: join(SHOTS, 'moved-products-page.png') });
        await page.locator('.sidebar .logo').screenshot({ path: join(SHOTS, 'moved-sidebar-logo.png') });
      }

      const receipt = await invoke(second, 'print_receipt', { data: {
        items: [{ name: 'Bread', qty: 2, price: 2.5, itemDiscount: 0, total: 5 }],
        totals: { subtotal: 5, discountPercent: 0, discountAmount: null, taxes: [], taxAmount: null, total: 5 },
        payment: 'Cash', date: '17/12/2026', receiptNo: 'R-1', customer: null,
      } });
      assert.deepEqual(errors, []);
      const preview = await openPage(second, { path: '/styles/main.css', viewport: { width: 340, height: 700 } });
      try {
        await preview.page.setContent(receipt.html);
        assert.equal(await preview.page.getAttribute('.logo-container img', 'src'), receiptLogo);
        if (SHOTS) await preview.page.screenshot({ path: join(SHOTS, 'moved-receipt.png'), fullPage: true });
      } finally {
        await preview.browser.close();
      }
    } finally {
      await browser.close();
    }
  });
});
