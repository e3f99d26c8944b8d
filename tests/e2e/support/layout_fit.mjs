// Page-test support: what of a page does not fit where it stands.
//
//   unfitElements([rootSelector, scrollers]) -> string[]   run in the page: one line for each
//     shown element under ROOTSELECTOR that holds more than it shows sideways (its box clips or
//     scrolls, and its content is wider), and each one that reaches past the sides of the card
//     it stands in (or of the root when it stands in none), and each empty field whose
//     placeholder is cut by its box; what lies inside an element already named is not named again. SCROLLERS are selectors of rows made to scroll sideways; they may
//     hold more than they show. Each line names the element by its tag, id or first class and
//     its first words.

export function unfitElements([rootSelector, scrollers = []]) {
  const root = document.querySelector(rootSelector);
  const scroller = (element) => scrollers.some((selector) => element.matches(selector));
  const slack = 1;
  const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const label = (element) => {
    const name = element.id ? `#${element.id}` : element.classList.length ? `.${element.classList[0]}` : '';
    const words = (element.textContent || element.getAttribute('placeholder') || '').trim().replace(/\s+/g, ' ').slice(0, 24);
    return `${element.tagName.toLowerCase()}${name} "${words}"`;
  };
  const cardOf = (element) => element.parentElement.closest('.card, [class$="-card"], [class*="-card "]') || root;
  const measure = document.createElement('canvas').getContext('2d');
  // How many px of an empty field's placeholder its box leaves unseen.
  const placeholderCut = (field) => {
    if (!field.placeholder || field.value !== '') return 0;
    const style = getComputedStyle(field);
    measure.font = style.font;
    const inside = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return Math.ceil(measure.measureText(field.placeholder).width - inside);
  };
  const found = [];
  const named = new Set();
  const name = (element, line) => { named.add(element); found.push(`${label(element)} ${line}`); };
  for (const element of root.querySelectorAll('*')) {
    if (named.has(element.parentElement)) { named.add(element); continue; }
    if (element instanceof SVGElement && element.tagName.toLowerCase() !== 'svg') continue;
    if (!shown(element)) continue;
    const style = getComputedStyle(element);
    if (style.position === 'fixed') continue;
    if (style.overflowX !== 'visible' && !scroller(element) && element.scrollWidth > element.clientWidth + slack) {
      name(element, `holds ${element.scrollWidth} px in ${element.clientWidth} px`);
      continue;
    }
    const cut = element instanceof HTMLInputElement ? placeholderCut(element) : 0;
    if (cut > slack) name(element, `cuts ${cut} px of its placeholder`);
    if (element.parentElement.closest(scrollers.join(',') || ':not(*)')) continue;
    const card = cardOf(element);
    const box = element.getBoundingClientRect();
    const area = card.getBoundingClientRect();
    if (box.width === 0) continue;
    if (box.left < area.left - slack || box.right > area.right + slack) {
      name(element, `reaches ${Math.round(Math.max(area.left - box.left, box.right - area.right))} px past ${label(card).split(' ')[0]}`);
    }
  }
  return found;
}
