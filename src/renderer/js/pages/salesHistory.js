// The sales history page: the orders of a date range with payment and customer filters, the
// summary cards and the orders table, drawn from the backend's windows of the list as they
// scroll into view.
// Defines: SalesHistoryPage (its page object in SalesHistoryPage.current), historyText,
//          historyPaymentName, window.SalesHistoryPage.
// Uses:    the parts, each made here with this page: SalesHistoryExport (salesHistoryExport.js:
//          the printed summary and the CSV export), SalesHistoryOrder (salesHistoryOrder.js: an
//          order's details, reprint and credit payment), SalesHistoryReturn
//          (salesHistoryReturn.js: the return dialog and its receipt), SalesHistoryList and
//          HistoryWindowTable (salesHistoryList.js: the list read a window at a time);
//          window.api, app (getCurrency, isCurrentPage, settings), t, Utils, Toast,
//          SortableTable (toolkit scripts), SalesHistoryFigures (salesHistoryFigures.js),
//          SalesHistoryRows (salesHistoryRows.js: the table's columns and rows).

'use strict';

// A text of the page in the current language.
function historyText(key, params = {}) {
    return t(`salesHistory.${key}`, params);
}

// The name shown for a stored payment method: the current language's for the three the till
// takes, the stored word capitalised for any other.
function historyPaymentName(method) {
    const stored = method === undefined || method === null ? '' : String(method);
    return ['cash', 'online', 'credit'].includes(stored) ? t(`common.payment${Utils.capitalize(stored)}`) : Utils.capitalize(stored);
}

