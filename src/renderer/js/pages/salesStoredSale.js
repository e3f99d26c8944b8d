// The point-of-sale dialog of a sale stored by an earlier press whose answer was lost, when the
// cart has changed since. The stored order's goods left the shelf and are in the books, so the
// first choice sells only what the cart holds beyond that order, as a sale of its own. Less in
// the cart than in the order cannot be sold away: that is a return of the stored order, made in
// the sales history. Selling the whole cart again is offered only by that name.
// Defines: SalesStoredSale (the page's stored-sale part, page.storedSale) and its page actions;
//          salesCartBeyondOrder.
// Uses:    the page's sale and isProcessing; its checkout (runSale, processSale,
//          SalesCheckout.running) and drafts (saveCart, serializeActiveSale);
//          salesCashierErrorText (salesLostAnswer.js),
//          SalesHistoryPage (its order details), Calculations, ITEM_QUANTITY_PLACES (itemUnits.js),
//          app (navigateTo, hasPermission), window.api, crypto, t, Utils, Modal.

'use strict';

// What CART holds beyond the stored order's LINES ({item_id, item_name, quantity}): `added`, the
// cart lines (with their own price and discount) cut down to the quantity the order lacks, and
// `lowered`, each product of which the order holds more than the cart ({name, stored, inCart}).
// A product on several cart lines is matched against the order from its first line on.
function salesCartBeyondOrder(cart, lines) {
    const round = (qty) => Calculations.safeRound(qty, ITEM_QUANTITY_PLACES);
    const stored = new Map();
    const names = new Map();
    for (const line of lines) {
        stored.set(line.item_id, round((stored.get(line.item_id) || 0) + Number(line.quantity)));
        names.set(line.item_id, line.item_name);
    }
    const unmatched = new Map(stored);
    const inCart = new Map();
    const added = [];
    for (const line of cart) {
        inCart.set(line.id, round((inCart.get(line.id) || 0) + line.qty));
        const matched = Math.min(unmatched.get(line.id) || 0, line.qty);
        unmatched.set(line.id, round((unmatched.get(line.id) || 0) - matched));
        const beyond = round(line.qty - matched);
        if (beyond > 0) added.push({ ...line, qty: beyond });
    }
    const lowered = [...stored]
        .filter(([id, qty]) => (inCart.get(id) || 0) < qty)
        .map(([id, qty]) => ({ name: names.get(id), stored: qty, inCart: inCart.get(id) || 0 }));
    return { added, lowered };
}

