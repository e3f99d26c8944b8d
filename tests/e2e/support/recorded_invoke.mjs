// A stand-in for the shell's invoke function, installed before any page script runs, so that a
// test sees exactly what a page sends and decides what each command answers.
//
//   await recordInvoke(page, answers)
//     answers: { COMMAND: { resolve: VALUE } | { reject: VALUE, rejectWithError?: true } }
//     (with rejectWithError the rejection is an Error of that message, kept as window.__lastRejection)
//   await recordedCalls(page)          -> [{ name, args, sentObject }]
// args is the argument object after the JSON encoding that the real channel applies; a command
// without an answer resolves with null.

export async function recordInvoke(page, answers = {}) {
  await page.addInitScript((table) => {
    const calls = [];
    window.__recordedCalls = calls;
    // Read-only, so the host's own invoke script cannot replace it.
    Object.defineProperty(window, '__tilloraInvoke', {
      value: (name, args) => {
        const sentObject = typeof args === 'object' && args !== null;
        calls.push({ name, args: sentObject ? JSON.parse(JSON.stringify(args)) : args, sentObject });
        const answer = table[name];
        if (answer && 'reject' in answer) {
          const rejection = answer.rejectWithError ? new Error(answer.reject) : answer.reject;
          window.__lastRejection = rejection;
          return Promise.reject(rejection);
        }
        return Promise.resolve(answer ? answer.resolve : null);
      },
      writable: false,
    });
  }, answers);
}

export function recordedCalls(page) {
  return page.evaluate(() => window.__recordedCalls);
}
