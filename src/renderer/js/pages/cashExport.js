// What the cash-flow page does with its shown entries as a whole: the printed summary and the
// CSV export.
// Defines: CashExport (the page's export part, page.export: the summary document, the CSV text
//          and the print and save of each).
// Uses:    the page's filteredEntries, selectedDate and typeFilter; cashCategoryOrOther,
//          cashDescriptionText, cashEntryIsAutomatic (cash.js), LedgerPages, window.api, t, Utils,
//          Toast, Calculations.

'use strict';

class CashExport {
    constructor(page) {
        this.page = page;
    }

    printSummary() {
        if (this.page.filteredEntries.length === 0) {
            Toast.warning(t('cashFlow.noEntriesToPrint'));
            return;
        }
        LedgerPages.printDocument(this.summaryDocument());
    }

    // Amounts are the sums of the raw amounts, shown as money in the system's default number
    // format.
    summaryDocument() {
        const esc = Utils.escapeHtml;
        const date = esc(Utils.formatDate(this.page.selectedDate));
        const money = (value) => esc(LedgerPages.printedMoney(value));
        const sums = { IN: 0, OUT: 0 };
        const byCategory = { IN: new Map(), OUT: new Map() };
        for (const entry of this.page.filteredEntries) {
            const amount = Utils.toFiniteNumber(entry.amount);
            if (!(entry.type in sums)) continue;
            sums[entry.type] += amount;
            const category = cashCategoryOrOther(entry);
            byCategory[entry.type].set(category, (byCategory[entry.type].get(category) || 0) + amount);
        }
        const net = sums.IN - sums.OUT;
        const categoryTable = (type, heading) => {
            const rows = [...byCategory[type]].sort((a, b) => b[1] - a[1]);
            if (rows.length === 0) return '';
            return `<h3>${heading}</h3><table><thead><tr><th>Category</th><th>Amount</th></tr></thead><tbody>` +
                rows.map(([category, amount]) => `<tr><td>${esc(category)}</td><td>${money(amount)}</td></tr>`).join('') +
                '</tbody></table>';
        };
        const entryRows = this.page.filteredEntries.map((entry, index) => {
            const incoming = entry.type === 'IN';
            return `<tr><td>${index + 1}</td><td>${incoming ? '📥 In' : '📤 Out'}</td>` +
                `<td>${entry.category ? esc(entry.category) : '-'}</td>` +
                `<td>${incoming ? '+' : '-'}${money(entry.amount)}</td>` +
                `<td>${entry.description ? esc(cashDescriptionText(entry, LedgerPages.printedMoney)) : '-'}</td>` +
                `<td>${esc(Utils.formatDateTime(entry.created_at))}</td>` +
                `<td>${cashEntryIsAutomatic(entry) ? '🔒 Auto' : 'Manual'}</td></tr>`;
        }).join('');
        const filterLine = this.page.typeFilter === 'all' ? ''
            : `<p class="centre">Filter: ${this.page.typeFilter === 'IN' ? 'Cash In Only' : 'Cash Out Only'}</p>`;
        return `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>Cash Flow Summary - ${date}</title><style>
            body { font-family: Arial, sans-serif; padding: 20px; max-width: 800px; margin: 0 auto; }
            h1, h2, .centre { text-align: center; }
            .summary { background: #f5f5f5; padding: 15px; border-radius: 8px; margin: 20px 0; }
            .summary-row { display: flex; justify-content: space-between; padding: 5px 0; }
            .positive { color: #16a34a; }
            .negative { color: #dc2626; }
            table { width: 100%; border-collapse: collapse; margin: 10px 0 20px; }
            th, td { border: 1px solid #ddd; padding: 8px; text-align: left; }
            th { background: #f5f5f5; }
            .footer { text-align: center; color: #666; margin-top: 30px; }
            @media print { body { padding: 0; } }
        </style></head><body>
            <h1>${esc(LedgerPages.businessName())}</h1>
            <h2>Cash Flow Summary</h2>
            <p class="centre">${date}</p>
            ${filterLine}
            <div class="summary">
                <div class="summary-row"><span>📥 Total Cash In:</span><span>${money(sums.IN)}</span></div>
                <div class="summary-row"><span>📤 Total Cash Out:</span><span>${money(sums.OUT)}</span></div>
                <div class="summary-row"><span>💵 Net Cash Flow:</span>` +
                    `<span class="${net >= 0 ? 'positive' : 'negative'}">${money(net)}</span></div>
                <div class="summary-row"><span>📝 Total Entries:</span><span>${this.page.filteredEntries.length}</span></div>
            </div>
            ${categoryTable('IN', '📥 Cash In by Category')}
            ${categoryTable('OUT', '📤 Cash Out by Category')}
            <h3>📋 All Entries</h3>
            <table><thead><tr><th>#</th><th>Type</th><th>Category</th><th>Amount</th><th>Description</th><th>Time</th><th>Source</th></tr></thead>
            <tbody>${entryRows}</tbody></table>
            <p class="footer">Generated on ${esc(Utils.formatMoment(new Date(), 'numericDateTime', Utils.WEB_VIEW_LOCALE))}</p>
        </body></html>`;
    }

    // One quoted cell per value; the export is the shown entries in their loaded order, money
    // with two decimals.
    csvText() {
        const quote = (value) => `"${String(value).replace(/"/g, '""')}"`;
        const lines = ['ID,Date,Time,Type,Category,Amount,Description,Source'];
        for (const entry of this.page.filteredEntries) {
            const recorded = Utils.parseDate(entry.created_at);
            const readable = !Number.isNaN(recorded.getTime());
            const amount = Calculations.safeRound(Math.abs(Utils.toFiniteNumber(entry.amount)), 2);
            const signed = entry.type === 'OUT' && amount !== 0 ? `-${amount.toFixed(2)}` : amount.toFixed(2);
            lines.push([
                entry.id,
                readable ? Utils.formatMoment(recorded, 'numericDate', Utils.WEB_VIEW_LOCALE) : entry.date,
                readable ? Utils.formatMoment(recorded, 'numericTime', Utils.WEB_VIEW_LOCALE) : '',
                entry.type,
                entry.category || '',
                signed,
                entry.description || '',
                cashEntryIsAutomatic(entry) ? 'Auto' : 'Manual',
            ].map(quote).join(','));
        }
        return lines.join('\n');
    }

    async exportCsv() {
        if (this.page.filteredEntries.length === 0) {
            Toast.warning(t('cashFlow.noEntriesToExport'));
            return;
        }
        const suffix = { all: '', IN: '_in', OUT: '_out' }[this.page.typeFilter];
        try {
            const answer = await window.api.app.saveTextFile({
                defaultFilename: `cash_flow_${this.page.selectedDate}${suffix}.csv`,
                content: this.csvText(),
            });
            if (answer && answer.success) Toast.success(t('cashFlow.csvExported'));
        } catch (error) {
            Toast.error(t('cashFlow.csvExportFailed', { message: LedgerPages.errorText(error) }));
        }
    }
}
