// The page toolkit: formatting, feedback, dialogs, form and table helpers, the PIN re-check and
// the command palette. One file because the main page loads it as one script; each object has
// its own section below.
// Defines: Utils, Toast (with its TOAST_* constants), Modal, PinVerify, FormHelper, TableHelper,
//          CommandPalette, toolkitText, emptyStateMarkup; window.Utils, window.Toast, window.Modal,
//          window.CommandPalette.
// Uses:    t and i18n (i18n.js, optional), Calculations (calculations.js), PageActions
//          (pageActions.js), window.api (the command bridge), window.app (the page shell and its
//          table of page classes, optional).

'use strict';

// ---------------------------------------------------------------------------------------------
// Shared pieces

// A toolkit text in the current language, or its English text when the translation service is
// not on the page.
function toolkitText(key, english) {
    return typeof t === 'function' ? t(key) : english;
}

// The empty-state block of the table builders. Icon, text and action are markup.
function emptyStateMarkup(icon, text, action = '') {
    return `<div class="empty-state"><div class="empty-state-icon">${icon}</div>` +
        `<div class="empty-state-text">${text}</div>${action}</div>`;
}

// ---------------------------------------------------------------------------------------------
// Utils: display formatting in the current language, date reading, escaping

// Building an Intl formatter costs far more than using one, and a table draws thousands of
// amounts: each formatter is built once per language and kind, then reused. A date formatter
// keeps the time zone it was built under: a change of the system's zone shows after a restart.
const utilsFormatters = new Map();

