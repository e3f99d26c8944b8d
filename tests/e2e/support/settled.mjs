// Page-test support: asserting a state the page reaches after an event, once it has reached it.
// A loaded machine may run a handler's work after the click or the typing has returned, so an
// at-once read can see the state before; these wait through the browser's own polling and then
// assert, so a state that never comes fails with what the page shows instead.
//
//   expectSettled(page, read, arg, expected) -> Promise
//     read: a function run in the page as read(arg), its answer plain JSON; waits until it
//     equals EXPECTED (the assertion timeout at most), then asserts deepEqual.
//   expectText(page, selector, expected)     the textContent of the first match of SELECTOR
//   expectValue(page, selector, expected)    the value of the first match of SELECTOR (a field)
//   expectAttribute(page, selector, name, expected)   its attribute NAME (null when absent)
//   animationsDone(page) -> Promise   resolves once no animation runs (a dialog or a step that
//     slides in), so a box read next is where it stays

import assert from 'node:assert/strict';
import { errors } from 'playwright-core';

export async function expectSettled(page, read, arg, expected) {
  // Built as a function, not an expression string: playwright compiles a function through the
  // browser's debugging protocol, where the page's policy (no eval) does not reach.
  const settled = new Function('[given, wanted]', `return JSON.stringify((${read})(given)) === wanted;`);
  try {
    await page.waitForFunction(settled, [arg, JSON.stringify(expected)]);
  } catch (error) {
    if (!(error instanceof errors.TimeoutError)) throw error;
  }
  assert.deepEqual(await page.evaluate(read, arg), expected);
}

export function expectText(page, selector, expected) {
  return expectSettled(page, (found) => document.querySelector(found)?.textContent ?? null, selector, expected);
}

export function expectValue(page, selector, expected) {
  return expectSettled(page, (found) => document.querySelector(found)?.value ?? null, selector, expected);
}

export function expectAttribute(page, selector, name, expected) {
  return expectSettled(page, ([found, attribute]) => document.querySelector(found)?.getAttribute(attribute) ?? null,
    [selector, name], expected);
}

export function animationsDone(page) {
  return page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
}
