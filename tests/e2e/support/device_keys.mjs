// Page-test support: keys pressed at set times whatever the page is doing, as a barcode scanner
// presses them. playwright's keyboard waits for the page to take each key before it presses the
// next, so a slow page would slow its "scanner" down; here every key is sent to the browser at
// once, stamped with the time it was pressed, and the page takes them when its main thread is
// free: on a busy page, late and all together.
//
//   pressKeys(page, text, { gapMs = 5, pauses = {}, enter = false }) -> Promise
//     Presses TEXT's characters (letters, digits, space, "." and "-" as on a US keyboard; any
//     other character as a key the layout does not know) GAP_MS apart, with PAUSES[i] ms more
//     before the i-th character, then Enter GAP_MS later when ENTER. Resolves once the page has
//     taken every key. On a page whose clock playwright controls, the page stamps every key with
//     that clock's time instead, which stands still unless the test moves it.

const KEY_CODES = { ' ': ['Space', 32], '.': ['Period', 190], '-': ['Minus', 189] };

function keyOf(character) {
  if (character === '\n') return { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' };
  const upper = character.toUpperCase();
  let [code, keyCode] = KEY_CODES[character] ?? ['', 0];
  if (/^[0-9]$/.test(character)) [code, keyCode] = [`Digit${character}`, character.charCodeAt(0)];
  else if (/^[A-Z]$/.test(upper)) [code, keyCode] = [`Key${upper}`, upper.charCodeAt(0)];
  return { key: character, code, windowsVirtualKeyCode: keyCode, text: character };
}

export async function pressKeys(page, text, { gapMs = 5, pauses = {}, enter = false } = {}) {
  const keys = [...text, ...(enter ? ['\n'] : [])];
  const cdp = await page.context().newCDPSession(page);
  const gaps = keys.map((_, index) => (index === 0 ? 0 : gapMs) + (pauses[index] ?? 0));
  // Stamped as pressed up to now: the browser takes a time to come for the moment it arrives.
  let pressedAt = Date.now() - gaps.reduce((sum, gap) => sum + gap, 0) - 1;
  const sent = keys.flatMap((character, index) => {
    pressedAt += gaps[index];
    const { text: typed, ...key } = keyOf(character);
    return [
      cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key, text: typed, unmodifiedText: typed, timestamp: pressedAt / 1000 }),
      cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key, timestamp: (pressedAt + 1) / 1000 }),
    ];
  });
  try {
    await Promise.all(sent);
  } finally {
    await cdp.detach();
  }
}
