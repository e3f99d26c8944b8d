// Page-test support: every toast message a page shows, kept after the toast itself has gone, so
// a test on a slow machine does not depend on reading it within its few seconds on screen.
//
//   recordToasts(page) -> Promise    starts recording on the page as it is now (again: the list
//                                     starts empty, Toast.show is wrapped once)
//   recordedToasts(page) -> Promise<string[]>   the messages since then, oldest first
//   toastsSoFar(page, count) -> Promise   resolves once COUNT messages or more have been recorded

export function recordToasts(page) {
  return page.evaluate(() => {
    window.__toasts = [];
    if (Toast.show.recording) return;
    const show = Toast.show.bind(Toast);
    Toast.show = (message, ...rest) => {
      window.__toasts.push(message);
      return show(message, ...rest);
    };
    Toast.show.recording = true;
  });
}

export function recordedToasts(page) {
  return page.evaluate(() => window.__toasts);
}

export function toastsSoFar(page, count) {
  return page.waitForFunction((n) => window.__toasts.length >= n, count);
}
