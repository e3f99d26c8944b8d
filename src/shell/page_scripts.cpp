/*
 * Holds the two JavaScript halves that carry a page's calls to native code and back. The
 * main-world half gives each call an id, keeps its promise in a map under that id and dispatches a
 * request event on the document. The isolated-world half posts the text to the native handler and
 * dispatches the outcome with the same id, which settles the promise and removes it from the map.
 * A successful value is itself JSON text inside the answer, so it is parsed a second time.
 */
#include "shell/page_scripts.h"

namespace tillora::shell {

// Requests and answers travel as JSON text in CustomEvent details: text is the one kind of value
// that passes between the two worlds unchanged.
const char* const k_bridge_relay_script = R"js((() => {
  if (location.origin !== 'tillora://app') return;
  const handler = window.webkit.messageHandlers.tillora;
  const reply = (answer) =>
    document.dispatchEvent(new CustomEvent('tillora-bridge-reply', { detail: JSON.stringify(answer) }));
  document.addEventListener('tillora-bridge-request', (event) => {
    if (typeof event.detail !== 'string') return;
    const { id } = JSON.parse(event.detail);
    handler.postMessage(event.detail).then(
      (value) => reply({ id, ok: true, value }),
      (error) => reply({ id, ok: false, error: error.message }));
  });
})();
)js";

namespace {

// The main-world script is one closure, so that `send` stays private to the shell's own code.
constexpr const char* k_invoke_part = R"js((() => {
  const pending = new Map();
  let lastId = 0;
  document.addEventListener('tillora-bridge-reply', (event) => {
    const answer = JSON.parse(event.detail);
    const waiting = pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (answer.ok) waiting.resolve(JSON.parse(answer.value));
    else waiting.reject(new Error(answer.error));
  });
  const send = (message) => new Promise((resolve, reject) => {
    const id = ++lastId;
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent('tillora-bridge-request', { detail: JSON.stringify({ id, ...message }) }));
  });
  window.__tilloraInvoke = (name, args) => send({ kind: 'invoke', name, args: args ?? {} });
)js";

// Two click listeners share the work. A click reaches the body before the window, and the first
// listener's preventDefault makes the second skip it, so a link opens once. An https link without
// a target, clicked with Ctrl, fails the first listener's target check and is taken by the second;
// clicked plainly, it passes both and navigates as usual. The body does not exist yet when the
// script runs early, hence the wait for the load event. A failed open is swallowed, as no caller
// waits for it.
constexpr const char* k_link_opening_part = R"js(
  const open = (url) => send({ kind: 'open', url }).catch(() => {});
  const prefixes = ['http://', 'https://', 'mailto:', 'tel:'];
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];

  // Links with the target "_blank": the nearest link around the clicked element.
  const watchBody = () => document.body.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href || link.target !== '_blank') return;
    if (!prefixes.some((prefix) => link.href.startsWith(prefix))) return;
    event.preventDefault();
    open(link.href);
  });
  if (document.readyState === 'interactive' || document.readyState === 'complete') watchBody();
  else window.addEventListener('load', watchBody);

  // Links clicked with Ctrl or Shift held that the handler above did not take.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node.tagName === 'A');
    if (!link || !link.href || !(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    if (!schemes.includes(new URL(link.href).protocol)) return;
    event.preventDefault();
    open(link.href);
  });
)js";

}  // namespace

std::string main_world_script(MainWorldScript kind) {
    // The parts are not complete scripts: the first opens a function that only the closing text
    // below ends and calls. The link part uses that function's `send`, so it has to go between the
    // two.
    std::string script = k_invoke_part;
    if (kind == MainWorldScript::invoke_and_link_opening) script += k_link_opening_part;
    return script + "})();\n";
}

}  // namespace tillora::shell
