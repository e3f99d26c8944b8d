// Page-test support: whether a control stays put while the user types elsewhere.
//
//   movesWhileTyping(page, fieldSelector, controlSelector, keys) -> Promise<string[]>
//     Focuses the field, types KEYS one at a time as a person does, and after each key compares
//     the control's box with where it stood before the first: one line for each key after which
//     it had moved, saying by how much.

export async function movesWhileTyping(page, fieldSelector, controlSelector, keys) {
  const box = () => page.$eval(controlSelector, (control) => control.getBoundingClientRect().toJSON());
  const before = await box();
  const moved = [];
  await page.focus(fieldSelector);
  for (const key of keys) {
    await page.keyboard.type(key, { delay: 20 });
    const now = await box();
    if (now.top !== before.top || now.left !== before.left) {
      moved.push(`after "${key}": ${now.left - before.left} px across, ${now.top - before.top} px down`);
    }
  }
  return moved;
}
