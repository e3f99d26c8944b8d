// Page-test support: the PIN lock screen.
//
//   lockScreenShown(page) -> Promise   resolves once the lock screen is up. A page that is still
//     loading (after a reload or a navigation) has no lock screen yet, which reads as not shown.
//   unlock(page, pin) -> Promise       waits for the lock screen, enters PIN with Enter and waits
//     until the program is unlocked

export function lockScreenShown(page) {
  return page.waitForFunction(() => document.getElementById('lockScreen')?.style.display === 'flex');
}

export async function unlock(page, pin) {
  await lockScreenShown(page);
  await page.fill('#pinInput', pin);
  await page.press('#pinInput', 'Enter');
  await page.waitForFunction(() => app.isUnlocked === true);
}