class SalesHistoryPage {
    // The page object last drawn, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        const today = Utils.getToday();
        this.currentDate = today;
        this.dateRangeStart = today;
        this.dateRangeEnd = today;
        this.customers = [];
        this.paymentFilter = 'all';
        this.customerFilter = 'all';
        // The column the list is sorted by (null: newest first) and its direction.
        this.sort = { key: null, dir: 'asc' };
        this.list = new SalesHistoryList(() => this.drawArrived());
        this.returnsSummary = null;
        this.sortableTable = null;
        // The backend's net sales of the range and filters on screen, null until read.
        this.netSales = null;
        // Each read order's row markup, made when the row is first drawn: a scroll back draws
        // rows from texts already made, and only a load makes them anew.
        this.rowMarkups = new Map();
        // The range of the list on screen, given back to the inputs when a later load fails.
        this.shownRange = { start: today, end: today };
        this.loaded = false;
        this.loadCount = 0;
        // Whether a load is on its way, and the promise of the latest one.
        this.loading = false;
        this.currentLoad = Promise.resolve();
        this.container = null;
        this.export = new SalesHistoryExport(this);
        this.order = new SalesHistoryOrder(this);
        this.returns = new SalesHistoryReturn(this);
    }

    currency() {
        return window.app && typeof app.getCurrency === 'function' ? app.getCurrency() : 'PKR';
    }

    money(amount) {
        return Utils.formatCurrency(amount, this.currency());
    }

    filtersSet() {
        return this.paymentFilter !== 'all' || this.customerFilter !== 'all';
    }

    async render() {
        SalesHistoryPage.current = this;
        // The page draws into an element of its own, so its listeners go with it when the
        // shell puts the next page in its place.
        const pageContent = document.getElementById('pageContent');
        this.container = document.createElement('div');
        this.container.className = 'sales-history-page';
        pageContent.replaceChildren(this.container);
        try {
            const customers = await window.api.customers.getAll();
            this.customers = Array.isArray(customers) ? customers : [];
        } catch (error) {
            console.error('Error loading customers:', error);
            this.customers = [];
        }
        if (window.app && !app.isCurrentPage(this)) return;
        this.renderContent();
        this.setupEventListeners();
        await this.loadOrders();
    }

    // The whole page from the state; the table and the cards are filled by the two calls after.
    renderContent() {
        const esc = Utils.escapeHtml;
        const paymentButton = (value, key) => `<button class="filter-btn${this.paymentFilter === value ? ' active' : ''}" ` +
            `data-payment-filter="${value}">${esc(historyText(key))}</button>`;
        const customerOption = (value, label) => `<option value="${esc(value)}"${this.customerFilter === value ? ' selected' : ''}>${esc(label)}</option>`;
        const customerOptions = this.customers.map((customer) =>
            customerOption(String(customer.id), `${customer.name} (${customer.phone})`)).join('');
        const clear = this.filtersSet()
            ? `<button class="btn btn-sm btn-secondary" data-history-action="clear-filters">${esc(historyText('clearFiltersButton'))}</button>` : '';
        const card = (id, icon, labelKey) => `<div class="summary-card"><div class="summary-icon">${icon}</div>` +
            `<div class="summary-info"><div class="summary-value" id="${id}">-</div>` +
            `<div class="summary-label">${esc(historyText(labelKey))}</div></div></div>`;
        const dateButton = (action, textKey, titleKey, kind = 'btn-secondary') =>
            `<button class="btn btn-sm ${kind}" data-history-action="${action}"${titleKey ? ` title="${esc(historyText(titleKey))}"` : ''}>${esc(historyText(textKey))}</button>`;
        this.container.innerHTML = `
            <div class="page-header history-page-header">
                <div><h1>${esc(historyText('title'))}</h1><p class="text-muted">${esc(historyText('viewAndPrint'))}</p></div>
            </div>
            <div class="history-controls">
                <div class="date-nav-section">
                    <input type="date" class="form-input" id="historyStartDate" aria-label="${esc(t('reports.startDate'))}" value="${esc(this.dateRangeStart)}">
                    <span class="text-muted">${esc(historyText('to'))}</span>
                    <input type="date" class="form-input" id="historyEndDate" aria-label="${esc(t('reports.endDate'))}" value="${esc(this.dateRangeEnd)}">
                    ${dateButton('go', 'go', 'goTitle', 'btn-primary')}
                    ${dateButton('prev', 'prevDay', 'prevDayTitle')}
                    ${dateButton('next', 'nextDay', 'nextDayTitle')}
                    ${dateButton('today', 'today', '')}
                </div>
            </div>
            <div class="history-filters">
                <div class="filter-group">
                    <span class="filter-label">💳 ${esc(historyText('paymentMethodFilter'))}</span>
                    <div class="filter-buttons">
                        ${paymentButton('all', 'filterAll')}${paymentButton('cash', 'filterCash')}
                        ${paymentButton('online', 'filterOnline')}${paymentButton('credit', 'filterCredit')}
                    </div>
                </div>
                <div class="filter-group">
                    <span class="filter-label">👤 ${esc(historyText('customerFilter'))}</span>
                    <select class="form-select" id="historyCustomerFilter" aria-label="${esc(historyText('customerFilter'))}">
                        ${customerOption('all', historyText('allCustomers'))}
                        ${customerOption('walk-in', historyText('walkInOnly'))}
                        <optgroup label="${esc(historyText('registeredCustomers'))}">${customerOptions}</optgroup>
                    </select>
                </div>
                <div class="filter-group history-clear-group">${clear}</div>
            </div>
            <div class="history-summary">
                ${card('historyTotalOrders', '🧾', 'totalOrders')}
                ${card('historyItemsSold', '📦', 'itemsSoldCard')}
                ${card('historyRevenue', '💰', 'netSales')}
                <div class="summary-card"><div class="summary-icon">💳</div><div class="summary-info">
                    <div class="summary-value history-methods" id="historyMethods">-</div>
                    <div class="summary-label">${esc(historyText('paymentMethods'))}</div></div></div>
            </div>
            <div class="card history-card">
                <div class="card-header">
                    <h3 class="card-title">${esc(historyText('ordersCard'))}</h3>
                    <div class="card-actions">
                        <button class="btn btn-sm btn-secondary" data-history-action="print-summary" title="${esc(historyText('printAllOrders'))}">🖨️ ${esc(historyText('printSummary'))}</button>
                        <button class="btn btn-sm btn-secondary" data-history-action="export-csv" title="${esc(historyText('exportToCsvTitle'))}">📥 ${esc(historyText('exportCSV'))}</button>
                    </div>
                </div>
                <div class="card-body" id="historyTableContainer">
                    <table class="data-table"><tbody><tr><td class="text-center text-muted">${esc(historyText('loading'))}</td></tr></tbody></table>
                </div>
            </div>`;
        this.startInput = this.container.querySelector('#historyStartDate');
        this.endInput = this.container.querySelector('#historyEndDate');
        this.tableContainer = this.container.querySelector('#historyTableContainer');
    }

    // Attached once to the page's element, which outlives every rebuild of its content.
    setupEventListeners() {
        // A row's Return button reached by Tab is brought out from under the table's sticky
        // header or the edge of its scrolling box.
        this.container.addEventListener('focusin', (event) => {
            if (event.target.matches('[data-history-action="return"]')) event.target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        });
        this.container.addEventListener('click', (event) => {
            const payment = event.target.closest('[data-payment-filter]');
            if (payment) {
                this.paymentFilter = payment.dataset.paymentFilter;
                this.refilter();
                return;
            }
            const action = event.target.closest('[data-history-action]');
            if (action) this.runAction(action.dataset.historyAction, Number(action.dataset.id));
        });
        this.container.addEventListener('change', (event) => {
            if (event.target.id === 'historyStartDate') this.startChanged(event.target.value);
            else if (event.target.id === 'historyEndDate') this.endChanged(event.target.value);
            else if (event.target.id === 'historyCustomerFilter') {
                this.customerFilter = event.target.value;
                this.refilter();
            }
        });
    }

    // ID is the order of a row's button.
    runAction(action, id) {
        const actions = {
            go: () => this.goToInputs(),
            prev: () => this.shiftRange(-1),
            next: () => this.shiftRange(1),
            today: () => this.setRange(Utils.getToday(), Utils.getToday()),
            'clear-filters': () => SalesHistoryPage.clearAllFilters(),
            'print-summary': () => this.export.printSummary(),
            'export-csv': () => this.export.exportToCSV(),
            'pay-credit': () => this.order.showPayCreditModal(id),
            return: () => this.returns.showReturnModal(id),
            details: () => this.order.showOrderDetails(id),
            'print-order': () => this.order.printOrder(id),
        };
        if (Object.prototype.hasOwnProperty.call(actions, action)) actions[action]();
    }

    // Editing an input changes the range but loads nothing. An emptied input moves nothing.
    startChanged(value) {
        this.dateRangeStart = value;
        this.currentDate = value;
        if (value !== '' && this.dateRangeStart > this.dateRangeEnd) {
            this.dateRangeEnd = value;
            this.endInput.value = value;
        }
    }

    endChanged(value) {
        this.dateRangeEnd = value;
        if (value !== '' && this.dateRangeEnd < this.dateRangeStart) {
            this.dateRangeStart = value;
            this.currentDate = value;
            this.startInput.value = value;
        }
    }

    // Both inputs, or null with a warning when one is empty: an empty date would load every
    // order before (or none after) the other one while the field still shows nothing. The list
    // on screen and what the user typed stay as they are.
    inputRange() {
        const start = this.startInput.value;
        const end = this.endInput.value;
        if (start !== '' && end !== '') return { start, end };
        Toast.warning(historyText('chooseDates'));
        return null;
    }

    goToInputs() {
        const range = this.inputRange();
        if (range) this.setRange(range.start, range.start > range.end ? range.start : range.end);
    }

    shiftRange(days) {
        const range = this.inputRange();
        if (!range) return;
        this.setRange(Utils.shiftDay(range.start, days), Utils.shiftDay(range.end, days));
    }

    // The load is not waited for: the page shows the new range at once and the list follows.
    setRange(start, end) {
        this.dateRangeStart = start;
        this.dateRangeEnd = end;
        this.currentDate = start;
        this.loadOrders();
        this.updateUI();
    }

    // What the backend is asked for: the range, the filters and the sort on screen.
    listQuery(start, end) {
        return {
            start, end,
            payment: this.paymentFilter === 'all' ? null : this.paymentFilter,
            customer: this.customerFilter === 'all' ? null : this.customerFilter,
            sort: this.sort.key,
            direction: this.sort.key ? this.sort.dir : null,
        };
    }

    // The rows drawn and where the list is scrolled to, so that a load after a write comes back
    // to the same place; null when no table is drawn.
    place() {
        const table = this.sortableTable;
        if (!table || !table.drawn || !table.tbody || !table.tbody.isConnected) return null;
        const scroll = table.scroller ? table.scroller.scrollTop : window.scrollY;
        return { from: table.drawn.start, to: table.drawn.end, scroll };
    }

    // Only the answer of the latest load is used: a slow earlier one never overwrites it. With
    // keepPlace the list comes back scrolled where it was.
    loadOrders(start = this.dateRangeStart, end = this.dateRangeEnd, { keepPlace = false } = {}) {
        this.loadCount += 1;
        const load = this.loadCount;
        const place = keepPlace ? this.place() : null;
        this.loading = true;
        this.netSales = null;
        this.currentLoad = this.readList(load, this.listQuery(start, end), place).finally(() => {
            if (load === this.loadCount) this.loading = false;
        });
        return this.currentLoad;
    }

    async readList(load, query, place) {
        try {
            const read = await SalesHistoryList.read(query, place ? place.from : 0, place ? place.to : 0);
            if (load !== this.loadCount || (window.app && !app.isCurrentPage(this))) return;
            this.list.take(read);
            this.returnsSummary = this.list.returns;
            this.netSales = this.list.figures ? Utils.toFiniteNumber(this.list.figures.net_sales) : null;
            this.rowMarkups = new Map();
            this.shownRange = { start: query.start, end: query.end };
            this.loaded = true;
            this.updateSummary();
            this.renderOrdersTable(place);
        } catch (error) {
            if (load !== this.loadCount) return;
            console.error('Error loading orders:', error);
            Toast.error(historyText('loadFailed'));
            this.netSales = this.list.figures ? Utils.toFiniteNumber(this.list.figures.net_sales) : null;
            this.dateRangeStart = this.shownRange.start;
            this.dateRangeEnd = this.shownRange.end;
            this.currentDate = this.shownRange.start;
            if (window.app && !app.isCurrentPage(this)) return;
            this.updateUI();
        }
    }

    // A filter reads the shown range again under it.
    refilter() {
        this.updateUI();
        this.loadOrders(this.shownRange.start, this.shownRange.end);
    }

    // The counts of the summary cards and the printed summary, as the backend counted them.
    figures() {
        const figures = this.list.figures;
        const count = (value) => Utils.toFiniteNumber(value);
        const byMethod = (figures && figures.by_method) || {};
        return {
            active: count(figures && figures.active),
            returned: count(figures && figures.returned),
            partial: count(figures && figures.partial),
            items: count(figures && figures.items),
            byMethod: { cash: count(byMethod.cash), online: count(byMethod.online), credit: count(byMethod.credit) },
        };
    }

    // The whole filtered list of the range on screen, newest first, once the latest load is in:
    // what the printed summary and the export hold.
    async wholeList() {
        await this.currentLoad;
        const orders = await window.api.orders.getByDateRange(this.shownRange.start, this.shownRange.end);
        return SalesHistoryFigures.filter(SalesHistoryFigures.newestFirst(Array.isArray(orders) ? orders : []),
            this.paymentFilter, this.customerFilter);
    }

    updateUI() {
        this.renderContent();
        if (!this.loaded) return;
        this.updateSummary();
        this.renderOrdersTable();
    }

    updateSummary() {
        const esc = Utils.escapeHtml;
        const figures = this.figures();
        const notes = [];
        if (figures.returned > 0) notes.push(historyText('returnedCount', { count: figures.returned }));
        if (figures.partial > 0) notes.push(historyText('partialCount', { count: figures.partial }));
        const set = (id, text) => {
            const element = this.container.querySelector(`#${id}`);
            if (element) element.textContent = text;
        };
        set('historyTotalOrders', notes.length > 0 ? `${figures.active} (${notes.join(', ')})` : String(figures.active));
        set('historyItemsSold', Utils.formatNumber(figures.items));
        set('historyRevenue', this.netSales === null ? '-' : this.money(this.netSales));
        const methods = this.container.querySelector('#historyMethods');
        if (methods) {
            methods.innerHTML = ['cash', 'online', 'credit'].map((method) => `<span class="payment-badge ${method}">` +
                `${esc(historyText(`method${Utils.capitalize(method)}`, { count: figures.byMethod[method] }))}</span>`).join('');
        }
    }

    // Draws the list from its first rows, or back at PLACE (see place()).
    renderOrdersTable(place = null) {
        const esc = Utils.escapeHtml;
        const filtered = this.filtersSet();
        this.sortableTable = new HistoryWindowTable({
            columns: SalesHistoryRows.columns(),
            tableId: 'history-orders-table',
            defaultSortKey: this.sort.key,
            defaultSortDir: this.sort.dir,
            renderRow: (order, index) => (order === undefined ? this.pendingRow(index) : this.drawnRow(order)),
            emptyIcon: filtered ? '🔍' : '📭',
            emptyText: esc(historyText(filtered ? 'noOrdersMatchSelected' : 'noOrdersForPeriod')),
            emptyAction: filtered
                ? `<button class="btn btn-primary" data-history-action="clear-filters">${esc(historyText('clearFilters'))}</button>` : '',
            onSort: () => this.sortChosen(),
        });
        this.sortableTable.setData(this.list.rows);
        this.sortableTable.mount(this.tableContainer);
        if (place) this.scrollBack(place.scroll);
    }

    scrollBack(scroll) {
        const table = this.sortableTable;
        if (!table.tbody) return;
        if (table.scroller) table.scroller.scrollTop = scroll;
        else window.scrollTo(0, scroll);
        table.drawWindow();
    }

    // A header click: the list is read again from its top in the order chosen.
    sortChosen() {
        this.sort = { key: this.sortableTable.sortKey, dir: this.sortableTable.sortDir };
        this.loadOrders(this.shownRange.start, this.shownRange.end);
    }

    // The stand-in of a row not read yet, which asks for its window.
    pendingRow(index) {
        this.list.want(index);
        return `<tr class="history-pending-row" data-row-index="${index}"><td colspan="${SalesHistoryRows.columns().length}" class="text-muted">` +
            `${Utils.escapeHtml(historyText('loading'))}</td></tr>`;
    }

    // Rows that came in after the first window take the place of their stand-ins.
    drawArrived() {
        const table = this.sortableTable;
        if (!table || !table.tbody || !table.tbody.isConnected) return;
        for (const pending of table.tbody.querySelectorAll('tr.history-pending-row')) {
            const order = this.list.rows[Number(pending.dataset.rowIndex)];
            if (order !== undefined) pending.outerHTML = this.drawnRow(order);
        }
    }

    drawnRow(order) {
        let markup = this.rowMarkups.get(order);
        if (markup === undefined) {
            markup = SalesHistoryRows.markup(order, (amount) => this.money(amount));
            this.rowMarkups.set(order, markup);
        }
        return markup;
    }

    // The label of the customer filter in the printed summary and the file name, or null.
    getCustomerFilterLabel() {
        if (this.customerFilter === 'all') return null;
        if (this.customerFilter === 'walk-in') return historyText('walkIn');
        const customer = this.customers.find((candidate) => String(candidate.id) === this.customerFilter);
        return customer ? String(customer.name) : historyText('unknownCustomer');
    }

    // An order's details dialog as the till opens it, on the page shown or on one made for it.
    static showOrderDetails(orderId) {
        return (SalesHistoryPage.current || new SalesHistoryPage()).order.showOrderDetails(orderId);
    }

    static clearAllFilters() {
        const page = SalesHistoryPage.current;
        if (!page) return;
        page.paymentFilter = 'all';
        page.customerFilter = 'all';
        page.refilter();
    }

    static clearPaymentFilter() {
        const page = SalesHistoryPage.current;
        if (!page) return;
        page.paymentFilter = 'all';
        page.refilter();
    }

    static clearCustomerFilter() {
        const page = SalesHistoryPage.current;
        if (!page) return;
        page.customerFilter = 'all';
        page.refilter();
    }

    // Loads the listed range again on the page shown, after a return or a payment, scrolled where
    // it was; dates typed but not yet loaded stay in the inputs.
    static reloadShown() {
        const page = SalesHistoryPage.current;
        return page ? page.loadOrders(page.shownRange.start, page.shownRange.end, { keepPlace: true }) : Promise.resolve();
    }

    // Runs a write with its button disabled, so a second press while the first request runs
    // sends nothing. The button comes back when the write fails.
    static async whileRunning(button, work) {
        if (button.disabled) return;
        button.disabled = true;
        try {
            await work();
        } finally {
            button.disabled = false;
        }
    }
}

window.SalesHistoryPage = SalesHistoryPage;
