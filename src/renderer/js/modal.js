// The one shared dialog; a new dialog replaces the open one, there is no stack.
// Defines: Modal, window.Modal.
// Uses:    Utils (utils.js), toolkitText (toolkitText.js), PageActions (pageActions.js).

'use strict';

const Modal = {
    overlay: null,
    modal: null,
    titleEl: null,
    bodyEl: null,
    closeButton: null,

    init() {
        this.overlay = document.getElementById('modalOverlay');
        this.modal = document.getElementById('modal');
        this.titleEl = document.getElementById('modalTitle');
        this.bodyEl = document.getElementById('modalBody');
        this.closeButton = document.getElementById('modalClose');
        this.closeButton.addEventListener('click', () => this.close());
        // The dialogs' own close and cancel buttons.
        PageActions.bind(this.bodyEl, 'data-modal-action', { close: () => this.close() });
        // A click on the dimmed area deliberately does nothing: a stray click must not throw
        // away a half-filled form.
        document.addEventListener('keydown', (event) => {
            if (event.key === 'Escape' && this.isOpen()) {
                this.close();
            } else if (event.key === 'Tab' && this.isOpen()) {
                this.keepTabInside(event);
            }
        });
    },

    isOpen() {
        return Boolean(this.overlay) && this.overlay.classList.contains('active');
    },

    // Elements the user can reach in the dialog, in document order: hidden, disabled and
    // hidden-field controls (a file input behind its button) are left out, and so are those in
    // a place a dialog keeps for a part not shown yet.
    focusable(selector) {
        return Array.from(this.modal.querySelectorAll(selector)).filter((element) =>
            !element.disabled && element.type !== 'hidden' && element.tabIndex >= 0 && element.getClientRects().length > 0 &&
            getComputedStyle(element).visibility !== 'hidden');
    },

    // Tab and Shift+Tab go round the dialog's own controls and never reach the page behind the
    // overlay. The command palette, which stands above the dialog, keeps its own keys.
    keepTabInside(event) {
        if (event.target && event.target.closest && event.target.closest('#commandPaletteOverlay')) return;
        const controls = this.focusable('a[href], button, input, select, textarea, [tabindex]');
        const active = document.activeElement;
        if (controls.length === 0) {
            event.preventDefault();
            return;
        }
        const first = controls[0];
        const last = controls[controls.length - 1];
        let target = null;
        if (!this.modal.contains(active)) target = event.shiftKey ? last : first;
        else if (event.shiftKey && active === first) target = last;
        else if (!event.shiftKey && active === last) target = first;
        if (target) {
            event.preventDefault();
            target.focus();
        }
    },

    // A text content is markup as it stands: the caller escapes what it embeds.
    open(title, content, options = {}) {
        this.titleEl.textContent = title;
        this.closeButton.setAttribute('aria-label', toolkitText('common.close', 'Close'));
        if (typeof content === 'string') {
            this.bodyEl.innerHTML = content;
        } else {
            this.bodyEl.innerHTML = '';
            if (content) this.bodyEl.appendChild(content);
        }
        this.modal.classList.toggle('modal-lg', options.large === true);
        this.overlay.classList.add('active');
        // The first field the user can see, once the overlay has faded in; a field the user has
        // entered meanwhile keeps the focus and what is being typed into it.
        const [field] = this.focusable('#modalBody input, #modalBody select, #modalBody textarea');
        if (field) setTimeout(() => { if (!this.modal.contains(document.activeElement)) field.focus(); }, 100);
    },

    close() {
        if (this.overlay) this.overlay.classList.remove('active');
    },

    confirm(title, message, onConfirm, { isHtml = false } = {}) {
        const cancelText = Utils.escapeHtml(toolkitText('common.cancel', 'Cancel'));
        const confirmText = Utils.escapeHtml(toolkitText('common.confirm', 'Confirm'));
        const body = isHtml ? message : Utils.escapeHtml(message);
        this.open(title, `<div class="mb-2">${body}</div>` +
            '<div class="modal-footer" style="padding: 16px 0 0 0; border-top: none;">' +
            `<button class="btn btn-secondary" data-modal-action="close">${cancelText}</button>` +
            `<button class="btn btn-danger" id="confirmBtn">${confirmText}</button>` +
            '</div>');
        this.bodyEl.querySelector('#confirmBtn').addEventListener('click', () => {
            this.close();
            if (typeof onConfirm === 'function') onConfirm();
        });
    },
};

document.addEventListener('DOMContentLoaded', () => Modal.init());

window.Modal = Modal;
