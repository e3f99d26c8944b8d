// Page-test support: "Import existing backup" on the business step of the first-run wizard.
//
//   importFromWizard(page) -> Promise<string[]>
//     On the wizard's first step (toasts recorded, recorded_toasts.mjs), takes the standalone
//     path, presses "Import existing backup" and waits for the first toast; resolves with the
//     toasts shown before the pages reload, once they have reloaded into the imported data and
//     are unlocked.

import { recordedToasts } from './recorded_toasts.mjs';

export async function importFromWizard(page) {
  await page.click('#obStandaloneBtn');
  await page.waitForSelector('#obBusinessName');
  const reloaded = page.waitForEvent('load');
  await page.click('[data-ob-nav="import-backup"]');
  await page.waitForFunction(() => window.__toasts.length >= 1);
  const toasts = await recordedToasts(page);
  await reloaded;
  await page.waitForFunction(() => window.app && app.isUnlocked === true);
  return toasts;
}
