// Page-test support: a wait that runs out names the commands the page sent and has had no answer
// to, so that a page state that never came shows whether the page was still waiting for the
// backend or had its answers and stopped on its own.
//
//   nameUnansweredCommands(page)   from now on, when a wait of PAGE runs out of time (a wait for a
//     function or a selector, or an action that waits for its element: click, fill, press, check,
//     focus, selectOption), its error ends with the commands sent over /invoke/ and still
//     unanswered, each with the seconds it has waited

import { errors } from 'playwright-core';

const INVOKE_PATH = /^\/invoke\/([^/]+)$/;

// The page's calls that wait for a state of the page, an element to act on among them.
const WAITS = ['waitForFunction', 'waitForSelector', 'click', 'fill', 'press', 'check', 'focus', 'selectOption'];

function unansweredText(unanswered) {
  if (unanswered.size === 0) return '\n(every command the page sent was answered)';
  const now = Date.now();
  const named = [...unanswered.values()].map(([name, sent]) => `${name} (${((now - sent) / 1000).toFixed(1)} s)`);
  return `\ncommands still unanswered: ${named.join(', ')}`;
}

export function nameUnansweredCommands(page) {
  const unanswered = new Map();
  const answered = (request) => unanswered.delete(request);
  page.on('request', (request) => {
    const found = INVOKE_PATH.exec(new URL(request.url()).pathname);
    if (found) unanswered.set(request, [decodeURIComponent(found[1]), Date.now()]);
  });
  page.on('requestfinished', answered);
  page.on('requestfailed', answered);
  for (const name of WAITS) {
    const wait = page[name];
    page[name] = async function named(...args) {
      try {
        return await wait.apply(this, args);
      } catch (error) {
        if (error instanceof errors.TimeoutError) error.message += unansweredText(unanswered);
        throw error;
      }
    };
  }
}
