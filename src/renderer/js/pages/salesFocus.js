// Where the keyboard stays on the point-of-sale page: an action that draws its control again
// gives the focus back to the control drawn in its place, one whose cart line went gives it to
// the same control of the line that took its place, and otherwise the product search has it, so
// the cashier's next key still acts on the sale. A dialog that closes gives the focus back to
// the control that opened it; a finished sale gives it to the search or the barcode field,
// whichever the cashier last typed into.
// Defines: SalesFocus (the page's focus part, page.focus); salesControlKey.
// Uses:    the page's container, sale, fields, isShown and isProcessing; Modal.

'use strict';

// What names a page control across a redraw: its action, and its line, value or product.
function salesControlKey(element) {
    if (!element || !element.dataset || !element.dataset.salesAction) return null;
    const { salesAction: action, index, value, itemId: item } = element.dataset;
    return { action, index, value, item };
}

class SalesFocus {
    constructor(page) {
        this.page = page;
        // The field the cashier sells from (saleSearch or barcodeInput), noted by the page.
        this.lastEntryField = null;
        this.dialogWatch = null;
        this.dialogOpener = null;
    }

    focusIsLost() {
        const active = document.activeElement;
        return !active || active === document.body || !active.isConnected;
    }

    // The control drawn now for KEY, or null: the same line's control, else the line that took
    // the line's place (the last one when the last went); the same payment method or product;
    // after a customer is chosen, the button that changes it.
    controlFor(key) {
        if (!key || !this.page.container) return null;
        const find = (selector) => this.page.container.querySelector(selector);
        const action = `[data-sales-action="${CSS.escape(key.action)}"]`;
        if (key.index !== undefined) {
            if (this.page.sale.cart.length === 0) return null;
            return find(`${action}[data-index="${Math.min(Number(key.index), this.page.sale.cart.length - 1)}"]`);
        }
        if (key.item !== undefined) return find(`${action}[data-item-id="${CSS.escape(key.item)}"]`);
        if (key.action === 'selectCustomer' || key.action === 'clearCustomer') return find('.btn-change-customer');
        return find(key.value === undefined ? action : `${action}[data-value="${CSS.escape(key.value)}"]`);
    }

    focusControl(key) {
        const target = this.controlFor(key) || this.page.searchInput;
        if (target && target.isConnected) target.focus();
    }

    // After a page action run from ELEMENT: a focus the action left in place stays there.
    keepFocusAfter(element) {
        if (this.page.isProcessing() || Modal.isOpen() || !this.focusIsLost()) return;
        this.focusControl(salesControlKey(element));
    }

    // The search or the barcode field, whichever the cashier typed into last (onInput notes it).
    focusEntryField() {
        const field = this.lastEntryField === 'barcodeInput' ? this.page.barcodeInput : this.page.searchInput;
        if (field && field.isConnected) field.focus();
    }

    // The dialog's opening and closing, seen on its overlay: the control focused when it opened
    // takes the focus back when it closes (its redrawn twin when it was drawn again meanwhile).
    watchDialog() {
        const overlay = document.getElementById('modalOverlay');
        if (!overlay || this.dialogWatch) return;
        let open = Modal.isOpen();
        this.dialogWatch = new MutationObserver(() => {
            if (open === Modal.isOpen()) return;
            open = Modal.isOpen();
            if (open) this.dialogOpener = document.activeElement;
            else this.focusAfterDialog();
        });
        this.dialogWatch.observe(overlay, { attributes: true, attributeFilter: ['class'] });
    }

    focusAfterDialog() {
        const opener = this.dialogOpener;
        this.dialogOpener = null;
        if (this.page.isProcessing() || !this.page.isShown() || !this.page.container || !this.page.container.isConnected) return;
        const active = document.activeElement;
        if (!this.focusIsLost() && !(active && active.closest && active.closest('#modalOverlay'))) return;
        if (opener && opener.isConnected && this.page.container.contains(opener)) opener.focus();
        else this.focusControl(salesControlKey(opener));
    }

    stopWatchingDialog() {
        if (this.dialogWatch) this.dialogWatch.disconnect();
        this.dialogWatch = null;
    }
}
