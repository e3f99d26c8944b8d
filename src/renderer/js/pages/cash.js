// The cash-flow page: the cash book of one business date beside the all-time balance of the drawer
// and, apart from it, of online money, a type filter and the entry form for manual entries (the
// printed summary and the CSV export are in cashExport.js). Rows that orders, sales and credit
// payments wrote are locked here.
// Defines: CashPage (its page object in CashPage.current), CASH_CATEGORIES, CASH_CATEGORY_KEYS,
//          CASH_REMAINING_END, cashEntryIsAutomatic, cashCategoryLabel, cashDescriptionText,
//          cashCategoryOrOther, cashEntryIsOnline, window.CashPage.
// Uses:    its export part, made here with this page: CashExport (cashExport.js); window.api, t,
//          Utils, Toast, Modal, PinVerify, FormHelper, SortableTable, Calculations (toolkit
//          scripts), LedgerPages (ledgerPages.js).

'use strict';

const CASH_CATEGORIES = {
    IN: ['Sales', 'Other Income', 'Loan', 'Investment'],
    OUT: ['Raw Materials', 'Electricity', 'Gas', 'Water', 'Salaries', 'Rent', 'Transport', 'Maintenance', 'Miscellaneous'],
};

// Stored category name -> translation key of the name shown; other names are shown as stored.
const CASH_CATEGORY_KEYS = {
    'Sales': 'sales', 'Other Income': 'otherIncome', 'Loan': 'loan', 'Investment': 'investment',
    'Raw Materials': 'rawMaterials', 'Electricity': 'electricity', 'Gas': 'gas', 'Water': 'water',
    'Salaries': 'salaries', 'Rent': 'rent', 'Transport': 'transport', 'Maintenance': 'maintenance',
    'Miscellaneous': 'miscellaneous', 'Credit Payment': 'creditPayment',
};

function cashCategoryLabel(category) {
    return Object.prototype.hasOwnProperty.call(CASH_CATEGORY_KEYS, category) ? t(`cashFlow.${CASH_CATEGORY_KEYS[category]}`) : category;
}

// Written by an order, a single sale or a credit payment, which keep these rows in step.
function cashEntryIsAutomatic(entry) {
    if (entry.category === 'Credit Payment') return true;
    const description = typeof entry.description === 'string' ? entry.description : '';
    return entry.category === 'Sales' && (description.startsWith('Sale:') || description.startsWith('Order #'));
}

// A partial credit payment's row ends in "(Remaining: {amount})", the amount as the payment left it
// (3.1900000000000004 after 7.19 owed and 4 paid): the page shows that amount as money, through
// MONEY, and leaves the stored text as it is.
const CASH_REMAINING_END = /^(.*\(Remaining: )(-?\d+(?:\.\d+)?)\)$/s;

function cashDescriptionText(entry, money) {
    const description = typeof entry.description === 'string' ? entry.description : '';
    const match = entry.category === 'Credit Payment' ? CASH_REMAINING_END.exec(description) : null;
    return match ? `${match[1]}${money(Number(match[2]))})` : description;
}

function cashCategoryOrOther(entry) {
    return entry.category ? entry.category : 'Other';
}

// Online money is kept apart from the drawer; a row of an older server without a method is cash.
function cashEntryIsOnline(entry) {
    return entry.payment_method === 'online';
}

