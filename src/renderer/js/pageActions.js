// Clicks on the controls that name an action, handled by one listener on the element that holds
// them: <button data-items-action="edit" data-id="7">. The pages draw their markup afresh and
// share the one page container and the one dialog body, so a root keeps a single listener per
// action attribute and a later bind only replaces the actions it runs.
// Defines: PageActions, window.PageActions.
// Uses:    nothing.

'use strict';

const PageActions = {
    // root -> Map(attribute -> { name: action(control, event) })
    roots: new WeakMap(),

    bind(root, attribute, actions) {
        let tables = this.roots.get(root);
        if (!tables) {
            tables = new Map();
            this.roots.set(root, tables);
        }
        if (!tables.has(attribute)) {
            root.addEventListener('click', (event) => {
                const control = event.target.closest(`[${attribute}]`);
                if (!control || !root.contains(control)) return;
                const action = tables.get(attribute)[control.getAttribute(attribute)];
                if (typeof action === 'function') action(control, event);
            });
        }
        tables.set(attribute, actions);
    },
};

window.PageActions = PageActions;
