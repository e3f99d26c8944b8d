// The stock page's dialogs for one product: add stock, remove stock, the quick add that picks the
// product first, and the product's stock history. A quantity field steps by its product's unit
// (itemUnits.js), so the form refuses a fraction of a counted unit, as it refuses a removal past
// the stock, and leaves the field as typed; the page checks the same again before it writes.
// Defines: StockDialogs (the page's dialogs part, page.dialogs: the dialogs, their markup and
//          their writes); ITEM_HISTORY_ROWS.
// Uses:    the page's stockHistory, currency and money; ProductionPage (findItem,
//          readActiveItems, reload, quantityBadge), stockErrorText, stockNumber (production.js), window.api, t,
//          Utils, Toast, Modal, Calculations, itemQuantityStep, readItemQuantity, itemUnitName
//          (toolkit scripts).

'use strict';

// The entries a product's stock history shows.
const ITEM_HISTORY_ROWS = 20;

class StockDialogs {
    constructor(page) {
        this.page = page;
    }

    itemHeader(item) {
        const esc = Utils.escapeHtml;
        return `<div class="stock-dialog-header">📦 <strong>${esc(item.name)}</strong>
            <span class="text-muted">${esc(t('inventory.currentStock'))}: ${esc(Utils.formatNumber(item.stock))} ${esc(itemUnitName(item.unit_type))}</span></div>`;
    }

    footer(submitText) {
        const esc = Utils.escapeHtml;
        return `<div class="modal-footer">
            <button type="button" class="btn btn-secondary" data-modal-action="close">${esc(t('common.cancel'))}</button>
            <button type="submit" class="btn btn-primary" id="stockSubmitBtn">${esc(submitText)}</button>
        </div>`;
    }

    // Runs one stock request with the dialog's submit button held down, so a double press
    // never writes twice. On success the dialog closes and the page reloads.
    async submitStock(form, request, successText) {
        const button = form.querySelector('#stockSubmitBtn');
        if (button.disabled) return;
        button.disabled = true;
        try {
            await request();
        } catch (error) {
            Toast.error('Error: ' + stockErrorText(error));
            button.disabled = false;
            return;
        }
        Toast.success(successText);
        Modal.close();
        await ProductionPage.reload();
    }

    // The attributes of a quantity field of UNIT: its least quantity and its step.
    quantitySteps(unit) {
        const step = itemQuantityStep(unit);
        return `min="${step}" step="${step}"`;
    }

    // The form's quantity typed for UNIT, as readItemQuantity answers; INVALID when it holds none.
    typedQuantity(form, unit, invalid) {
        return readItemQuantity(form.elements.quantity.value, unit, invalid);
    }

    // The unit cost typed in the add dialog, or null when its field is empty: the stock is then
    // costed at the product's cost price, as the dialog's total shows.
    typedUnitCost(form) {
        const text = form.elements.unit_cost.value.trim();
        return text === '' ? null : stockNumber(text);
    }

