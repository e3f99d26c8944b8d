// What the sales history page does with its filtered list as a whole, read whole for it: the
// printed orders summary and the CSV export; and how every printed document of the page (summary, receipts)
// is sent to the print preview with the shop's settings.
// Defines: SalesHistoryExport (the page's export part, page.export: the summary document, the
//          CSV file and their print and save), with the statics printHtml and printSettings.
// Uses:    the page's whole filtered list (wholeList), range, filters, figures and net sales; historyText
//          (salesHistory.js), SalesHistoryFigures, window.api, Utils, Toast.

'use strict';

class SalesHistoryExport {
    constructor(page) {
        this.page = page;
    }

    formatDateRange() {
        const start = Utils.formatDate(this.page.dateRangeStart);
        return this.page.dateRangeStart === this.page.dateRangeEnd ? start : `${start} → ${Utils.formatDate(this.page.dateRangeEnd)}`;
    }

    async printSummary() {
        const orders = await this.page.wholeList();
        if (orders.length === 0) {
            Toast.warning(historyText('noOrdersToPrint'));
            return;
        }
        await SalesHistoryExport.printHtml(this.summaryDocument(orders));
    }

    summaryDocument(orders) {
        const esc = Utils.escapeHtml;
        const settings = SalesHistoryExport.printSettings();
        const money = (amount) => esc(Utils.formatCurrency(amount, settings.currency));
        const figures = this.page.figures();
        const returns = figures.returned + figures.partial;
        const refunded = this.page.returnsSummary ? Utils.toFiniteNumber(this.page.returnsSummary.total_refunded) : 0;
        const range = this.formatDateRange();
        const filters = [];
        if (this.page.paymentFilter !== 'all') filters.push(historyText('filterPaymentLine', { method: Utils.capitalize(this.page.paymentFilter) }));
        const customerLabel = this.page.getCustomerFilterLabel();
        if (customerLabel !== null) filters.push(historyText('filterCustomerLine', { label: customerLabel }));
        const filterBox = filters.length > 0
            ? `<div class="filters"><strong>${esc(historyText('filtersApplied'))}</strong> ${esc(filters.join(' | '))}</div>` : '';
        const card = (value, label) => `<div class="card"><div class="value">${value}</div><div class="label">${esc(label)}</div></div>`;
        const statusOf = { returned: ['badgeReturned', 'returned'], partial: ['badgePartialReturn', 'partial'], completed: ['statusCompleted', 'completed'] };
        const rows = orders.map((order) => {
            const [statusKey, statusClass] = statusOf[SalesHistoryFigures.orderState(order)];
            return `<tr class="${statusClass}"><td>#${esc(order.id)}</td><td>${esc(SalesHistoryFigures.localDate(order))}</td>` +
                `<td>${esc(order.customer_name || historyText('walkIn'))}</td><td class="status-${statusClass}">${esc(historyText(statusKey))}</td>` +
                `<td>${esc(Utils.toFiniteNumber(order.item_count))}</td><td>${money(order.total_amount)}</td>` +
                `<td>${esc(Utils.capitalize(order.payment_method || ''))}</td></tr>`;
        }).join('');
        const head = ['orderNumber', 'columnDate', 'customerFilter', 'columnStatus', 'columnItems', 'columnTotal', 'payment']
            .map((key) => `<th>${esc(historyText(key))}</th>`).join('');
        return `<!DOCTYPE html><html><head><meta charset="UTF-8">
<title>${esc(historyText('summaryTitle', { range }))}</title>
<style>
body { font-family: Arial, sans-serif; max-width: 800px; margin: 0 auto; padding: 20px; color: #000; background: #fff; }
h1 { font-size: 24px; margin: 0 0 4px 0; } h2 { font-size: 18px; color: #666; font-weight: normal; margin: 0 0 16px 0; }
.filters { background: #f3f4f6; padding: 8px 12px; border-radius: 6px; margin-bottom: 16px; font-size: 13px; }
.cards { display: flex; gap: 12px; margin-bottom: 20px; } .card { flex: 1; border: 1px solid #ddd; border-radius: 6px; padding: 10px; text-align: center; }
.card .value { font-size: 20px; font-weight: 700; } .card .label { font-size: 12px; color: #666; }
table { width: 100%; border-collapse: collapse; font-size: 13px; } th, td { border-bottom: 1px solid #ddd; padding: 6px; text-align: left; }
tr.returned td { text-decoration: line-through; color: #888; } tr.partial td { background: #fff7ed; }
.status-returned { color: #dc2626; } .status-partial { color: #ea580c; } .status-completed { color: #16a34a; }
tfoot td { font-weight: 700; border-top: 2px solid #000; } .generated { margin-top: 16px; font-size: 12px; color: #666; }
</style></head><body>
<h1>${esc(settings.businessName)}</h1>
<h2>${esc(historyText('summaryHeading', { range }))}</h2>
${filterBox}
<div class="cards">${card(esc(figures.active), historyText('activeOrders'))}${card(esc(figures.items), historyText('itemsSoldCard'))}` +
`${card(money(this.page.netSales), historyText('netSales'))}` +
`${returns > 0 ? card(esc(returns), historyText('returnsRefunded', { amount: Utils.formatCurrency(refunded, settings.currency) })) : ''}</div>
<h3>${esc(historyText('ordersList'))}</h3>
<table><thead><tr>${head}</tr></thead><tbody>${rows}</tbody>
<tfoot><tr><td colspan="4">${esc(historyText('netSales'))}</td><td>${esc(figures.items)}</td><td>${money(this.page.netSales)}</td><td></td></tr></tfoot></table>
<div class="generated">${esc(historyText('generated', { time: Utils.formatMoment(new Date(), 'numericDateTime') }))}</div>
</body></html>`;
    }

    async exportToCSV() {
        const orders = await this.page.wholeList();
        if (orders.length === 0) {
            Toast.warning(historyText('noOrdersToExport'));
            return;
        }
        const content = SalesHistoryFigures.csvText(orders);
        const defaultFilename = SalesHistoryFigures.csvFileName(this.page.dateRangeStart, this.page.dateRangeEnd,
            this.page.getCustomerFilterLabel(), this.page.paymentFilter);
        try {
            const result = await window.api.app.saveTextFile({ defaultFilename, content });
            if (result && result.cancelled) return;
            if (result && result.success) Toast.success(historyText('exported'));
            else Toast.error(historyText('exportFailed', { message: result && result.message ? result.message : '' }));
        } catch (error) {
            Toast.error(historyText('exportFailed', { message: error && error.message ? error.message : String(error) }));
        }
    }

    static async printHtml(html) {
        try {
            await window.api.print.html(html);
        } catch (error) {
            console.error('Error opening print preview:', error);
            Toast.error(historyText('printFailed'));
        }
    }

    // The settings the printed documents take from the shell's settings row.
    static printSettings() {
        const settings = (window.app && app.settings) || {};
        const text = (value) => (typeof value === 'string' ? value : '');
        return {
            currency: text(settings.currency) || 'PKR',
            businessName: text(settings.business_name) || text(settings.bakery_name) || historyText('defaultBusinessName'),
            header: text(settings.receipt_header),
            footer: text(settings.receipt_footer) || historyText('defaultFooter'),
            footerDescription: text(settings.receipt_footer_description),
        };
    }
}
