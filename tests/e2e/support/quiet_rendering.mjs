// Page-test support: pages drawn without the effects that keep a software-composited browser
// busy while a test waits. With a dialog open and a field focused, the backdrop blur is drawn
// again for every blink of the caret: half a core for as long as the dialog stays open, and more
// on a loaded machine, where tests run slower and dialogs stay open longer. Every frame of a
// dialog's, toast's, page's or cart line's entrance was drawn and composited afresh too, which
// cost the typing files more processor time than the typing: an animation here plays once and
// lasts a millisecond, a transition none. Tests that read places wait for animations to end, and a
// test that asks whether an element's animation started still finds it. A rounded corner that
// clips a layer of its own (the dialog's) is drawn as a mask for every frame, ten times the cost
// of the frame itself: corners are square, which moves no box. No test reads the blur, the caret
// or a corner; the desktop window composites all of them on the graphics card.
//
//   quietRendering(context) -> Promise   installs the style sheet in every main page (index.html)
//                                        CONTEXT opens; the print page keeps its own styles only

const QUIET_STYLES = `*, *::before, *::after {
  backdrop-filter: none !important; caret-animation: manual !important; border-radius: 0 !important;
  animation-duration: 1ms !important; animation-delay: 0s !important; animation-iteration-count: 1 !important;
  transition-duration: 0s !important; transition-delay: 0s !important;
}`;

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