    onSubmit(handler) {
        const form = document.getElementById('stockForm');
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            handler(form);
        });
        return form;
    }

    showAddStockModal(itemId) {
        const esc = Utils.escapeHtml;
        const item = ProductionPage.findItem(itemId);
        if (!item) return;
        const currency = this.page.currency();
        Modal.open('➕ ' + t('inventory.addStock'), `<form id="stockForm" class="stock-form">
            ${this.itemHeader(item)}
            <div class="form-group"><label class="form-label" for="stockFormQuantity">${esc(t('inventory.quantityToAdd'))} *</label>
                <input type="number" class="form-input" name="quantity" id="stockFormQuantity" required ${this.quantitySteps(item.unit_type)}></div>
            <div class="form-group"><label class="form-label" for="stockFormUnitCost">${esc(t('inventory.costPerUnit'))} (${esc(currency)})</label>
                <input type="number" class="form-input" name="unit_cost" id="stockFormUnitCost" min="0" step="0.01" value="${esc(item.cost_price)}"></div>
            <div class="form-group"><label class="form-label" for="stockTotalCost">${esc(t('inventory.totalCost'))}</label>
                <input type="text" class="form-input" id="stockTotalCost" readonly value="${esc(Utils.formatCurrency(0, currency))}"></div>
            <div class="form-group"><label class="form-label" for="stockFormNotes">${esc(t('common.notes'))} (${esc(t('common.optional'))})</label>
                <input type="text" class="form-input" name="notes" id="stockFormNotes" placeholder="${esc(t('inventory.restockNote'))}"></div>
            ${this.footer('➕ ' + t('inventory.addStock'))}
        </form>`);
        const form = this.onSubmit((submitted) => {
            const { quantity, refusal } = this.typedQuantity(submitted, item.unit_type, t('inventory.enterValidQty'));
            if (refusal !== null) {
                Toast.warning(refusal);
                return;
            }
            const unitCost = this.typedUnitCost(submitted);
            const notes = submitted.elements.notes.value;
            this.submitStock(submitted, () => window.api.production.create({
                date: Utils.getToday(), item_id: Number(item.id), quantity,
                ...(unitCost === null ? {} : { unit_cost: unitCost }),
                notes: notes || `Stock added for ${item.name}`,
            }), `${t('inventory.stockAdded')}: +${submitted.elements.quantity.value} ${itemUnitName(item.unit_type)}`.trim());
        });
        // The total the stock is booked at: the quantity at the unit cost, rounded to the cent.
        form.addEventListener('input', () => {
            const unitCost = this.typedUnitCost(form);
            const total = Calculations.calculateProductionCost(stockNumber(form.elements.quantity.value),
                unitCost === null ? stockNumber(item.cost_price) : unitCost);
            form.querySelector('#stockTotalCost').value = Utils.formatCurrency(total, currency);
        });
    }

    showRemoveStockModal(itemId) {
        const esc = Utils.escapeHtml;
        const item = ProductionPage.findItem(itemId);
        if (!item) return;
        const reasons = [['damaged', 'inventory.damaged'], ['expired', 'inventory.expired'], ['lost', 'inventory.lost'],
            ['adjustment', 'inventory.adjustment'], ['other', 'common.other']]
            .map(([value, key]) => `<option value="${value}">${esc(t(key))}</option>`).join('');
        Modal.open('➖ ' + t('inventory.removeStock'), `<form id="stockForm" class="stock-form">
            ${this.itemHeader(item)}
            <div class="form-group"><label class="form-label" for="stockFormQuantity">${esc(t('inventory.quantityToRemove'))} *</label>
                <input type="number" class="form-input" name="quantity" id="stockFormQuantity" required ${this.quantitySteps(item.unit_type)} max="${esc(stockNumber(item.stock))}">
                <div class="form-hint">${esc(t('inventory.maxAvailable'))}: ${esc(Utils.formatNumber(item.stock))} ${esc(itemUnitName(item.unit_type))}</div></div>
            <div class="form-group"><label class="form-label" for="stockFormReason">${esc(t('inventory.reason'))} *</label>
                <select class="form-select" name="reason" id="stockFormReason" required><option value="">${esc(t('common.selectOption'))}</option>${reasons}</select></div>
            <div class="form-group"><label class="form-label" for="stockFormNotes">${esc(t('common.notes'))}</label>
                <input type="text" class="form-input" name="notes" id="stockFormNotes" placeholder="${esc(t('inventory.additionalDetails'))}"></div>
            ${this.footer('➖ ' + t('inventory.removeStock'))}
        </form>`);
        this.onSubmit((form) => {
            const { quantity, refusal } = this.typedQuantity(form, item.unit_type, t('inventory.enterValidQty'));
            if (refusal !== null) {
                Toast.warning(refusal);
                return;
            }
            if (quantity > stockNumber(item.stock)) {
                Toast.warning(t('inventory.exceedsStock'));
                return;
            }
            const notes = `${form.elements.reason.value}: ${form.elements.notes.value || 'Stock removed'}`;
            this.submitStock(form, () => window.api.inventory.adjustStock(Number(item.id), -quantity, notes),
                `${t('inventory.stockRemoved')}: -${form.elements.quantity.value} ${itemUnitName(item.unit_type)}`.trim());
        });
    }

    async showQuickAddModal() {
        const esc = Utils.escapeHtml;
        const page = this.page;
        const items = await ProductionPage.readActiveItems();
        if (items === null) return;
        const groups = new Map();
        for (const item of items) {
            if (!groups.has(item.category)) groups.set(item.category, []);
            groups.get(item.category).push(item);
        }
        const options = [...groups].map(([category, items]) => `<optgroup label="${esc(category)}">` +
            items.map((item) => `<option value="${Number(item.id)}" data-cost="${esc(item.cost_price)}" data-unit="${esc(item.unit_type)}"` +
                ` data-stock="${esc(item.stock)}">${esc(item.name)} (${esc(t('inventory.stock'))}: ${esc(item.stock)})</option>`).join('') +
            '</optgroup>').join('');
        const currency = page.currency();
        Modal.open('➕ ' + t('inventory.addStock'), `<form id="stockForm" class="stock-form">
            <div class="form-group"><label class="form-label" for="stockFormItemId">${esc(t('inventory.selectProduct'))} *</label>
                <select class="form-select" name="item_id" id="stockFormItemId" required><option value="">${esc(t('common.selectItem'))}</option>${options}</select>
                <div class="form-hint" id="quickAddDetails" hidden></div></div>
            <div class="form-group"><label class="form-label" for="stockFormQuantity">${esc(t('inventory.quantity'))} *</label>
                <input type="number" class="form-input" name="quantity" id="stockFormQuantity" required ${this.quantitySteps('')}></div>
            <div class="form-group"><label class="form-label" for="stockTotalCost">${esc(t('inventory.totalCost'))}</label>
                <input type="text" class="form-input" id="stockTotalCost" readonly value="${esc(Utils.formatCurrency(0, currency))}"></div>
            <div class="form-group"><label class="form-label" for="stockFormNotes">${esc(t('common.notes'))}</label>
                <input type="text" class="form-input" name="notes" id="stockFormNotes" placeholder="${esc(t('common.optional'))}"></div>
            ${this.footer('➕ ' + t('inventory.addStock'))}
        </form>`);
        const chosen = (form) => form.elements.item_id.selectedOptions[0];
        const form = this.onSubmit((submitted) => {
            const itemId = parseInt(submitted.elements.item_id.value, 10);
            const { quantity, refusal } = this.typedQuantity(submitted, chosen(submitted).dataset.unit,
                t('inventory.selectItemAndQty'));
            if (!Number.isInteger(itemId) || refusal !== null) {
                Toast.warning(Number.isInteger(itemId) ? refusal : t('inventory.selectItemAndQty'));
                return;
            }
            this.submitStock(submitted, () => window.api.production.create({
                date: Utils.getToday(), item_id: itemId, quantity,
                notes: submitted.elements.notes.value || 'Stock added',
            }), t('inventory.stockAdded'));
        });
        const update = () => {
            const option = chosen(form);
            const details = form.querySelector('#quickAddDetails');
            const picked = option && option.value !== '';
            details.hidden = !picked;
            details.textContent = picked ? `${t('inventory.currentStock')}: ${option.dataset.stock} ${itemUnitName(option.dataset.unit)}` : '';
            const step = String(itemQuantityStep(picked ? option.dataset.unit : ''));
            form.elements.quantity.min = step;
            form.elements.quantity.step = step;
            const total = picked ? Calculations.calculateProductionCost(stockNumber(form.elements.quantity.value), stockNumber(option.dataset.cost)) : 0;
            form.querySelector('#stockTotalCost').value = Utils.formatCurrency(total, currency);
        };
        form.addEventListener('input', update);
        form.addEventListener('change', update);
    }

    showItemHistory(itemId) {
        const esc = Utils.escapeHtml;
        const page = this.page;
        const item = ProductionPage.findItem(itemId);
        if (!item) return;
        const entries = page.stockHistory.filter((entry) => Number(entry.item_id) === Number(item.id)).slice(0, ITEM_HISTORY_ROWS);
        const body = entries.length === 0
            ? `<div class="empty-state"><div class="empty-state-icon">📋</div><div class="empty-state-text">${esc(t('inventory.noHistoryForItem'))}</div></div>`
            : `<div class="table-container"><table class="data-table" id="itemHistoryTable"><thead><tr>
                <th>${esc(t('common.date'))}</th><th>${esc(t('inventory.change'))}</th><th>${esc(t('common.cost'))}</th><th>${esc(t('common.notes'))}</th>
                </tr></thead><tbody>${entries.map((entry) => `<tr><td>${esc(Utils.formatDate(entry.date))}</td>
                <td>${ProductionPage.quantityBadge(entry.quantity)}</td><td class="number">${esc(page.money(entry.total_cost))}</td>
                <td>${esc(entry.notes || '-')}</td></tr>`).join('')}</tbody></table></div>`;
        Modal.open('📋 ' + t('inventory.stockHistory'), `${this.itemHeader(item)}${body}
            <div class="modal-footer">
                <button class="btn btn-secondary" data-modal-action="close">${esc(t('common.close'))}</button>
                <button class="btn btn-primary" data-stock-action="add-stock" data-id="${Number(item.id)}">➕ Add Stock</button>
            </div>`, { large: true });
    }
}
