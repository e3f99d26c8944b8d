// The two dialogs of a cart line: quick add (quantity, standard, custom or discounted price) when
// a product is first clicked, and the edit of a line's price and discount. Both refuse an empty
// price, and a price or discount that would sell below the product's cost. The quick add's
// preview reads the quantity as the cart line takes it, so the line is what the preview showed.
// Defines: SalesLineDialogs (the page's line dialogs, page.lineDialogs) and their page actions;
//          salesTypedPrice, salesDiscountBelowCostText.
// Uses:    the page's sale and money; its cart (lineFromItem, updateCart); SalesPricing
//          (salesPricing.js), Calculations, t, Utils, Toast, Modal, itemQuantityStep,
//          readItemQuantity, itemUnitName (itemUnits.js).

'use strict';

// A typed unit price, or null when the field is empty or holds no price: both dialogs refuse
// it alike rather than sell at 0.
function salesTypedPrice(field) {
    const text = field.value.trim();
    const price = Number(text);
    return text === '' || !Number.isFinite(price) || price < 0 ? null : price;
}

// The warning of a discount that goes below cost, naming the largest one that does not.
function salesDiscountBelowCostText(price, cost) {
    return t('sales.discountBelowCost', { percent: SalesPricing.maxDiscountAbove(price, cost) });
}

