// Page-test support: knowing when a page has had the answers of all it asked.
//
//   countPendingCommands   an init script (context.addInitScript): wraps the invoke function the
//     host gives the page so that window.__pendingCommands counts the commands on their way.
//   pageSettled(page) -> Promise<boolean>   true once no command is on its way and no loading
//     state (spinner, loading text, skeleton) is shown, false once the page's wait limit has run
//     out (the suite's limit for every wait: a page on two busy cores took longer than 10 s).

export function countPendingCommands() {
  window.__pendingCommands = 0;
  let counted;
  Object.defineProperty(window, '__tilloraInvoke', {
    configurable: true,
    get: () => counted,
    set: (real) => {
      counted = async (name, args) => {
        window.__pendingCommands += 1;
        try {
          return await real(name, args);
        } finally {
          window.__pendingCommands -= 1;
        }
      };
    },
  });
}

export async function pageSettled(page) {
  try {
    await page.waitForFunction(() => window.__pendingCommands === 0 &&
      ![...document.querySelectorAll('.spinner, .loading, .loading-skeleton')].some((node) => node.getClientRects().length > 0));
    return true;
  } catch {
    return false;
  }
}
