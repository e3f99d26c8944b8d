// The point-of-sale checkout after an order whose answer never came: the request may or may not
// have reached the server, so the till asks the server what it holds under the checkout's key,
// again and again while the server is out of reach, and tells the cashier in plain words what is
// known. The cart stays as it is until the answer is known; the server's address never shows.
// Defines: SalesLostAnswer (the page's lost-answer part, page.lostAnswer: sendOrder and its
//          dialog); SALES_LOST_ANSWER_RETRY_MS, SALES_PROCESSING_KEY, salesErrorText,
//          salesCashierErrorText (a failure in the cashier's words, for every part of the page).
// Uses:    apiIsNetworkFailure (api-bridge.js), window.api, t, Utils, Toast, Modal.

'use strict';

const SALES_LOST_ANSWER_RETRY_MS = 2000;
const SALES_PROCESSING_KEY = 'sales.processingSale';

function salesErrorText(error) {
    return error && error.message ? error.message : String(error);
}

// ERROR in the cashier's words: a request that could not reach the server says so, without the
// address and the transport's own words; any other failure keeps the backend's text.
function salesCashierErrorText(error) {
    return apiIsNetworkFailure(error) ? t('sales.serverUnreachable') : salesErrorText(error);
}

class SalesLostAnswer {
    constructor(page) {
        this.page = page;
    }

    // ORDERDATA sent as an order; answers the order as stored, or null when the check after a
    // lost answer found that it never was (the cashier has been told). Any other failure rejects.
    async sendOrder(orderData) {
        for (;;) {
            try {
                return await window.api.orders.create(orderData);
            } catch (error) {
                if (!apiIsNetworkFailure(error)) throw error;
            }
            const stored = await this.checkLostOrder(orderData.order_key);
            if (stored === null) return null;
            // Stored: the same order under its key answers the order as it was stored, and
            // writes nothing, so the sale finishes with the stored figures.
        }
    }

    // Asks the server until it answers: the id of the order stored under KEY, or null when none
    // is (or the server cannot say; completing the same cart again can never sell it twice).
    async checkLostOrder(key) {
        Toast.dismissMessage(t(SALES_PROCESSING_KEY));
        this.showLostAnswer('checking', t('sales.lostAnswerChecking'));
        for (;;) {
            try {
                const found = await window.api.orders.getByKey(key);
                if (found && Number.isInteger(found.order_id)) {
                    this.showLostAnswer('stored', t('sales.lostAnswerStored', { id: found.order_id }));
                    return found.order_id;
                }
                this.showLostAnswer('notStored', t('sales.lostAnswerNotStored'));
                return null;
            } catch (error) {
                if (!apiIsNetworkFailure(error)) {
                    this.showLostAnswer('unchecked', t('sales.lostAnswerUnchecked', { message: salesErrorText(error) }));
                    return null;
                }
            }
            this.showLostAnswer('unreachable', t('sales.lostAnswerUnreachable'));
            await new Promise((resolve) => setTimeout(resolve, SALES_LOST_ANSWER_RETRY_MS));
        }
    }

    // The dialog in STATE (checking, unreachable, stored, notStored, unchecked) with TEXT. While
    // the answer is not known it is updated in place, and not brought back once the cashier has
    // closed it; the answer itself always shows.
    showLostAnswer(state, text) {
        const known = state !== 'checking' && state !== 'unreachable';
        const shown = document.querySelector('#modalOverlay.active .checkout-lost-answer');
        if (shown && !known) {
            shown.dataset.state = state;
            shown.querySelector('.checkout-lost-answer-text').textContent = text;
            return;
        }
        if (!shown && !known && state !== 'checking') return;
        const esc = Utils.escapeHtml;
        Modal.open(t('sales.lostAnswerTitle'), `
            <div class="checkout-lost-answer" data-state="${esc(state)}">
                <p class="checkout-lost-answer-text">${esc(text)}</p>
                <div class="modal-footer">
                    <button type="button" class="btn btn-primary" data-sales-action="closeDialog">${esc(t('common.ok'))}</button>
                </div>
            </div>`);
    }
}
