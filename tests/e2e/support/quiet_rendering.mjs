// Page-test support: pages drawn without the two effects that keep a software-composited browser
// busy while a test waits. With a dialog open and a field focused, the backdrop blur is drawn
// again for every blink of the caret: half a core for as long as the dialog stays open, and more
// on a loaded machine, where tests run slower and dialogs stay open longer. No test reads either
// effect; the desktop window composites them on the graphics card.
//
//   quietRendering(context) -> Promise   installs the style sheet in every main page (index.html)
//                                        CONTEXT opens; the print page keeps its own styles only

const QUIET_STYLES = '*, *::before, *::after { backdrop-filter: none !important; caret-animation: manual !important; }';

export function quietRendering(context) {
  return context.addInitScript((css) => {
    if (!/(^|\/)(index\.html)?$/.test(location.pathname)) return;
    const install = () => {
      const style = document.createElement('style');
      style.textContent = css;
      document.head.append(style);
    };
    if (document.head) install();
    else document.addEventListener('DOMContentLoaded', install, { once: true });
  }, QUIET_STYLES);
}