class CashPage {
    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.selectedDate = Utils.getToday();
        this.entries = [];
        this.filteredEntries = [];
        this.balance = null;
        this.typeFilter = 'all';
        this.sortableTable = null;
        this.loads = 0;
        this.export = new CashExport(this);
        CashPage.current = this;
    }

    render() {
        return this.load();
    }

    async load() {
        const container = document.getElementById('pageContent');
        const load = ++this.loads;
        const date = this.selectedDate;
        container.innerHTML = '<div class="loading"><div class="spinner"></div></div>';
        let entries;
        let balance;
        try {
            [entries, balance] = await Promise.all([window.api.cash.getByDate(date), window.api.cash.getBalance()]);
        } catch (error) {
            console.error('Error loading cash flow data:', error);
            Toast.error(t('cashFlow.errorLoadingCashFlow', { message: LedgerPages.errorText(error) }));
            return;
        }
        // An answer for a date that is no longer the one asked for last is dropped.
        if (load !== this.loads || date !== this.selectedDate || !LedgerPages.isShown(this)) return;
        this.entries = Array.isArray(entries) ? entries : [];
        this.balance = balance || {};
        this.draw(container);
    }

    applyFilter() {
        this.filteredEntries = this.typeFilter === 'all'
            ? this.entries.slice() : this.entries.filter((entry) => entry.type === this.typeFilter);
    }

    // The day's sums over every entry of the date, whatever the filter: the drawer's in and out,
    // online money's apart, and the expenses of both by category.
    dayFigures() {
        const sums = { drawer: { IN: 0, OUT: 0 }, online: { IN: 0, OUT: 0 } };
        const expenses = new Map();
        for (const entry of this.entries) {
            const amount = typeof entry.amount === 'number' && Number.isFinite(entry.amount) ? entry.amount : 0;
            if (entry.type !== 'IN' && entry.type !== 'OUT') continue;
            sums[cashEntryIsOnline(entry) ? 'online' : 'drawer'][entry.type] += amount;
            if (entry.type === 'OUT') {
                const category = cashCategoryOrOther(entry);
                expenses.set(category, Calculations.safeRound((expenses.get(category) || 0) + amount, 2));
            }
        }
        const cents = (amount) => Calculations.safeRound(amount, 2);
        return {
            totalIn: cents(sums.drawer.IN), totalOut: cents(sums.drawer.OUT),
            onlineIn: cents(sums.online.IN), onlineOut: cents(sums.online.OUT), expenses,
        };
    }

    draw(container = document.getElementById('pageContent')) {
        const esc = Utils.escapeHtml;
        const money = LedgerPages.money;
        this.applyFilter();
        const day = this.dayFigures();
        const net = Calculations.safeRound(day.totalIn - day.totalOut, 2);
        const balance = Utils.toFiniteNumber(this.balance.balance);
        const filterButton = (value, label) =>
            `<button class="btn btn-sm ${this.typeFilter === value ? 'btn-primary active' : 'btn-secondary'}" data-type-filter="${value}">${esc(label)}</button>`;
        const card = (kind, label, value, icon, second) => LedgerPages.statCard(kind, icon, label, value, second);
        const expenseLines = [...day.expenses].map(([category, amount]) =>
            `<div class="low-stock-item"><span class="low-stock-name">${esc(cashCategoryLabel(category))}</span>` +
            `<span class="low-stock-qty">${esc(money(amount))}</span></div>`).join('');
        const expensesCard = day.expenses.size === 0 ? '' : `<div class="card cash-expenses-card">
                <div class="card-header"><h3 class="card-title">📊 ${esc(t('cashFlow.todayExpensesByCategory'))}</h3></div>
                <div class="card-body">${expenseLines}</div>
            </div>`;
        container.innerHTML = `<div class="cash-page">
            <div class="toolbar">
                <div class="toolbar-left">
                    <input type="date" class="form-input cash-date-input" id="cashDate" aria-label="${esc(t('common.selectDate'))}" value="${esc(this.selectedDate)}">
                    <div class="cash-filters">
                        ${filterButton('all', t('common.all'))}${filterButton('IN', '📥 ' + t('cashFlow.filterIn'))}${filterButton('OUT', '📤 ' + t('cashFlow.filterOut'))}
                        ${this.typeFilter === 'all' ? '' : `<button class="btn btn-sm btn-ghost" data-action="clear-filter">✕ ${esc(t('common.clear'))}</button>`}
                    </div>
                </div>
                <div class="toolbar-right">
                    <button class="btn btn-secondary" data-action="print">🖨️ ${esc(t('common.print'))}</button>
                    <button class="btn btn-secondary" data-action="csv">📥 CSV</button>
                    <button class="btn btn-success" data-action="add-in">➕ ${esc(t('cashFlow.cashIn'))}</button>
                    <button class="btn btn-danger" data-action="add-out">➖ ${esc(t('cashFlow.cashOut'))}</button>
                </div>
            </div>
            <div class="stats-grid">
                ${card('success', t('cashFlow.totalCashIn'), money(this.balance.total_in), '📥', t('cashFlow.todayIn', { amount: money(day.totalIn) }))}
                ${card('danger', t('cashFlow.totalCashOut'), money(this.balance.total_out), '📤', t('cashFlow.todayOut', { amount: money(day.totalOut) }))}
                ${card(balance >= 0 ? 'primary' : 'warning', t('cashFlow.currentBalance'), money(balance), '💵',
                    t('cashFlow.netLine', { amount: `${net >= 0 ? '+' : ''}${money(net)}` }))}
                ${card('info', t('cashFlow.onlineBalance'), money(this.balance.online_balance), '🌐',
                    t('cashFlow.onlineToday', { in: money(day.onlineIn), out: money(day.onlineOut) }))}
            </div>
            <div class="dashboard-grid cash-grid">
                <div class="card cash-table-card">
                    <div class="card-header">
                        <h3 class="card-title">💵 ${esc(t('cashFlow.titleForDate', { date: Utils.formatDate(this.selectedDate) }))}</h3>
                        <span class="badge badge-info" id="cashEntryCount">${esc(t('cashFlow.entryCount', { count: this.filteredEntries.length }))}</span>
                    </div>
                    <div class="card-body cash-table-body" id="cashTableContainer"></div>
                </div>
                ${expensesCard}
            </div>
        </div>`;
        this.attachEvents(container.querySelector('.cash-page'));
        this.renderTable(container.querySelector('#cashTableContainer'));
    }

    attachEvents(root) {
        LedgerPages.watchDayField(root.querySelector('#cashDate'), this, () => this.load());
        root.addEventListener('click', (event) => {
            const filter = event.target.closest('[data-type-filter]');
            const action = event.target.closest('[data-action]');
            if (filter) {
                this.typeFilter = filter.dataset.typeFilter;
                this.draw();
            } else if (action) {
                this.runAction(action.dataset.action, Number(action.dataset.id));
            }
        });
    }

    // ID is the entry of a row's button.
    runAction(action, id) {
        if (action === 'clear-filter') {
            this.typeFilter = 'all';
            this.draw();
        } else if (action === 'print') {
            this.export.printSummary();
        } else if (action === 'csv') {
            this.export.exportCsv();
        } else if (action === 'add-in') {
            CashPage.showEntryForm('IN');
        } else if (action === 'add-out') {
            CashPage.showEntryForm('OUT');
        } else if (action === 'edit') {
            CashPage.editEntry(id);
        } else if (action === 'delete') {
            CashPage.deleteEntry(id);
        }
    }

    tableColumns() {
        const label = (key) => Utils.escapeHtml(t(key));
        return [
            { key: 'id', label: label('common.id'), type: 'number', sortable: true },
            { key: 'type', label: label('common.type'), type: 'string', sortable: true },
            { key: 'category', label: label('common.category'), type: 'string', sortable: true },
            { key: 'amount', label: label('common.amount'), type: 'number', sortable: true },
            { key: 'description', label: label('common.description'), type: 'string', sortable: true },
            { key: 'created_at', label: label('common.time'), type: 'date', sortable: true },
            { key: 'payment_method', label: label('cashFlow.method'), type: 'string', sortable: true },
            { key: 'actions', label: label('common.actions'), sortable: false },
        ];
    }

    renderTable(container) {
        const previous = this.sortableTable;
        const esc = Utils.escapeHtml;
        const date = Utils.formatDate(this.selectedDate);
        const emptyKey = this.typeFilter === 'all' ? 'cashFlow.noEntriesForDate' : 'cashFlow.noMatchingEntriesForDate';
        this.sortableTable = new SortableTable({
            columns: this.tableColumns(),
            tableId: 'cash-flow-table',
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            renderRow: (entry) => this.rowMarkup(entry),
            emptyIcon: '💵',
            emptyText: esc(t(emptyKey, { date })),
            emptyAction: '<div class="cash-empty-actions">' +
                `<button class="btn btn-success" data-action="add-in">${esc(t('cashFlow.addCashIn'))}</button>` +
                `<button class="btn btn-danger" data-action="add-out">${esc(t('cashFlow.addCashOut'))}</button></div>`,
            onSort: () => this.sortableTable.mount(container),
        });
        this.sortableTable.setData(this.filteredEntries);
        this.sortableTable.mount(container);
    }

    rowMarkup(entry) {
        const esc = Utils.escapeHtml;
        const id = Number(entry.id);
        const incoming = entry.type === 'IN';
        const automatic = cashEntryIsAutomatic(entry);
        const autoBadge = automatic ? ` <span class="badge badge-neutral cash-auto-badge">${esc(t('cashFlow.autoBadge'))}</span>` : '';
        const actions = automatic
            ? `<span class="cash-locked" title="${esc(t('cashFlow.autoTooltip'))}">🔒 ${esc(t(entry.category === 'Credit Payment' ? 'cashFlow.creditPayment' : 'cashFlow.fromOrder'))}</span>`
            : `<button class="btn btn-sm btn-ghost" title="${esc(t('common.edit'))}" aria-label="${esc(t('common.edit'))}" data-action="edit" data-id="${id}">✏️</button>` +
              `<button class="btn btn-sm btn-ghost" title="${esc(t('common.delete'))}" aria-label="${esc(t('common.delete'))}" data-action="delete" data-id="${id}">🗑️</button>`;
        return `<tr data-entry-id="${id}">
            <td>#${id}</td>
            <td><span class="badge ${incoming ? 'badge-success' : 'badge-danger'}">${incoming ? '📥' : '📤'} ${esc(t(incoming ? 'cashFlow.cashIn' : 'cashFlow.cashOut'))}</span></td>
            <td>${entry.category ? esc(cashCategoryLabel(entry.category)) : '-'}${autoBadge}</td>
            <td class="number ${incoming ? 'text-success' : 'text-danger'}">${incoming ? '+' : '-'}${esc(LedgerPages.money(entry.amount))}</td>
            <td>${entry.description ? esc(cashDescriptionText(entry, LedgerPages.money)) : '-'}</td>
            <td>${esc(Utils.formatDateTime(entry.created_at))}</td>
            <td>${esc(t(cashEntryIsOnline(entry) ? 'cashFlow.methodOnline' : 'cashFlow.methodCash'))}</td>
            <td><div class="actions">${actions}</div></td>
        </tr>`;
    }

    static reload(date) {
        const page = CashPage.current;
        if (!page || !LedgerPages.isShown(page)) return Promise.resolve();
        if (date !== undefined) page.selectedDate = date;
        return page.load();
    }

    // -----------------------------------------------------------------------------------------
    // Entry form

    // The entry comes from the day's entries already loaded: every editable row is one of them.
    static editEntry(id) {
        const page = CashPage.current;
        const entry = page ? page.entries.find((candidate) => Number(candidate.id) === Number(id)) : undefined;
        if (!entry) {
            Toast.error(t('cashFlow.entryNotFound'));
            return;
        }
        CashPage.showEntryForm(entry.type === 'OUT' ? 'OUT' : 'IN', entry);
    }

    static categoryOptions(type, chosen) {
        const esc = Utils.escapeHtml;
        return `<option value="">${esc(t('common.selectCategory'))}</option>` + CASH_CATEGORIES[type].map((category) =>
            `<option value="${esc(category)}"${category === chosen ? ' selected' : ''}>${esc(cashCategoryLabel(category))}</option>`).join('');
    }

    static showEntryForm(type, entry = null) {
        const esc = Utils.escapeHtml;
        const editing = entry !== null;
        const incoming = type === 'IN';
        const typeOption = (value, text) => `<option value="${value}"${value === type ? ' selected' : ''}>${text}</option>`;
        // Shown at the cent, so a stored amount with more places still meets the field's step.
        const amount = editing && Number.isFinite(Number(entry.amount)) ? LedgerPages.atCent(entry.amount) : '';
        const title = editing ? 'cashFlow.editCashEntry' : (incoming ? 'cashFlow.addCashIn' : 'cashFlow.addCashOut');
        const submit = incoming ? (editing ? 'cashFlow.updateCashIn' : 'cashFlow.addCashIn') : (editing ? 'cashFlow.updateCashOut' : 'cashFlow.addCashOut');
        Modal.open(t(title), `<form id="cashEntryForm" class="cash-entry-form">
            <div class="form-group">
                <label class="form-label required" for="cashEntryDate">${esc(t('common.date'))}</label>
                <input type="date" class="form-input" name="date" id="cashEntryDate" required
                    value="${esc(editing ? entry.date : Utils.getToday())}">
            </div>
            <div class="form-group">
                <label class="form-label" for="cashEntryType">${esc(t('common.type'))}</label>
                <select class="form-select" name="type" id="cashEntryType">
                    ${typeOption('IN', '💰 ' + esc(t('cashFlow.cashIn')))}${typeOption('OUT', '💸 ' + esc(t('cashFlow.cashOut')))}
                </select>
            </div>
            <div class="form-group">
                <label class="form-label" for="cashEntryCategory">${esc(t('common.category'))}</label>
                <select class="form-select" name="category" id="cashEntryCategory">
                    ${CashPage.categoryOptions(type, editing ? entry.category : null)}
                </select>
            </div>
            <div class="form-group">
                <label class="form-label required" for="cashEntryAmount">${esc(t('cashFlow.amountIn', { currency: LedgerPages.currency() }))}</label>
                <input type="number" class="form-input" name="amount" id="cashEntryAmount" required
                    min="0.01" step="0.01" placeholder="0.00" value="${amount}">
            </div>
            <div class="form-group">
                <label class="form-label" for="cashEntryDescription">${esc(t('common.description'))}</label>
                <textarea class="form-textarea" name="description" id="cashEntryDescription" rows="2"
                    placeholder="${esc(t('cashFlow.enterDescription'))}">${editing && entry.description ? esc(entry.description) : ''}</textarea>
            </div>
            <div class="modal-footer">
                <button type="button" class="btn btn-secondary" data-modal-action="close">${esc(t('common.cancel'))}</button>
                <button type="submit" class="btn ${incoming ? 'btn-success' : 'btn-danger'}" id="cashEntrySubmitBtn">` +
                `${esc(t(submit))}</button>
            </div>
        </form>`);
        const form = document.getElementById('cashEntryForm');
        const typeSelect = form.querySelector('#cashEntryType');
        typeSelect.addEventListener('change', () => {
            form.querySelector('#cashEntryCategory').innerHTML = CashPage.categoryOptions(typeSelect.value, null);
        });
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            CashPage.saveEntry(form, editing ? entry.id : null);
        });
    }

    static async saveEntry(form, id) {
        const fields = FormHelper.getData(form);
        const data = {
            date: fields.date,
            type: fields.type,
            category: fields.category || '',
            amount: fields.amount,
            description: fields.description || '',
        };
        try {
            const held = await LedgerPages.whileHeld(form.querySelector('#cashEntrySubmitBtn'), () =>
                (id === null ? window.api.cash.create(data) : window.api.cash.update(id, data)));
            if (!held) return;
        } catch (error) {
            Toast.error(t('common.errorMessage', { message: LedgerPages.errorText(error) }));
            return;
        }
        Toast.success(t(id === null ? 'cashFlow.entryAdded' : 'cashFlow.entryUpdated'));
        Modal.close();
        await CashPage.reload(data.date);
    }

    static async deleteEntry(id) {
        await PinVerify.confirmDelete(t('cashFlow.deleteCashEntry'), t('cashFlow.confirmDeleteCashEntry'),
            LedgerPages.once(async () => {
                if (!(await LedgerPages.attempt(() => window.api.cash.delete(id))).ok) return;
                Toast.success(t('cashFlow.cashEntryDeleted'));
                await CashPage.reload();
            }));
    }
}

window.CashPage = CashPage;
