// Page-test support: playwright's controlled clock standing still, and waiting while it does.
//
//   stopClockAt(page, time) -> Promise
//     Installs the controlled clock on the page's context and stops it at TIME: the document
//     open now and every document loaded later read TIME and fire no timer until the test
//     moves the clock (page.clock.runFor, pauseAt, resume).
//   afterQueuedWork(page) -> Promise
//     Resolves once the page has run every promise continuation already queued: one task turn,
//     taken through a message port, which the controlled clock does not hold back.
//   A page waits for a state with page.waitForFunction, whose polling runs on the browser's
//   own timers, not on the controlled clock.

// The clock runs from install until pauseAt stops it, and pauseAt refuses a time already
// passed. Installed a day early, the stop always lies ahead however long a busy machine takes
// between the two calls. Only timers set in that gap see the day go by; a document loaded later
// starts at TIME exactly.
const INSTALL_LEAD_MS = 24 * 60 * 60 * 1000;

export async function stopClockAt(page, time) {
  const stopAt = new Date(time).getTime();
  await page.clock.install({ time: stopAt - INSTALL_LEAD_MS });
  await page.clock.pauseAt(stopAt);
}

export function afterQueuedWork(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  }));
}
