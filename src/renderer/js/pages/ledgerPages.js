// What the customers, credits, cash-flow and dashboard pages share: settings read through the
// shell, money at the cent, the day field, buttons held down while their request runs, actions
// that run once however often they are started, the keys of credit payments (the sales history
// page pays credit too), and the print preview of a page's own document.
// Defines: LedgerPages, window.LedgerPages.
// Uses:    window.app (the page shell, optional), window.__tilloraInvoke (the shell's invoke
//          function), t, Utils, Toast, Calculations (toolkit scripts).

'use strict';

const LedgerPages = {
    errorText(error) {
        return error && error.message ? error.message : String(error);
    },

    currency() {
        return window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR';
    },

    settings() {
        return (window.app && app.settings) || {};
    },

    creditEnabled() {
        return LedgerPages.settings().credit_enabled === 1;
    },

    businessName() {
        const settings = LedgerPages.settings();
        return settings.business_name || settings.bakery_name || 'My Business';
    },

    money(amount) {
        return Utils.formatCurrency(amount, LedgerPages.currency());
    },

    // Money in the documents these pages print, which keep the web view's own number format.
    printedMoney(amount) {
        return Utils.formatCurrency(amount, LedgerPages.currency(), Utils.WEB_VIEW_LOCALE);
    },

    // A figure card of the pages' summary row; SECOND is an optional line under the value. Texts
    // are plain and escaped here.
    // SECOND is the line under the value, a list of lines, or null for none.
    statCard(kind, icon, label, value, second = null) {
        const esc = Utils.escapeHtml;
        const line = second === null ? '' : [].concat(second).map((text) => `<div class="stat-change">${esc(text)}</div>`).join('');
        return `<div class="stat-card ${kind}"><div class="stat-header"><span class="stat-label">${esc(label)}</span>` +
            `<span class="stat-icon">${icon}</span></div><div class="stat-value">${esc(value)}</div>${line}</div>`;
    },

    // Whole cents: amounts are compared and limited here, so an owed 50.199999999999996 is the
    // 50.20 the page shows, not a hair less.
    cents(amount) {
        return Math.round(Calculations.safeRound(Utils.toFiniteNumber(amount), 2) * 100);
    },

    atCent(amount) {
        return LedgerPages.cents(amount) / 100;
    },

    // True while PAGE is the page the shell shows; without a shell every page counts as shown.
    isShown(page) {
        return !window.app || app.isCurrentPage(page);
    },

    // The day field INPUT of PAGE: a picked day becomes PAGE.selectedDate and RELOAD runs; a
    // cleared field names no day, so the shown day stays.
    watchDayField(input, page, reload) {
        input.addEventListener('change', () => {
            if (input.value === '') {
                input.value = page.selectedDate;
                return;
            }
            page.selectedDate = input.value;
            reload();
        });
    },

    // Runs CALL; a failure is shown as "Error: " and its text. Answers { ok, value }.
    async attempt(call) {
        try {
            return { ok: true, value: await call() };
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: LedgerPages.errorText(error) }));
            return { ok: false };
        }
    },

    // Runs WORK with BUTTON disabled, so a second press while the request runs does nothing.
    // A failure gives the button back and is rethrown; after a success it stays down, since its
    // dialog is closing and must not take a second press while it fades. Answers false, without
    // running WORK, when the button is already down.
    async whileHeld(button, work) {
        if (!button || button.disabled) return false;
        button.disabled = true;
        try {
            await work();
        } catch (error) {
            button.disabled = false;
            throw error;
        }
        return true;
    },

    // ACTION wrapped so that it runs once at a time: a confirmation button clicked twice while its
    // dialog fades out starts it only once.
    once(action) {
        let running = false;
        return async (...args) => {
            if (running) return;
            running = true;
            try {
                await action(...args);
            } finally {
                running = false;
            }
        };
    },

    // Runs PAY with the key of the credit payment NAMED ("full:ORDER" or "part:ORDER:CENTS"), made
    // at its first press and kept until it is answered: pressed again after its answer was lost,
    // on this page or another, the payment names the one the server may already hold and is not
    // paid twice. A refusal of the payment's checks stored nothing, so the next press is a payment
    // of its own.
    async keyedPayment(name, pay) {
        const keys = LedgerPages.paymentKeys;
        if (!keys.has(name)) keys.set(name, crypto.randomUUID());
        try {
            const answer = await pay(keys.get(name));
            keys.delete(name);
            return answer;
        } catch (error) {
            if (!LedgerPages.answerMayBeLost(error)) keys.delete(name);
            throw error;
        }
    },

    // The failures of reaching the server or of reading its answer, after which the payment may
    // be stored all the same.
    answerMayBeLost(error) {
        return /^(Network error|Server error|JSON parse error)/.test(LedgerPages.errorText(error));
    },

    // Opens the print preview on a whole HTML document the page built.
    async printDocument(html) {
        try {
            await window.__tilloraInvoke('print_html', { html });
        } catch (error) {
            console.error('Print preview failed:', error);
            Toast.error(t('common.printPreviewFailed'));
        }
    },
};

// Payment name -> key of the credit payments not answered yet; kept across visits of the pages.
LedgerPages.paymentKeys = new Map();

window.LedgerPages = LedgerPages;