class SalesLineDialogs {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        modalQty: (page, element) => page.lineDialogs.adjustModalQty(Number(element.dataset.value)),
        pricingMode: (page, element) => page.lineDialogs.setPricingMode(element.dataset.value),
        quickDiscount: (page, element) => {
            const field = document.getElementById('quickAddDiscount');
            if (field) field.value = element.dataset.value;
            page.lineDialogs.updateQuickAddPreview();
        },
        confirmQuickAdd: (page) => page.lineDialogs.confirmQuickAdd(),
        editLine: (page, element) => page.lineDialogs.editItemPrice(Number(element.dataset.index)),
        editDiscount: (page, element) => {
            const field = document.getElementById('editDiscount');
            if (field) field.value = element.dataset.value;
            page.lineDialogs.updateEditPreview();
        },
        confirmEdit: (page) => page.lineDialogs.confirmPriceEdit(),
        resetPrice: (page) => page.lineDialogs.resetItemPrice(),
    };

    constructor(page) {
        this.page = page;
        // The catalogue item of the open quick-add dialog and its price tab.
        this.pendingItem = null;
        this.quickAddMode = 'standard';
        // The cart line of the open edit dialog.
        this.editingIndex = null;
    }

    // The page was left: no dialog acts on its sale any more.
    forget() {
        this.pendingItem = null;
        this.editingIndex = null;
    }

    showQuickAddModal(item) {
        const esc = Utils.escapeHtml;
        this.pendingItem = item;
        this.quickAddMode = 'standard';
        const unit = item.unit_type;
        const price = Number(item.selling_price) || 0;
        const cost = Number(item.cost_price) || 0;
        const stock = Number(item.stock) || 0;
        const presets = [5, 10, 15, 20].map((value) =>
            `<button type="button" class="discount-preset" data-sales-action="quickDiscount" data-value="${value}">${value}%</button>`).join('');
        Modal.open(t('sales.addToCart'), `
            <div class="quick-add-modal">
                <div class="quick-add-item-name">${esc(item.name)}</div>
                <div class="quick-add-price">${esc(this.page.money(price))}</div>
                ${cost > 0 ? `<div class="text-muted">${esc(t('sales.costLine', { amount: this.page.money(cost) }))}</div>` : ''}
                <div class="text-muted">${esc(t('sales.availableStock', { qty: Utils.formatNumber(stock), unit: itemUnitName(unit) }))}</div>
                <div class="qty-input-group">
                    <button type="button" class="qty-btn" data-sales-action="modalQty" data-value="-1">−</button>
                    <input type="number" id="quickAddQty" aria-label="${esc(t('common.quantity'))}" value="1" min="${itemQuantityStep(unit)}" max="${stock}" step="${itemQuantityStep(unit)}">
                    <button type="button" class="qty-btn" data-sales-action="modalQty" data-value="1">+</button>
                </div>
                <div class="pricing-tabs">
                    <button type="button" class="pricing-tab active" data-sales-action="pricingMode" data-value="standard">${esc(t('sales.standardPrice'))}</button>
                    <button type="button" class="pricing-tab" data-sales-action="pricingMode" data-value="custom">${esc(t('sales.customPrice'))}</button>
                    <button type="button" class="pricing-tab" data-sales-action="pricingMode" data-value="discount">${esc(t('sales.discount'))}</button>
                </div>
                <div class="quick-add-options">
                    <div class="form-group" id="quickAddCustomGroup" hidden>
                        <input type="number" class="form-input" id="quickAddPrice" step="0.01" value="${esc(price)}">
                    </div>
                    <div class="form-group" id="quickAddDiscountGroup" hidden>
                        <div class="discount-presets">${presets}</div>
                        <input type="number" class="form-input" id="quickAddDiscount" min="0" max="100" step="1" value="0">
                    </div>
                </div>
                <div class="quick-add-preview" id="quickAddPreview"></div>
                <div class="modal-footer">
                    <button type="button" class="btn btn-secondary" data-sales-action="closeDialog">${esc(t('common.cancel'))}</button>
                    <button type="button" class="btn btn-primary" data-sales-action="confirmQuickAdd">✓ ${esc(t('sales.addToCart'))}</button>
                </div>
            </div>`);
        this.updateQuickAddPreview();
    }

    quickAddField(id) {
        return document.getElementById(id);
    }

    setPricingMode(mode) {
        if (!this.pendingItem) return;
        if (this.quickAddMode === 'discount' && mode !== 'discount') this.quickAddField('quickAddDiscount').value = '0';
        if (this.quickAddMode === 'custom' && mode !== 'custom') {
            this.quickAddField('quickAddPrice').value = String(Number(this.pendingItem.selling_price) || 0);
        }
        this.quickAddMode = mode;
        document.querySelectorAll('.quick-add-modal .pricing-tab').forEach((tab) => tab.classList.toggle('active', tab.dataset.value === mode));
        this.quickAddField('quickAddCustomGroup').hidden = mode !== 'custom';
        this.quickAddField('quickAddDiscountGroup').hidden = mode !== 'discount';
        this.updateQuickAddPreview();
    }

    // A press that would pass the stock is refused and the field keeps its quantity; one that
    // would reach 0 or below does nothing.
    adjustModalQty(direction) {
        const item = this.pendingItem;
        if (!item) return;
        const field = this.quickAddField('quickAddQty');
        const current = Number(field.value);
        const next = SalesPricing.steppedQuantity(Number.isFinite(current) && current > 0 ? current : 0, direction);
        if (next <= 0) return;
        if (next > (Number(item.stock) || 0)) {
            Toast.warning(t('sales.quantityExceedsStock'));
            return;
        }
        field.value = String(next);
        this.updateQuickAddPreview();
    }

    // The typed quantity as { quantity } or { refusal }: refused when the product's unit does not
    // take it or it is more than the stock.
    quickAddQuantity() {
        const item = this.pendingItem;
        const read = readItemQuantity(this.quickAddField('quickAddQty').value, item.unit_type, t('sales.enterValidQuantity'));
        if (read.refusal === null && read.quantity > (Number(item.stock) || 0)) {
            return { quantity: null, refusal: t('sales.quantityExceedsStock') };
        }
        return read;
    }

    // The price and discount that the quick-add dialog's tab gives; the price is null when the
    // custom price field holds no price.
    quickAddPricing() {
        const item = this.pendingItem;
        const catalogue = Number(item.selling_price) || 0;
        const price = this.quickAddMode === 'custom' ? salesTypedPrice(this.quickAddField('quickAddPrice')) : catalogue;
        const discount = this.quickAddMode === 'discount' ? Number(this.quickAddField('quickAddDiscount').value) : 0;
        return { catalogue, price, discount };
    }

    updateQuickAddPreview() {
        const preview = this.quickAddField('quickAddPreview');
        if (!this.pendingItem || !preview) return;
        const { quantity: qty, refusal } = this.quickAddQuantity();
        if (refusal !== null) {
            preview.innerHTML = `<div class="text-danger">${Utils.escapeHtml(refusal)}</div>`;
            return;
        }
        const { catalogue, price: typedPrice, discount } = this.quickAddPricing();
        const price = typedPrice ?? 0;
        const total = Calculations.calculateLineWithDiscount(price, qty, discount);
        let detail = `${Utils.formatNumber(qty)} × ${this.page.money(price)}`;
        if (discount > 0) detail += ` − ${t('sales.percentOff', { percent: discount })}`;
        if (this.quickAddMode === 'custom' && price !== catalogue) detail += ` ${t('sales.customMark')}`;
        preview.innerHTML = `<strong>${Utils.escapeHtml(this.page.money(total))}</strong><div class="text-muted">${Utils.escapeHtml(detail)}</div>`;
    }

    confirmQuickAdd() {
        const item = this.pendingItem;
        if (!item) return;
        const { quantity: qty, refusal } = this.quickAddQuantity();
        if (refusal !== null) {
            Toast.warning(refusal);
            return;
        }
        const { price, discount } = this.quickAddPricing();
        if (price === null) {
            Toast.warning(t('sales.enterValidPrice'));
            return;
        }
        if (this.quickAddMode === 'discount' && (!Number.isFinite(discount) || discount < 0 || discount > 100)) {
            Toast.warning(t('sales.enterValidDiscount'));
            return;
        }
        const cost = Number(item.cost_price) || 0;
        if (cost > 0 && price < cost) {
            Toast.warning(t('sales.priceBelowCostOf', { price: this.page.money(price), cost: this.page.money(cost) }));
            return;
        }
        if (cost > 0 && discount > 0 && Calculations.calculateLineWithDiscount(price, 1, discount) < cost) {
            Toast.warning(salesDiscountBelowCostText(price, cost));
            return;
        }
        const line = this.page.cart.lineFromItem(item, qty);
        line.price = price;
        line.customPrice = this.quickAddMode === 'custom';
        line.itemDiscount = discount;
        this.page.sale.cart.push(line);
        this.pendingItem = null;
        Modal.close();
        this.page.cart.updateCart();
        if (line.customPrice) Toast.success(t('sales.addedWithCustomPrice', { name: item.name }));
        else if (line.itemDiscount > 0) Toast.success(t('sales.addedWithDiscount', { percent: line.itemDiscount, name: item.name }));
    }

    editItemPrice(index) {
        const line = this.page.sale.cart[index];
        if (!line) return;
        const esc = Utils.escapeHtml;
        this.editingIndex = index;
        const cost = Number(line.costPrice) || 0;
        const original = line.originalPrice === undefined ? line.price : line.originalPrice;
        const presets = [0, 5, 10, 15, 20].map((value) =>
            `<button type="button" class="discount-preset" data-sales-action="editDiscount" data-value="${value}">${value}%</button>`).join('');
        const canReset = line.customPrice || Number(line.itemDiscount) > 0;
        Modal.open(t('sales.editItem'), `
            <div class="edit-price-modal">
                <div class="quick-add-item-name">${esc(line.name)}</div>
                <div class="text-muted">${esc(t('sales.originalLine', { price: this.page.money(original), qty: Utils.formatNumber(line.qty), unit: line.unit || '' }))}</div>
                ${cost > 0 ? `<div class="text-muted">${esc(t('sales.costPerUnit', { amount: this.page.money(cost), unit: line.unit || '' }))}</div>` : ''}
                <div class="form-group">
                    <label class="form-label" for="editPrice">${esc(t('sales.unitPrice') + (cost > 0 ? ` ${t('sales.minPrice', { amount: this.page.money(cost) })}` : ''))}</label>
                    <input type="number" class="form-input" id="editPrice" step="0.01" value="${esc(line.price)}">
                    ${line.price !== original ? `<div class="text-muted">${esc(t('sales.modifiedFrom', { amount: this.page.money(original) }))}</div>` : ''}
                </div>
                <div class="form-group">
                    <label class="form-label" for="editDiscount">${esc(t('sales.discountPercentField'))}</label>
                    <input type="number" class="form-input" id="editDiscount" min="0" max="100" step="1" value="${esc(Number(line.itemDiscount) || 0)}">
                    <div class="discount-presets">${presets}</div>
                </div>
                <div class="quick-add-preview" id="editPreview"></div>
                <div class="modal-footer">
                    <button type="button" class="btn btn-secondary" data-sales-action="closeDialog">${esc(t('common.cancel'))}</button>
                    ${canReset ? `<button type="button" class="btn btn-secondary" data-sales-action="resetPrice">${esc(t('sales.reset'))}</button>` : ''}
                    <button type="button" class="btn btn-primary" data-sales-action="confirmEdit">✓ ${esc(t('common.update'))}</button>
                </div>
            </div>`);
        this.updateEditPreview();
    }

    editedLine() {
        return this.editingIndex === null ? undefined : this.page.sale.cart[this.editingIndex];
    }

    updateEditPreview() {
        const line = this.editedLine();
        const preview = document.getElementById('editPreview');
        if (!line || !preview) return;
        const price = Number(document.getElementById('editPrice').value) || 0;
        const discount = Number(document.getElementById('editDiscount').value) || 0;
        let detail = `${Utils.formatNumber(line.qty)} × ${this.page.money(price)}`;
        if (discount > 0) detail += ` − ${discount}%`;
        const total = Calculations.calculateLineWithDiscount(price, line.qty, discount);
        preview.innerHTML = `<div class="text-muted">${Utils.escapeHtml(t('sales.lineTotal'))}</div><strong>${Utils.escapeHtml(this.page.money(total))}</strong>` +
            `<div class="text-muted">${Utils.escapeHtml(detail)}</div>`;
    }

    confirmPriceEdit() {
        const line = this.editedLine();
        if (!line) return;
        const price = salesTypedPrice(document.getElementById('editPrice'));
        const discount = Number(document.getElementById('editDiscount').value);
        if (price === null) {
            Toast.warning(t('sales.enterValidPrice'));
            return;
        }
        if (!Number.isFinite(discount) || discount < 0 || discount > 100) {
            Toast.warning(t('sales.discountOutOfRange'));
            return;
        }
        const cost = Number(line.costPrice) || 0;
        if (cost > 0 && price < cost) {
            Toast.warning(t('sales.priceBelowCost', { cost: this.page.money(cost) }));
            return;
        }
        if (cost > 0 && discount > 0 && Calculations.safeRound(price * (1 - discount / 100)) < cost) {
            Toast.warning(salesDiscountBelowCostText(price, cost));
            return;
        }
        if (line.originalPrice === undefined) line.originalPrice = line.price;
        line.price = price;
        line.itemDiscount = discount;
        line.customPrice = price !== line.originalPrice;
        this.closeLineEdit(t('sales.itemUpdated'));
    }

    resetItemPrice() {
        const line = this.editedLine();
        if (!line) return;
        if (line.originalPrice !== undefined) line.price = line.originalPrice;
        line.customPrice = false;
        line.itemDiscount = 0;
        this.closeLineEdit(t('sales.priceReset'));
    }

    closeLineEdit(message) {
        this.editingIndex = null;
        Modal.close();
        this.page.cart.updateCart();
        Toast.success(message);
    }
}
