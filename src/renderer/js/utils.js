// Display formatting in the current language, date reading, escaping and small shared helpers.
// Defines: Utils, window.Utils.
// Uses:    i18n (i18n.js, optional), Calculations (calculations.js), document (#pageContent).

'use strict';

// Building an Intl formatter costs far more than using one, and a table draws thousands of
// amounts: each formatter is built once per language and kind, then reused. A date formatter
// keeps the time zone it was built under: a change of the system's zone shows after a restart.
const utilsFormatters = new Map();

// The date styles of the pages, by name; a name stands for one set of options, as the
// formatters are kept by name. The numeric styles are what toLocaleDateString(),
// toLocaleTimeString() and toLocaleString() write when given no options. Every style writes the
// Gregorian calendar, which the reports and the database use, even in a language whose region
// counts in another by default (Arabic of Saudi Arabia writes Hijri dates).
const utilsDateStyles = Object.fromEntries(Object.entries({
    date: { year: 'numeric', month: 'short', day: 'numeric' },
    longDate: { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' },
    dateTime: { year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' },
    time: { hour: '2-digit', minute: '2-digit' },
    timeWithSeconds: { hour: '2-digit', minute: '2-digit', second: '2-digit' },
    weekday: { weekday: 'short' },
    dayAndTime: { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' },
    numericDate: { year: 'numeric', month: 'numeric', day: 'numeric' },
    numericTime: { hour: 'numeric', minute: 'numeric', second: 'numeric' },
    numericDateTime: { year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' },
}).map(([name, options]) => [name, Object.freeze({ ...options, calendar: 'gregory' })]));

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
    // so a right-to-left page still shows "PKR 1,234.50". The amount is rounded to the cent as the
    // pages round money, then written by the one money format of the calculation rules. LOCALE is
    // the program's language unless a printed document asks for the web view's own.
    formatCurrency(amount, currency = 'PKR', locale = this.getLocale()) {
        const rounded = Calculations.safeRound(Utils.toFiniteNumber(amount), 2);
        return Calculations.formatCurrencyValue(rounded, currency, locale);
    },

    formatNumber(num, locale = this.getLocale()) {
        return utilsFormatter(Intl.NumberFormat, locale, 'count', undefined).format(Utils.toFiniteNumber(num));
    },

    // The page's standard numeric conversion, with not-a-number and infinity read as 0.
    toFiniteNumber(value) {
        const number = Number(value);
        return Number.isFinite(number) ? number : 0;
    },

    // What a credit order still owes: its own figure once a payment or a return lowered it, else
    // its whole total, which always stays what the order sold.
    amountOwed(order) {
        const owed = order && order.amount_owed;
        return owed === undefined || owed === null ? Utils.toFiniteNumber(order && order.total_amount) : Utils.toFiniteNumber(owed);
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

    // The local calendar day DAYS after the "YYYY-MM-DD" date TEXT; TEXT itself when it is no date.
    shiftDay(text, days) {
        const moment = this.parseDate(text);
        if (Number.isNaN(moment.getTime())) return text;
        moment.setDate(moment.getDate() + days);
        return this.toLocalISODate(moment);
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

    // Runs DRAW, a redraw of the page in place (after a save), and puts the page content back
    // at the scroll position the user left it at. The browser tells no scroll when the position
    // is back before its next frame, so the lists that draw the rows in view are told here.
    async keepingScroll(draw) {
        const content = document.getElementById('pageContent');
        const top = content ? content.scrollTop : 0;
        await draw();
        if (!content) return;
        content.scrollTop = top;
        content.dispatchEvent(new Event('scroll'));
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

window.Utils = Utils;