// The date styles of the pages, by name; a name stands for one set of options, as the
// formatters are kept by name. The numeric styles are what toLocaleDateString(),
// toLocaleTimeString() and toLocaleString() write when given no options.
const utilsDateStyles = {
    date: { year: 'numeric', month: 'short', day: 'numeric' },
    dateTime: { year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' },
    time: { hour: '2-digit', minute: '2-digit' },
    timeWithSeconds: { hour: '2-digit', minute: '2-digit', second: '2-digit' },
    weekday: { weekday: 'short' },
    dayAndTime: { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' },
    numericDate: { year: 'numeric', month: 'numeric', day: 'numeric' },
    numericTime: { hour: 'numeric', minute: 'numeric', second: 'numeric' },
    numericDateTime: { year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' },
};

function utilsFormatter(Kind, locale, name, options) {
    const key = `${Kind.name}|${locale}|${name}`;
    let formatter = utilsFormatters.get(key);
    if (!formatter) {
        formatter = new Kind(locale, options);
        utilsFormatters.set(key, formatter);
    }
    return formatter;
}

const Utils = {
    // An empty locale list: the web view's own default language, which toLocaleString() and its
    // kin use when given no locale.
    WEB_VIEW_LOCALE: Object.freeze([]),

    getLocale() {
        if (typeof i18n !== 'undefined' && i18n && typeof i18n.getLocale === 'function') {
            return i18n.getLocale();
        }
        return 'en-US';
    },

    // The currency is a plain prefix in every language; the locale's currency style is not used,
    // so a right-to-left page still shows "PKR 1,234.5". The formatter therefore depends on the
    // language alone.
    formatCurrency(amount, currency = 'PKR') {
        const rounded = Calculations.safeRound(Utils.toFiniteNumber(amount), 2);
        const formatter = utilsFormatter(Intl.NumberFormat, this.getLocale(), 'money', {
            minimumFractionDigits: 0,
            maximumFractionDigits: 2,
        });
        return `${currency} ${formatter.format(rounded)}`;
    },

    formatNumber(num, locale = this.getLocale()) {
        return utilsFormatter(Intl.NumberFormat, locale, 'count', undefined).format(Utils.toFiniteNumber(num));
    },

    // The page's standard numeric conversion, with not-a-number and infinity read as 0.
    toFiniteNumber(value) {
        const number = Number(value);
        return Number.isFinite(number) ? number : 0;
    },

    // Database timestamps are UTC; business dates name a local calendar day. Both are read
    // through the ISO form, which also keeps years below 100 as written.
    parseDate(dateStr) {
        if (dateStr === undefined || dateStr === null || dateStr === '' || dateStr === 0 || dateStr === false) {
            return new Date(NaN);
        }
        if (typeof dateStr === 'string') {
            if (/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/.test(dateStr)) return new Date(`${dateStr.replace(' ', 'T')}Z`);
            if (/^\d{4}-\d{2}-\d{2}$/.test(dateStr)) return new Date(`${dateStr}T00:00:00`);
        }
        return new Date(dateStr);
    },

    // MOMENT, a readable Date, in a style of utilsDateStyles.
    formatMoment(moment, style, locale = this.getLocale()) {
        return utilsFormatter(Intl.DateTimeFormat, locale, style, utilsDateStyles[style]).format(moment);
    },

    formatWith(dateStr, style) {
        const date = this.parseDate(dateStr);
        if (Number.isNaN(date.getTime())) return '';
        return this.formatMoment(date, style);
    },

    formatDate(dateStr) {
        return this.formatWith(dateStr, 'date');
    },

    formatDateTime(dateStr) {
        return this.formatWith(dateStr, 'dateTime');
    },

    formatTime(dateStr) {
        return this.formatWith(dateStr, 'time');
    },

    getDayName(dateStr) {
        return this.formatWith(dateStr, 'weekday');
    },

    toLocalISODate(date) {
        const month = String(date.getMonth() + 1).padStart(2, '0');
        const day = String(date.getDate()).padStart(2, '0');
        return `${date.getFullYear()}-${month}-${day}`;
    },

    formatDateInput(date) {
        let moment;
        if (date === undefined || date === null || date === '' || date === 0 || date === false) {
            moment = new Date();
        } else if (date instanceof Date) {
            moment = date;
        } else {
            moment = this.parseDate(date);
        }
        return Number.isNaN(moment.getTime()) ? '' : this.toLocalISODate(moment);
    },

    getToday() {
        return this.toLocalISODate(new Date());
    },

    debounce(func, wait) {
        let timer = null;
        return (...args) => {
            clearTimeout(timer);
            timer = setTimeout(() => {
                timer = null;
                func(...args);
            }, wait);
        };
    },

    // The search of a list by some of its fields: match(index, query) answers whether a field of
    // item INDEX holds QUERY (lower case). The lower-case texts are made on the first search with
    // a query, once per list, so a large list is drawn without that work and searched quickly.
    textSearch(items, fields) {
        const lower = (value) => String(value === undefined || value === null ? '' : value).toLowerCase();
        let texts = null;
        return (index, query) => {
            if (query === '') return true;
            if (texts === null) texts = items.map((item) => fields.map((field) => lower(item[field])));
            return texts[index].some((text) => text.includes(query));
        };
    },

    generateId() {
        return Date.now().toString(36) + Math.random().toString(36).slice(2);
    },

    escapeHtml(text) {
        if (text === undefined || text === null) return '';
        return String(text)
            .replace(/&/g, '&amp;')
            .replace(/</g, '&lt;')
            .replace(/>/g, '&gt;')
            .replace(/"/g, '&quot;')
            .replace(/'/g, '&#39;');
    },

    // A field that takes typed text, which a barcode scanner's keys can land in.
    isTextField(element) {
        if (!element) return false;
        if (element.tagName === 'TEXTAREA') return true;
        return element.tagName === 'INPUT' && !['checkbox', 'radio', 'file', 'hidden', 'submit', 'button'].includes(element.type);
    },

    capitalize(str) {
        if (!str) return '';
        const text = String(str);
        return text.charAt(0).toUpperCase() + text.slice(1);
    },
};

// ---------------------------------------------------------------------------------------------
// Toast: short notices at the foot of the window that go away on their own. They never stand over
// what the user is about to press: the column keeps to a free band beside an open dialog and the
// till's cart panel (its total, payment buttons and Complete button), and every click but one on
// a close button passes through it. The same notice again while it is shown restarts that toast,
// moves it to the newest place and counts it ("×4") instead of stacking copies.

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

const Toast = {
    container: null,
    icons: { success: '✅', error: '❌', warning: '⚠️', info: 'ℹ️' },
    // Per toast element: { key, count, timer, leaving }.
    states: new WeakMap(),

    init() {
        this.container = document.getElementById('toastContainer');
        if (!this.container) return;
        this.container.addEventListener('click', (event) => {
            const button = event.target.closest('.toast-close');
            if (button) this.dismiss(button.closest('.toast'));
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

    show(message, type = 'info', duration = 4000) {
        if (!this.container) return;
        const markup = Utils.escapeHtml(message);
        const key = `${type}\n${markup}`;
        let toast = Array.from(this.container.children).find((candidate) => {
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
            toast.innerHTML = `<span class="toast-icon">${icon}</span>` +
                `<div class="toast-content"><div class="toast-message">${markup}</div></div>` +
                '<span class="toast-count" hidden></span>' +
                `<button type="button" class="toast-close" title="${close}" aria-label="${close}">×</button>`;
            this.states.set(toast, { key, count: 1, timer: 0, leaving: false });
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

    success(message) {
        this.show(message, 'success', 4000);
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

// ---------------------------------------------------------------------------------------------
// Modal: the one shared dialog; a new dialog replaces the open one, there is no stack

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
    // hidden-field controls (a file input behind its button) are left out.
    focusable(selector) {
        return Array.from(this.modal.querySelectorAll(selector)).filter((element) =>
            !element.disabled && element.type !== 'hidden' && element.tabIndex >= 0 && element.getClientRects().length > 0);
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
        // The first field the user can see; the overlay fades in meanwhile.
        const [field] = this.focusable('#modalBody input, #modalBody select, #modalBody textarea');
        if (field) setTimeout(() => field.focus(), 100);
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

// ---------------------------------------------------------------------------------------------
// PinVerify: asks the signed-in user's PIN again before a sensitive action

const PinVerify = {
    // Whether a PIN lock is on. When the backend cannot say (a terminal that lost its server),
    // the user is told why nothing happens and the guarded action does not run: null.
    async lockEnabled() {
        try {
            return Boolean(await window.api.pin.isEnabled());
        } catch (error) {
            Toast.error(error && error.message ? error.message : String(error));
            return null;
        }
    },

    dialogBody() {
        const dots = '<span class="pin-dot"></span>'.repeat(6);
        return '<div class="pin-verify-modal">' +
            `<p class="text-muted mb-2">${Utils.escapeHtml(toolkitText('lock.enterPinToContinue', 'Enter your PIN to continue'))}</p>` +
            `<input type="password" class="pin-input" id="verifyPinInput" maxlength="6" placeholder="••••••" autofocus>` +
            `<div class="pin-dots" id="verifyPinDots">${dots}</div>` +
            '<p class="pin-error" id="verifyPinError"></p>' +
            '<div class="modal-footer" style="padding: 16px 0 0 0; border-top: 1px solid var(--border-light);">' +
            `<button class="btn btn-secondary" data-modal-action="close">${Utils.escapeHtml(toolkitText('common.cancel', 'Cancel'))}</button>` +
            `<button class="btn btn-primary" id="verifyPinBtn">${Utils.escapeHtml(toolkitText('common.verify', 'Verify'))}</button>` +
            '</div></div>';
    },

    // Resolves once the dialog is shown (or, without a PIN lock, once onSuccess has run); it does
    // not wait for the PIN. Cancelling never calls onSuccess.
    async verify(title, onSuccess) {
        const enabled = await this.lockEnabled();
        if (enabled === null) return;
        if (!enabled) {
            if (typeof onSuccess === 'function') onSuccess();
            return;
        }
        Modal.open(title || toolkitText('lock.pinVerification', '🔐 PIN Verification'), this.dialogBody());
        const body = Modal.bodyEl;
        const input = body.querySelector('#verifyPinInput');
        const dots = body.querySelectorAll('#verifyPinDots .pin-dot');
        const errorLine = body.querySelector('#verifyPinError');
        const button = body.querySelector('#verifyPinBtn');
        const showDots = () => {
            dots.forEach((dot, index) => dot.classList.toggle('filled', index < input.value.length));
        };

        input.addEventListener('input', () => {
            showDots();
            errorLine.textContent = '';
        });
        input.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') button.click();
        });
        button.addEventListener('click', async () => {
            const pin = input.value;
            if (pin.length < 4) {
                errorLine.textContent = toolkitText('lock.pinError', 'PIN must be at least 4 digits');
                return;
            }
            button.disabled = true;
            button.textContent = toolkitText('common.verifying', 'Verifying...');
            const shell = window.app;
            const user = shell && typeof shell.getCurrentUser === 'function' ? shell.getCurrentUser() : null;
            const userId = user && user.id !== undefined ? user.id : null;
            let accepted = false;
            try {
                const result = await window.api.pin.verify(pin, userId);
                accepted = Boolean(result && result.success);
                if (!accepted) {
                    errorLine.textContent = (result && result.error) || toolkitText('lock.invalidPin', 'Invalid PIN');
                    input.value = '';
                    showDots();
                    input.focus();
                }
            } catch (error) {
                errorLine.textContent = toolkitText('lock.verifyError', 'Error verifying PIN');
            }
            if (accepted) {
                Modal.close();
                if (typeof onSuccess === 'function') onSuccess();
            }
            button.disabled = false;
            button.textContent = toolkitText('common.verify', 'Verify');
        });
    },

    // The deletion runs only from the confirmation's confirm button, after a correct PIN when a
    // PIN lock is on.
    async confirmDelete(title, message, onConfirm) {
        const enabled = await this.lockEnabled();
        if (enabled === null) return;
        const confirmation = () => Modal.confirm(title, message, onConfirm);
        if (enabled) {
            await this.verify(toolkitText('lock.verifyToDelete', '🔐 Verify PIN to Delete'), confirmation);
        } else {
            confirmation();
        }
    },
};

// ---------------------------------------------------------------------------------------------
// FormHelper: reads, fills, resets and checks entry forms

const FormHelper = {
    firstControl(formEl, name) {
        return Array.from(formEl.elements).find((control) => control.name === name) || null;
    },

    isNumberField(control) {
        return Boolean(control) && (control.type === 'number' || control.getAttribute('data-type') === 'number');
    },

    // Number fields come back as numbers rounded to cents; an empty or unreadable one is 0.
    // Everything else is returned as typed, untrimmed.
    getData(formEl) {
        const data = {};
        for (const [name, value] of new FormData(formEl).entries()) {
            const control = this.firstControl(formEl, name);
            data[name] = this.isNumberField(control) ? Calculations.safeRound(parseFloat(value), 2) : value;
        }
        return data;
    },

    setData(formEl, data) {
        for (const [name, value] of Object.entries(data || {})) {
            const control = this.firstControl(formEl, name);
            if (!control) continue;
            if (control.type === 'checkbox') {
                control.checked = Boolean(value);
            } else {
                control.value = value === undefined || value === null ? '' : value;
            }
        }
    },

    reset(formEl) {
        formEl.reset();
    },

    // Marks every empty required field; the caller reports and moves the focus.
    validate(formEl) {
        let valid = true;
        formEl.querySelectorAll('[required]').forEach((field) => {
            const value = field.value === undefined || field.value === null ? '' : String(field.value);
            const empty = value.trim() === '';
            field.classList.toggle('error', empty);
            if (empty) valid = false;
        });
        return valid;
    },
};

// ---------------------------------------------------------------------------------------------
// TableHelper: markup of a plain data table

const TableHelper = {
    // Labels and format results are markup; plain cell values are escaped.
    create(columns, data, options = {}) {
        if (!data || data.length === 0) {
            return emptyStateMarkup(options.emptyIcon || '📭',
                options.emptyText || toolkitText('common.noData', 'No data available'));
        }
        const head = columns.map((column) => {
            const style = column.width ? ` style="width: ${Utils.escapeHtml(column.width)}"` : '';
            return `<th${style}>${column.label}</th>`;
        }).join('');
        const body = data.map((row, index) => {
            const cells = columns.map((column) => {
                const value = row[column.key];
                let content;
                if (typeof column.format === 'function') content = column.format(value, row, index);
                else content = Utils.escapeHtml(value);
                return `<td class="${Utils.escapeHtml(column.class || '')}">${content}</td>`;
            }).join('');
            return `<tr>${cells}</tr>`;
        }).join('');
        return `<div class="table-container"><table class="data-table"><thead><tr>${head}</tr></thead>` +
            `<tbody>${body}</tbody></table></div>`;
    },
};

// ---------------------------------------------------------------------------------------------
// CommandPalette: Ctrl+K launcher over pages and a few actions; its texts stay English

const CommandPalette = {
    groups: [
        { type: 'nav', title: 'Pages' },
        { type: 'action', title: 'Actions' },
        { type: 'ui', title: 'Interface' },
    ],
    overlay: null,
    input: null,
    results: null,
    items: [],
    filteredItems: [],
    selectedIndex: 0,

    init() {
        this.overlay = document.getElementById('commandPaletteOverlay');
        this.input = document.getElementById('commandPaletteInput');
        this.results = document.getElementById('commandPaletteResults');
        if (!this.overlay || !this.input) return;

        this.overlay.addEventListener('click', (event) => {
            if (event.target === this.overlay) this.close();
        });
        this.input.addEventListener('input', () => this.filter(this.input.value));
        this.results.addEventListener('click', (event) => {
            const entry = event.target.closest('.command-palette-item');
            if (entry) this.executeAt(Number(entry.dataset.index));
        });
        const keys = {
            ArrowDown: () => this.selectNext(),
            ArrowUp: () => this.selectPrev(),
            Enter: () => this.executeSelected(),
            Escape: () => this.close(),
        };
        this.input.addEventListener('keydown', (event) => {
            if (!Object.prototype.hasOwnProperty.call(keys, event.key)) return;
            event.preventDefault();
            keys[event.key]();
        });
        // Behind the lock screen and before start-up has let anyone in, the shortcut is dead.
        document.addEventListener('keydown', (event) => {
            if (!(event.ctrlKey || event.metaKey) || event.key !== 'k') return;
            if (!window.app || !window.app.isUnlocked) return;
            event.preventDefault();
            this.open();
        });
    },

    getCommands() {
        const shell = () => window.app;
        const goTo = (page) => () => shell().navigateTo(page);
        const permitted = (page) => typeof shell().hasPermission === 'function' && shell().hasPermission(page);
        // A page whose script is not in the build has no class in the shell's table.
        const exists = (page) => Boolean(shell().pages && shell().pages[page]);
        // The page classes are reached through the shell's table, as the page scripts load
        // after the toolkit.
        const pageClass = (page) => shell().pages[page];
        const openFormAfter = (page) => () => {
            shell().navigateTo(page);
            // Gives the page shell time to draw the page before its form opens on it.
            setTimeout(() => {
                const cls = pageClass(page);
                if (permitted(page) && cls && typeof cls.showAddModal === 'function') cls.showAddModal();
            }, 300);
        };
        const entry = (type, icon, title, description, action, shortcut = '') =>
            ({ type, icon, title, description, action, shortcut });
        // Pages are listed when they exist and the user may open them; an action when the page
        // it works on exists (it checks the permission itself when it runs).
        const page = (name, ...fields) => (exists(name) && permitted(name) ? [entry('nav', ...fields)] : []);
        const actionOn = (name, ...fields) => (exists(name) ? [entry('action', ...fields)] : []);
        return [
            ...page('dashboard', '📊', 'Dashboard', 'View sales and performance', goTo('dashboard')),
            ...page('items', '📦', 'Products', 'Manage inventory items', goTo('items')),
            ...page('customers', '👥', 'Customers', 'Manage customer list', goTo('customers')),
            ...page('credits', '💳', 'Credits', 'View credit balances', goTo('credits')),
            ...page('production', '📋', 'Production', 'Production & stock management', goTo('production')),
            ...page('sales', '💰', 'New Sale', 'Start a new sale', goTo('sales'), 'F1'),
            ...page('salesHistory', '📜', 'Sales History', 'View past orders', goTo('salesHistory')),
            ...page('cash', '💵', 'Cash Flow', 'Track cash in/out', goTo('cash')),
            ...page('reports', '📋', 'Reports', 'Generate reports', goTo('reports')),
            ...page('settings', '⚙️', 'Settings', 'App configuration', goTo('settings')),
            ...actionOn('items', '➕', 'Add New Product', 'Create a new inventory item', openFormAfter('items')),
            ...actionOn('customers', '👤', 'Add New Customer', 'Create a new customer', openFormAfter('customers')),
            ...actionOn('production', '🏭', 'Add Production Entry', 'Record production', goTo('production')),
            ...actionOn('dashboard', '📋', 'Generate Report', 'Create daily report', () => {
                const dashboard = pageClass('dashboard');
                if (typeof dashboard.generateReport === 'function' && permitted('dashboard')) dashboard.generateReport();
            }),
            // Unlike the sidebar button this does not store the state for the next start.
            entry('ui', '◀', 'Toggle Sidebar', 'Collapse or expand sidebar', () => {
                const sidebar = document.getElementById('sidebar');
                if (sidebar) sidebar.classList.toggle('collapsed');
            }, 'Ctrl+B'),
        ];
    },

    open() {
        this.items = this.getCommands();
        this.filteredItems = this.items.slice();
        this.selectedIndex = 0;
        this.input.value = '';
        this.renderResults();
        this.overlay.classList.add('active');
        setTimeout(() => this.input.focus(), 50);
    },

    close() {
        this.overlay.classList.remove('active');
        this.input.value = '';
    },

    // One unbroken, case-insensitive run of characters in the title or the description; the
    // table order is kept, there is no ranking.
    filter(query) {
        const needle = String(query === undefined || query === null ? '' : query).toLowerCase().trim();
        this.filteredItems = needle === ''
            ? this.items.slice()
            : this.items.filter((item) => item.title.toLowerCase().includes(needle) ||
                item.description.toLowerCase().includes(needle));
        this.selectedIndex = 0;
        this.renderResults();
    },

    itemMarkup(item, index) {
        const selected = index === this.selectedIndex ? ' selected' : '';
        const shortcut = item.shortcut
            ? `<div class="command-palette-item-shortcut"><kbd>${Utils.escapeHtml(item.shortcut)}</kbd></div>`
            : '';
        return `<div class="command-palette-item${selected}" data-index="${index}">` +
            `<div class="command-palette-item-icon">${Utils.escapeHtml(item.icon)}</div>` +
            '<div class="command-palette-item-content">' +
            `<div class="command-palette-item-title">${Utils.escapeHtml(item.title)}</div>` +
            `<div class="command-palette-item-description">${Utils.escapeHtml(item.description)}</div>` +
            `</div>${shortcut}</div>`;
    },

    // The entries are numbered across the groups in the order written; since the command list is
    // already in group order, that number is the entry's position in filteredItems.
    renderResults() {
        if (this.filteredItems.length === 0) {
            this.results.innerHTML = '<div class="command-palette-empty">' +
                '<div class="command-palette-empty-icon">🔍</div><div>No results found</div></div>';
            return;
        }
        let index = 0;
        let html = '';
        for (const group of this.groups) {
            const members = this.filteredItems.filter((item) => item.type === group.type);
            if (members.length === 0) continue;
            html += `<div class="command-palette-group"><div class="command-palette-group-title">${group.title}</div>`;
            for (const item of members) html += this.itemMarkup(item, index++);
            html += '</div>';
        }
        this.results.innerHTML = html;
    },

    moveSelection(step) {
        const count = this.filteredItems.length;
        if (count === 0) return;
        this.selectedIndex = (this.selectedIndex + step + count) % count;
        this.renderResults();
        this.scrollToSelected();
    },

    selectNext() {
        this.moveSelection(1);
    },

    selectPrev() {
        this.moveSelection(-1);
    },

    scrollToSelected() {
        const selected = this.results.querySelector('.command-palette-item.selected');
        if (selected) selected.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
    },

    executeSelected() {
        if (this.filteredItems.length === 0) return;
        this.executeAt(this.selectedIndex);
    },

    // The palette closes before the entry runs, so a dialog the entry opens is not covered.
    executeAt(index) {
        const item = this.filteredItems[index];
        if (!item || typeof item.action !== 'function') return;
        this.close();
        item.action();
    },
};

// ---------------------------------------------------------------------------------------------
// Start-up: registered before the page shell's own handler, so the toolkit is ready first.

document.addEventListener('DOMContentLoaded', () => {
    Toast.init();
    Modal.init();
    CommandPalette.init();
});

window.Utils = Utils;
window.Toast = Toast;
window.Modal = Modal;
window.CommandPalette = CommandPalette;
