// Page-test support: numbers typed into a field as a person types them, at the speeds of a fast
// typist, all of them quicker than the 100 ms between keys that the scanner detection takes for a
// scanner's.
//
//   typingCases(load = null) -> [{ text, delay }]
//     12.50, 99.99, 0.05, 1234.5 and -3, each at 10, 20 and 60 ms between keys; on a loaded page
//     (a load of page_load.mjs), where every key costs many times more, the cases that tell most
//     within the suite's time: on a throttled page each number at the fastest and the slowest
//     delay, on a busy one each number at the fastest
//   typingSpeeds(load = null) -> text
//     Those delays in words, for a test's name: "10, 20 and 60 ms a key".
//   typeNumber(page, selector, text, delay) -> Promise
//     Empties the field, focuses it and types TEXT key by key, DELAY ms apart.

const TYPED_NUMBERS = ['12.50', '99.99', '0.05', '1234.5', '-3'];

const DELAYS_MS = [10, 20, 60];

const DELAYS_UNDER_LOAD_MS = { throttled: [10, 60], busy: [10] };

export function typingCases(load = null) {
  const delays = load ? DELAYS_UNDER_LOAD_MS[load] : DELAYS_MS;
  return delays.flatMap((delay) => TYPED_NUMBERS.map((text) => ({ text, delay })));
}

export function typingSpeeds(load = null) {
  const delays = load ? DELAYS_UNDER_LOAD_MS[load] : DELAYS_MS;
  return `${delays.length > 1 ? `${delays.slice(0, -1).join(', ')} and ` : ''}${delays.at(-1)} ms a key`;
}

export async function typeNumber(page, selector, text, delay) {
  await page.fill(selector, '');
  await page.focus(selector);
  await page.keyboard.type(text, { delay });
}
