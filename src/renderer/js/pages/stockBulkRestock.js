// The stock page's bulk restock dialog: every low or empty product in one list with a suggested
// quantity, written one entry at a time.
// Defines: StockBulkRestock (the page's bulk restock part, page.bulkRestock: the dialog, its
//          suggested quantities and its writes).
// Uses:    the page's currency, its dialogs part (footer, stockDialogs.js);
//          ProductionPage (readActiveItems, reload), stockErrorText, stockNumber (production.js), window.api, t,
//          Utils, Toast, Modal, Calculations, itemUnitIsCounted, itemQuantityStep, itemUnitName,
//          ITEM_QUANTITY_PLACES (toolkit scripts).

'use strict';

class StockBulkRestock {
    constructor(page) {
        this.page = page;
    }

    // At least 10, else enough to reach twice the threshold; in whole numbers for a counted
    // unit, so a fractional stock never suggests a quantity its field refuses.
    suggestedRestock(item) {
        const wanted = Calculations.safeRound(Math.max(2 * stockNumber(item.low_stock_threshold) - stockNumber(item.stock), 10),
            ITEM_QUANTITY_PLACES);
        return itemUnitIsCounted(item.unit_type) ? Math.ceil(wanted) : wanted;
    }

    // The active products are read afresh for the dialog: the page holds only the rows in view.
    async showBulkRestockModal() {
        const esc = Utils.escapeHtml;
        const page = this.page;
        const active = await ProductionPage.readActiveItems();
        if (active === null) return;
        const items = active.filter((item) => stockNumber(item.stock) <= stockNumber(item.low_stock_threshold));
        if (items.length === 0) {
            Toast.info(t('inventory.noLowStock'));
            return;
        }
        const currency = page.currency();
        const rows = items.map((item) => {
            const id = Number(item.id);
            const badge = stockNumber(item.stock) <= 0 ? 'badge-danger' : 'badge-warning';
            return `<tr data-item-id="${id}" data-cost="${esc(item.cost_price)}">
                <td><input type="checkbox" class="bulk-row-check" checked></td>
                <td><strong>${esc(item.name)}</strong><br><small class="text-muted">${esc(item.category)}</small></td>
                <td><span class="badge ${badge}">${esc(Utils.formatNumber(item.stock))} ${esc(itemUnitName(item.unit_type))}</span></td>
                <td><input type="number" class="form-input form-input-sm bulk-qty" min="0" step="${itemQuantityStep(item.unit_type)}" style="width: 80px" value="${esc(this.suggestedRestock(item))}"></td>
            </tr>`;
        }).join('');
        Modal.open('📥 ' + t('inventory.bulkRestock'), `<form id="stockForm" class="stock-form">
            <div class="stock-restock-banner">⚠️ ${esc(Utils.formatNumber(items.length))} ${esc(t('inventory.itemsNeedRestock'))}</div>
            <div class="table-container"><table class="data-table" id="bulkRestockTable">
                <thead><tr><th><input type="checkbox" id="bulkSelectAll" checked></th><th>${esc(t('common.item'))}</th>
                    <th>${esc(t('inventory.current'))}</th><th>${esc(t('inventory.addQty'))}</th></tr></thead>
                <tbody>${rows}</tbody></table></div>
            <div class="stock-restock-total">${esc(t('inventory.estimatedCost'))}: <strong id="bulkEstimatedCost"></strong></div>
            ${this.page.dialogs.footer('📥 ' + t('inventory.restockSelected'))}
        </form>`, { large: true });
        const form = document.getElementById('stockForm');
        const tableRows = () => Array.from(form.querySelectorAll('#bulkRestockTable tbody tr'));
        const quantityOf = (row) => parseFloat(row.querySelector('.bulk-qty').value) || 0;
        const updateTotal = () => {
            const total = tableRows().filter((row) => row.querySelector('.bulk-row-check').checked)
                .reduce((sum, row) => sum + quantityOf(row) * stockNumber(row.dataset.cost), 0);
            form.querySelector('#bulkEstimatedCost').textContent = Utils.formatCurrency(total, currency);
        };
        form.addEventListener('input', updateTotal);
        form.addEventListener('change', (event) => {
            tableRows().forEach((row) => {
                const check = row.querySelector('.bulk-row-check');
                if (check.disabled) return;
                if (event.target.id === 'bulkSelectAll') check.checked = event.target.checked;
                // An unticked row is not sent, so its quantity must not hold the form back.
                row.querySelector('.bulk-qty').disabled = !check.checked;
            });
            updateTotal();
        });
        updateTotal();
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            this.submitBulkRestock(form, tableRows(), quantityOf, updateTotal);
        });
    }

    // A row whose entry was written is ticked off and locked, so pressing the button again after
    // a failure part-way only sends the rows that are still missing.
    async submitBulkRestock(form, rows, quantityOf, updateTotal) {
        const button = form.querySelector('#stockSubmitBtn');
        if (button.disabled) return;
        const chosen = rows.filter((row) => row.querySelector('.bulk-row-check').checked && quantityOf(row) > 0);
        if (chosen.length === 0) {
            Toast.warning(t('inventory.selectAtLeastOne'));
            return;
        }
        button.disabled = true;
        const today = Utils.getToday();
        for (const row of chosen) {
            const quantity = quantityOf(row);
            try {
                await window.api.production.create({
                    date: today, item_id: Number(row.dataset.itemId), quantity, notes: 'Bulk restock',
                });
            } catch (error) {
                Toast.error('Error: ' + stockErrorText(error));
                button.disabled = false;
                updateTotal();
                return;
            }
            const check = row.querySelector('.bulk-row-check');
            check.checked = false;
            check.disabled = true;
            row.querySelector('.bulk-qty').disabled = true;
            row.classList.add('stock-restock-done');
        }
        // After a retry the count still covers the rows written by the earlier attempts.
        const restocked = rows.filter((row) => row.classList.contains('stock-restock-done')).length;
        Toast.success(`${t('inventory.restocked')} ${restocked} ${t('common.items')}!`);
        Modal.close();
        await ProductionPage.reload();
    }
}
