// Page-test support: playwright's controlled clock standing still, and waiting while it does.
//
//   stopClockAt(page, time) -> Promise
//     Installs the controlled clock on the page's context and stops it at TIME: the document
//     open now and every document loaded later read TIME and fire no timer until the test
//     moves the clock (page.clock.runFor, pauseAt, resume).
//   until(page, predicate, arg, { timeoutMs }) -> Promise
//     Waits, in real time, until predicate (run in the page) holds.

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

// page.waitForFunction cannot be used while the page's clock stands still: its polling runs on
// the page's own timers.
export async function until(page, predicate, arg, { timeoutMs = 30000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  while (!(await page.evaluate(predicate, arg))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}
