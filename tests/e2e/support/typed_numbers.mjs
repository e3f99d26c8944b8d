// Page-test support: numbers typed into a field as a person types them, at the speeds of a fast
// typist, all of them quicker than the 100 ms between keys that the scanner detection takes for a
// scanner's.
//
//   typingCases() -> [{ text, delay }]
//     12.50, 99.99, 0.05, 1234.5 and -3, each at 10, 20 and 60 ms between keys
//   typeNumber(page, selector, text, delay) -> Promise
//     Empties the field, focuses it and types TEXT key by key, DELAY ms apart.

const TYPED_NUMBERS = ['12.50', '99.99', '0.05', '1234.5', '-3'];

const DELAYS_MS = [10, 20, 60];

export function typingCases() {
  return DELAYS_MS.flatMap((delay) => TYPED_NUMBERS.map((text) => ({ text, delay })));
}

export async function typeNumber(page, selector, text, delay) {
  await page.fill(selector, '');
  await page.focus(selector);
  await page.keyboard.type(text, { delay });
}

