// Every page, the lock screen, the first-run wizard's steps and the dialogs a cashier opens most
// (the till's quick add, the checkout confirm, the product form), checked by axe-core against
// the WCAG 2.1 A and AA rules in English and in Urdu (right to left), in the default blue and in
// the amber theme colour (the lightest the settings offer): none may have a serious or critical
// violation. The places are visited one after the other in one tab per host.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { openBusinessPage, seededHost } from './support/catalogue_pages.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { countPendingCommands, pageSettled } from './support/pending_commands.mjs';

// Run through the debugger rather than a script tag: the page's script policy admits only its own files.
const AXE_SOURCE = readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const WCAG_21_AA = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const BLOCKING = ['serious', 'critical'];
const PAGES = ['dashboard', 'sales', 'items', 'production', 'customers', 'credits', 'cash', 'salesHistory',
  'reports', 'settings'];
const LANGUAGES = ['en', 'ur'];
const THEMES = ['#3B82F6', '#F59E0B'];
const PIN = '2580';

// The serious and critical violations on screen: rule -> elements that break it.
async function audit(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE_SOURCE);
  return page.evaluate(async ([tags, blocking]) => {
    const { violations } = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    return Object.fromEntries(violations.filter((rule) => blocking.includes(rule.impact))
      .map((rule) => [rule.id, rule.nodes.length]));
  }, [WCAG_21_AA, BLOCKING]);
}

// Audits the place on screen under NAME into FOUND when it has a violation, once its fades and
// slides have ended (a step still fading in reads as pale text).
async function record(found, name, page) {
  await page.waitForFunction(() => document.getAnimations()
    .every((animation) => animation.playState !== 'running' || animation.effect.getTiming().iterations === Infinity));
  const violations = await audit(page);
  if (Object.keys(violations).length > 0) found[name] = violations;
}

async function closeDialog(page) {
  await page.evaluate(() => Modal.close());
}

async function auditBusiness(host, found) {
  const { browser, page, errors } = await openBusinessPage(host, 'dashboard', '#pageContent',
    { initScripts: [[countPendingCommands]] });
  try {
    for (const name of PAGES) {
      await page.evaluate((pageName) => app.navigateTo(pageName), name);
      assert.ok(await pageSettled(page), `${name} settles`);
      await record(found, name, page);
    }
    await page.evaluate(() => app.navigateTo('items'));
    await page.click('[data-items-action="add"]');
    await page.waitForSelector('#itemForm');
    await record(found, 'product form', page);
    await closeDialog(page);

    await page.evaluate(() => app.navigateTo('sales'));
    await page.click('.sale-item-card:not(.out-of-stock)');
    await page.waitForSelector('#quickAddQty');
    await record(found, 'quick add', page);
    await page.click('[data-sales-action="confirmQuickAdd"]');
    await page.waitForFunction(() => SalesPage.current.sale.cart.length === 1);
    await page.keyboard.press('F2');
    await page.waitForSelector('.checkout-confirm');
    await record(found, 'checkout confirm', page);
    await closeDialog(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

async function auditLockScreen(host, found) {
  const { browser, page } = await openPage(host);
  try {
    await lockScreenShown(page);
    await record(found, 'lock screen', page);
  } finally {
    await browser.close();
  }
}

const stepHeading = (page) => page.textContent('#onboardingOverlay .step-heading');

async function auditWizard(host, found) {
  const { browser, page } = await openPage(host);
  try {
    await page.waitForSelector('#onboardingOverlay.active');
    await record(found, 'wizard step 1', page);
    await page.click('#obStandaloneBtn');
    await page.waitForSelector('#obBusinessName');
    await page.fill('#obBusinessName', 'Corner Shop');
    for (let step = 2; step <= 5; step += 1) {
      await record(found, `wizard step ${step}`, page);
      if (step === 5) break;
      const shown = await stepHeading(page);
      await page.click('#onboardingOverlay [data-ob-nav="next"]');
      await page.waitForFunction((before) => document.querySelector('#onboardingOverlay .step-heading')?.textContent !== before, shown);
    }
  } finally {
    await browser.close();
  }
}

describe('WCAG 2.1 AA on every page, the lock screen, the wizard and the till dialogs', () => {
  const hosts = {};
  before(async () => {
    [hosts.business, hosts.locked, hosts.wizard] = await Promise.all([seededHost(), startHost(), startHost()]);
    await invoke(hosts.locked, 'pins_create', { name: 'Sara', pin: PIN, permissions: ['sales'], createdBy: null });
    await invoke(hosts.locked, 'onboarding_complete');
  });
  after(async () => { await Promise.all(Object.values(hosts).map((host) => host.stop())); });

  for (const language of LANGUAGES) {
    for (const colour of THEMES) {
      test(`in ${language} with the theme colour ${colour} nothing has a serious or critical violation`, async () => {
        for (const host of Object.values(hosts)) {
          await invoke(host, 'settings_update_language', { language });
          await invoke(host, 'settings_update_theme_color', { color: colour });
        }
        const found = {};
        await auditBusiness(hosts.business, found);
        await auditLockScreen(hosts.locked, found);
        await auditWizard(hosts.wizard, found);
        assert.deepEqual(found, {}, `violating elements by place and rule: ${JSON.stringify(found)}`);
      });
    }
  }
});