class SalesStoredSale {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        openStoredOrder: (page) => page.storedSale.openStoredOrder(),
        sellAddedGoods: (page) => page.storedSale.sellAddedGoods(),
        sellWholeCart: (page) => page.storedSale.sellWholeCart(),
    };

    constructor(page) {
        this.page = page;
        // While the dialog is open: the stored order's id, whether the cashier asked for a
        // receipt, and the cart lines the order lacks.
        this.choice = null;
    }

    // The till neither prints nor clears the cart: the cashier chooses. MESSAGE is the backend's
    // refusal naming ORDERID.
    async showStoredSaleChoice(message, orderId, printReceipt) {
        let beyond = null;
        let unread = null;
        let orderIds = [orderId];
        try {
            orderIds = await this.ordersStoredForCart(orderId);
            const orders = await Promise.all(orderIds.map((id) => window.api.orders.getWithItems(id)));
            if (orders.some((order) => !order || !Array.isArray(order.items))) throw new Error(t('salesHistory.orderNotFound'));
            const lines = orders.flatMap((order) => order.items);
            beyond = { ...salesCartBeyondOrder(this.page.sale.cart, lines), storedLines: lines };
        } catch (error) {
            unread = salesCashierErrorText(error);
        }
        this.choice = { orderId, printReceipt, added: beyond ? beyond.added : [] };
        Modal.open(t('sales.saleAlreadyStored'), `
            <div class="checkout-stored-sale">
                <p>${Utils.escapeHtml(message)}</p>
                ${this.storedSaleFindings(orderIds.join(', #'), beyond, unread)}
                <div class="modal-footer">${this.storedSaleButtons(orderId, beyond)}</div>
            </div>`);
    }

    // ORDERID and the orders of goods sold since beyond it, under the keys the cart keeps for them:
    // an answer of such a sale lost too, and the page opened again, must not sell them once more.
    async ordersStoredForCart(orderId) {
        const found = await Promise.all(this.page.sale.addedOrderKeys.map((key) => window.api.orders.getByKey(key)));
        const ids = found.filter((order) => order && Number.isInteger(order.order_id)).map((order) => order.order_id);
        return [...new Set([orderId, ...ids])];
    }

    // The paragraphs that say what the orders hold and what the first choice would sell; ORDERID
    // names them all.
    storedSaleFindings(orderId, beyond, unread) {
        const esc = Utils.escapeHtml;
        const paragraph = (kind, text) => `<p class="checkout-stored-${kind}">${esc(text)}</p>`;
        if (!beyond) return paragraph('unread', t('sales.storedOrderUnread', { id: orderId, message: unread }));
        const quantity = (qty) => String(Calculations.safeRound(qty, ITEM_QUANTITY_PLACES));
        const listed = (lines) => lines.map((line) => `${line.name} × ${quantity(line.qty)}`).join(', ');
        let html = paragraph('holds', t('sales.storedOrderHolds', {
            id: orderId, lines: listed(beyond.storedLines.map((line) => ({ name: line.item_name, qty: line.quantity }))),
        }));
        if (beyond.added.length > 0) {
            html += paragraph('added', t('sales.storedOrderLacks', { id: orderId, lines: listed(beyond.added) }));
        }
        if (beyond.lowered.length > 0) {
            const lowered = beyond.lowered.map((line) => t('sales.storedOrderLoweredLine', {
                name: line.name, stored: quantity(line.stored), cart: quantity(line.inCart),
            })).join(', ');
            html += paragraph('lowered', t('sales.storedOrderLowered', { id: orderId, lines: lowered }));
        }
        if (beyond.added.length === 0 && beyond.lowered.length === 0) {
            html += paragraph('same', t('sales.storedOrderSameGoods', { id: orderId }));
        }
        return html;
    }

    storedSaleButtons(orderId, beyond) {
        const esc = Utils.escapeHtml;
        const button = (look, action, text) =>
            `<button type="button" class="btn btn-${look}" data-sales-action="${action}">${esc(text)}</button>`;
        let html = button('secondary', 'closeDialog', t('common.cancel'));
        if (app.hasPermission('salesHistory')) html += button('secondary', 'openStoredOrder', t('sales.openStoredOrder', { id: orderId }));
        html += button('secondary', 'sellWholeCart', t('sales.sellWholeCartAgain'));
        if (beyond && beyond.added.length > 0) html += button('primary', 'sellAddedGoods', t('sales.sellAddedGoods'));
        return html;
    }

    openStoredOrder() {
        const choice = this.choice;
        if (!choice) return;
        Modal.close();
        app.navigateTo('salesHistory');
        SalesHistoryPage.showOrderDetails(choice.orderId);
    }

    // Only what the stored order lacks, under a key of its own, with the cart's customer,
    // payment, order discount and taxes. The cart keeps the key of the stored order until this
    // sale is stored, so that pressing checkout again still comes back to this dialog, and the
    // new key beside it, so that the dialog counts this sale's goods as stored once it is.
    sellAddedGoods() {
        const choice = this.choice;
        if (!choice || choice.added.length === 0 || this.page.isProcessing() || SalesCheckout.running) return;
        this.choice = null;
        const orderKey = crypto.randomUUID();
        this.page.sale.addedOrderKeys.push(orderKey);
        this.page.drafts.saveCart();
        this.page.checkout.runSale({ ...this.page.drafts.serializeActiveSale(), cart: choice.added, orderKey }, choice.printReceipt);
    }

    // The changed cart goes to the checkout again as a sale of its own, the stored goods too.
    sellWholeCart() {
        const choice = this.choice;
        if (!choice) return;
        this.choice = null;
        this.page.sale.orderKey = null;
        this.page.sale.addedOrderKeys = [];
        this.page.checkout.processSale(choice.printReceipt);
    }
}
