// Short notices at the foot of the window that go away on their own. They never stand over
// what the user is about to press: the column keeps to a free band beside an open dialog and the
// till's cart panel (its total, payment buttons and Complete button), and every click but one on
// a close or action button passes through it. The same notice again while it is shown restarts
// that toast, moves it to the newest place and counts it ("×4") instead of stacking copies. A
// success may offer one action (open the file just written): its button runs it once and takes
// the toast away; the toast runs nothing unless the button is pressed.
// Defines: Toast (with its TOAST_* constants), window.Toast.
// Uses:    Utils (utils.js), toolkitText (toolkitText.js).

'use strict';

// What the column keeps clear of.
const TOAST_KEEP_CLEAR = '#modalOverlay.active #modal, .sale-cart';
const TOAST_EDGE_PX = 24;
const TOAST_GAP_PX = 16;
const TOAST_WIDTH_PX = 380;
// A band narrower than this is taken only when there is no wider one; below the compact width a
// toast drops its icon so that its text keeps the room.
const TOAST_BAND_MIN_PX = 280;
const TOAST_COMPACT_PX = 240;
// The style sheet's slide-out.
const TOAST_LEAVE_MS = 300;
// A toast with an action stays long enough to reach its button.
const TOAST_ACTION_MS = 8000;

const Toast = {
    container: null,
    icons: { success: '✅', error: '❌', warning: '⚠️', info: 'ℹ️' },
    // Per toast element: { key, count, timer, leaving, action }; a toast with an action has the
    // key null, as it is never taken for another.
    states: new WeakMap(),

    init() {
        this.container = document.getElementById('toastContainer');
        if (!this.container) return;
        this.container.addEventListener('click', (event) => {
            const button = event.target.closest('.toast-close, .toast-action');
            if (!button) return;
            const toast = button.closest('.toast');
            const state = this.states.get(toast);
            if (!state || state.leaving) return;
            this.dismiss(toast);
            if (button.classList.contains('toast-action')) state.action.run();
        });
        // A dialog opening or closing, a page drawn and a resized window move what the column
        // keeps clear of.
        const placeIfShown = () => { if (this.container.childElementCount > 0) this.place(); };
        const moves = new MutationObserver(placeIfShown);
        const overlay = document.getElementById('modalOverlay');
        if (overlay) moves.observe(overlay, { attributes: true, attributeFilter: ['class'] });
        const content = document.getElementById('pageContent');
        if (content) moves.observe(content, { childList: true });
        window.addEventListener('resize', placeIfShown);
    },

    // ACTION, when given: { label, run }, the button's text and what it does.
    show(message, type = 'info', duration = 4000, action = null) {
        if (!this.container) return;
        const markup = Utils.escapeHtml(message);
        const key = action ? null : `${type}\n${markup}`;
        let toast = key === null ? null : Array.from(this.container.children).find((candidate) => {
            const state = this.states.get(candidate);
            return state && state.key === key && !state.leaving;
        });
        if (toast) {
            const state = this.states.get(toast);
            state.count += 1;
            const count = toast.querySelector('.toast-count');
            count.textContent = `×${state.count}`;
            count.hidden = false;
            // The newest notice stands last in the column, a repeated one too.
            if (toast !== this.container.lastElementChild) this.container.appendChild(toast);
        } else {
            const icon = Object.prototype.hasOwnProperty.call(this.icons, type) ? this.icons[type] : this.icons.info;
            const close = Utils.escapeHtml(toolkitText('common.close', 'Close'));
            toast = document.createElement('div');
            toast.className = `toast ${type} show`;
            const button = action ? `<button type="button" class="btn btn-sm btn-secondary toast-action">${Utils.escapeHtml(action.label)}</button>` : '';
            toast.innerHTML = `<span class="toast-icon">${icon}</span>` +
                `<div class="toast-content"><div class="toast-message">${markup}</div>${button}</div>` +
                '<span class="toast-count" hidden></span>' +
                `<button type="button" class="toast-close" title="${close}" aria-label="${close}">×</button>`;
            this.states.set(toast, { key, count: 1, timer: 0, leaving: false, action });
            this.container.appendChild(toast);
            this.place();
        }
        const state = this.states.get(toast);
        clearTimeout(state.timer);
        state.timer = setTimeout(() => this.dismiss(toast), duration);
    },

    // Slides a toast out; it leaves the page once the slide-out has run.
    dismiss(toast) {
        const state = toast && this.states.get(toast);
        if (!state || state.leaving) return;
        state.leaving = true;
        clearTimeout(state.timer);
        toast.classList.remove('show');
        setTimeout(() => toast.remove(), TOAST_LEAVE_MS);
    },

    // Puts the column at the foot of the window in the free band nearest the window's end side
    // (the right, the left in right-to-left) that is wide enough, or else in the widest. What it
    // keeps clear of counts at its whole height, as a column grows upwards to any height, and at
    // its laid-out width about its drawn centre, so a dialog still growing in counts full size.
    place() {
        const width = document.documentElement.clientWidth;
        let bands = [[TOAST_EDGE_PX, width - TOAST_EDGE_PX]];
        for (const element of document.querySelectorAll(TOAST_KEEP_CLEAR)) {
            const box = element.getBoundingClientRect();
            if (box.width === 0 || box.height === 0) continue;
            const middle = (box.left + box.right) / 2;
            const half = element.offsetWidth / 2 + TOAST_GAP_PX;
            const [from, to] = [middle - half, middle + half];
            bands = bands.flatMap(([start, end]) => [[start, Math.min(end, from)], [Math.max(start, to), end]])
                .filter(([start, end]) => end > start);
        }
        if (bands.length === 0) bands = [[TOAST_EDGE_PX, width - TOAST_EDGE_PX]];
        const rtl = document.documentElement.getAttribute('dir') === 'rtl';
        const nearestEndFirst = rtl ? bands : bands.reverse();
        const [start, end] = nearestEndFirst.find(([from, to]) => to - from >= TOAST_BAND_MIN_PX) ||
            nearestEndFirst.reduce((widest, band) => (band[1] - band[0] > widest[1] - widest[0] ? band : widest));
        const room = Math.min(TOAST_WIDTH_PX, end - start);
        this.container.style.setProperty('--toast-inline-end', `${rtl ? start : width - end}px`);
        this.container.style.setProperty('--toast-width', `${room}px`);
        this.container.classList.toggle('toast-container--compact', room < TOAST_COMPACT_PX);
    },

    // ACTION: { label, run } for a button on the toast, or nothing.
    success(message, action = null) {
        this.show(message, 'success', action ? TOAST_ACTION_MS : 4000, action);
    },

    error(message, duration = 5000) {
        this.show(message, 'error', duration);
    },

    warning(message, duration = 4000) {
        this.show(message, 'warning', duration);
    },

    info(message, duration = 4000) {
        this.show(message, 'info', duration);
    },

    // Takes the toasts of MESSAGE away before their time, as they would go: for a notice of work
    // in progress once the work has answered.
    dismissMessage(message) {
        if (!this.container) return;
        for (const text of this.container.querySelectorAll('.toast-message')) {
            if (text.textContent === message) this.dismiss(text.closest('.toast'));
        }
    },
};

document.addEventListener('DOMContentLoaded', () => Toast.init());

window.Toast = Toast;
