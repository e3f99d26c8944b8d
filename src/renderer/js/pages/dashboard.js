// The dashboard: the figures of one business day as cards, the last seven days as a chart and a
// table, the products running low, quick actions and the day's summary. Each of the five reads
// stands alone: one that fails shows its own error state in place of its figures, never a 0.
// Defines: DashboardPage (its page object in DashboardPage.current), window.DashboardPage.
// Uses:    window.api, window.app (the page shell), DataVersions, Utils, Toast, SortableTable, t,
//          i18n, itemUnitName (toolkit scripts), LedgerPages (ledgerPages.js), DashboardTrendChart
//          (dashboardTrendChart.js).

'use strict';

const DASHBOARD_LOW_STOCK_SHOWN = 8;

// The first of KEYS present in SOURCE as a finite number, else null: an absent or unreadable
// figure is not a zero. Older LAN servers answer some figures under older names.
function dashboardFigure(source, ...keys) {
    const object = source && typeof source === 'object' ? source : {};
    for (const key of keys) {
        const value = object[key];
        if (value === undefined || value === null) continue;
        return typeof value === 'number' && Number.isFinite(value) ? value : null;
    }
    return null;
}

class DashboardPage {
    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.selectedDate = Utils.getToday();
        this.stats = null;
        this.lowStockItems = null; // the first DASHBOARD_LOW_STOCK_SHOWN, or null when unread
        this.lowStockCount = null;
        this.weeklyTrend = null;
        this.salesProfit = null;
        this.creditBalance = null;
        this.sortableTable = null;
        this.loads = 0;
        DashboardPage.current = this;
    }

    render() {
        return this.load();
    }

    // A read's answer, or null when it failed (written to the console).
    static async read(call) {
        try {
            return await call();
        } catch (error) {
            console.error('Dashboard read failed:', error);
            return null;
        }
    }

    async load() {
        const container = document.getElementById('pageContent');
        const load = ++this.loads;
        const date = this.selectedDate;
        container.innerHTML = DashboardPage.skeletonMarkup();
        const read = DashboardPage.read;
        const [stats, lowStock, trend, profit, credit] = await Promise.all([
            read(() => window.api.dashboard.getStats(date)),
            // Its count looks at every product, so it is read again only after a change.
            read(() => DataVersions.read('dashboardLowStock', ['catalogue', 'stock'],
                () => window.api.inventory.getLowStockHead(DASHBOARD_LOW_STOCK_SHOWN))),
            read(() => window.api.dashboard.getWeeklyTrend()),
            read(() => window.api.sales.getProfit(date)),
            read(() => window.api.credit.getTotalBalance()),
        ]);
        // An answer for a day that is no longer the one asked for last is dropped.
        if (load !== this.loads || date !== this.selectedDate || !LedgerPages.isShown(this)) return;
        this.stats = DashboardPage.normalizeStats(stats);
        const lowStockRead = lowStock && Array.isArray(lowStock.items) && Number.isSafeInteger(lowStock.count);
        this.lowStockItems = lowStockRead ? lowStock.items : null;
        this.lowStockCount = lowStockRead ? lowStock.count : null;
        this.weeklyTrend = Array.isArray(trend) ? trend : null;
        this.salesProfit = DashboardPage.normalizeSalesProfit(profit);
        this.creditBalance = DashboardPage.normalizeCreditBalance(credit);
        this.renderContent(container);
    }

    // Null for a failed read; each figure null when it could not be read.
    static normalizeStats(answer) {
        if (!answer || typeof answer !== 'object') return null;
        const cash = answer.cash || answer.cashFlow || {};
        return {
            production: {
                count: dashboardFigure(answer.production, 'count'),
                total_quantity: dashboardFigure(answer.production, 'total_quantity', 'quantity'),
                total_cost: dashboardFigure(answer.production, 'total_cost', 'cost'),
            },
            sales: {
                count: dashboardFigure(answer.sales, 'count', 'orderCount'),
                total_quantity: dashboardFigure(answer.sales, 'total_quantity', 'quantity'),
                total_amount: dashboardFigure(answer.sales, 'total_amount', 'revenue'),
                tax: dashboardFigure(answer.sales, 'tax'),
            },
            cash: {
                today_in: dashboardFigure(cash, 'today_in', 'in'),
                today_out: dashboardFigure(cash, 'today_out', 'out'),
                total_balance: dashboardFigure(answer.cash, 'total_balance'),
                online_today_in: dashboardFigure(answer.cash, 'online_today_in'),
                online_today_out: dashboardFigure(answer.cash, 'online_today_out'),
                online_balance: dashboardFigure(answer.cash, 'online_balance'),
            },
            items_added: dashboardFigure(answer, 'items_added'),
            low_stock_count: dashboardFigure(answer, 'low_stock_count', 'lowStockCount'),
        };
    }

    static normalizeSalesProfit(answer) {
        if (!answer || typeof answer !== 'object') return null;
        return {
            total_revenue: dashboardFigure(answer, 'total_revenue', 'revenue'),
            total_cost: dashboardFigure(answer, 'total_cost', 'cost'),
            profit: dashboardFigure(answer, 'profit'),
        };
    }

    static normalizeCreditBalance(answer) {
        if (!answer || typeof answer !== 'object') return null;
        return {
            total_credit: dashboardFigure(answer, 'total_credit', 'balance'),
            credit_count: dashboardFigure(answer, 'credit_count'),
        };
    }

    static skeletonMarkup() {
        const block = (size) => `<div class="skeleton dashboard-skeleton-${size}"></div>`;
        const statCard = '<div class="skeleton-stat-card"><div class="skeleton skeleton-label"></div>' +
            '<div class="skeleton skeleton-value"></div><div class="skeleton skeleton-change"></div></div>';
        const row = (cells) => `<div class="skeleton-table-row">${'<div class="skeleton skeleton-cell"></div>'.repeat(cells)}</div>`;
        const heading = '<div class="skeleton skeleton-label"></div>';
        return `<div class="loading-skeleton">
            <div class="toolbar">${block('button')}${block('button')}${block('date')}</div>
            <div class="skeleton-stats-grid">${statCard.repeat(6)}</div>
            <div class="dashboard-grid">
                <div class="card">${heading}${row(4).repeat(5)}</div>
                <div class="card">${heading}${row(2).repeat(3)}</div>
            </div>
        </div>`;
    }

    isToday() {
        return this.selectedDate === Utils.getToday();
    }

    dayLabel() {
        if (this.isToday()) return t('dateTime.today');
        if (this.selectedDate === Utils.shiftDay(Utils.getToday(), -1)) return t('dateTime.yesterday');
        return Utils.formatDate(this.selectedDate);
    }

    // A figure as text: an amount, a number, or the mark of a figure that could not be read.
    static shown(value, kind) {
        if (value === null || value === undefined) return '—';
        return kind === 'money' ? LedgerPages.money(value) : Utils.formatNumber(value);
    }

    // A stat card; VALUE null (the figure could not be read) draws its error state.
    static card(kind, icon, label, value, line) {
        if (value === null) {
            return `<div class="stat-card ${kind} stat-card-error"><div class="stat-header">` +
                `<span class="stat-label">${Utils.escapeHtml(label)}</span><span class="stat-icon">${icon}</span></div>` +
                `<div class="stat-value">—</div><div class="stat-change text-danger">⚠️ ${Utils.escapeHtml(t('dashboard.figureUnavailable'))}</div></div>`;
        }
        return LedgerPages.statCard(kind, icon, label, value, line);
    }

    statCards() {
        const money = (value) => DashboardPage.shown(value, 'money');
        const label = this.dayLabel();
        const stats = this.stats || { sales: {}, production: {}, cash: {} };
        const whole = (...values) => (values.some((value) => value === null || value === undefined) ? null : true);
        const { sales, production, cash } = stats;
        const cards = [
            DashboardPage.card('primary', '💰', t('dashboard.netSalesOnDay', { day: label }),
                whole(sales.total_amount, sales.count) && money(sales.total_amount),
                `${DashboardPage.shown(sales.count)} ${t('dashboard.transactions')} | ${t('sales.tax')}: ${money(sales.tax)}`),
            DashboardPage.card('success', '🏭', t('dashboard.productionOnDay', { day: label }),
                whole(production.total_quantity, production.total_cost) && DashboardPage.shown(production.total_quantity),
                `${t('common.cost')}: ${money(production.total_cost)}`),
            DashboardPage.card('warning', '💵', t('dashboard.cashBalance'),
                whole(cash.total_balance, cash.today_in, cash.today_out) && money(cash.total_balance),
                [`${t('common.in')}: ${money(cash.today_in)} | ${t('common.out')}: ${money(cash.today_out)}`,
                    t('dashboard.onlineLine', { amount: money(cash.online_balance), in: money(cash.online_today_in), out: money(cash.online_today_out) })]),
        ];
        const profit = this.salesProfit || {};
        const profitKind = `profit ${profit.profit >= 0 ? 'positive' : 'negative'}`;
        cards.push(DashboardPage.card(profitKind, '💎', t('dashboard.salesProfit'),
            whole(profit.profit, profit.total_revenue, profit.total_cost) && money(profit.profit),
            `${t('dashboard.netSales')}: ${money(profit.total_revenue)} - ${t('common.cost')}: ${money(profit.total_cost)}`));
        if (LedgerPages.creditEnabled()) {
            const credit = this.creditBalance || {};
            cards.push(DashboardPage.card(credit.total_credit > 0 ? 'danger' : 'success', '💳', t('dashboard.totalCreditDue'),
                whole(credit.total_credit, credit.credit_count) && money(credit.total_credit),
                t('dashboard.pendingCreditSales', { count: DashboardPage.shown(credit.credit_count) })));
        }
        return cards.join('');
    }

    toolbarMarkup() {
        const esc = Utils.escapeHtml;
        const today = this.isToday();
        // The arrows point the way the day steps go on screen: right to left, the earlier day lies right.
        const [back, forward] = i18n.isRTL() ? ['▶', '◀'] : ['◀', '▶'];
        const badge = today ? `📊 ${esc(t('common.today'))}`
            : `${esc(Utils.formatDate(this.selectedDate))} (${esc(Utils.getDayName(this.selectedDate))})`;
        return `<div class="toolbar dashboard-toolbar">
            <div class="toolbar-left">
                <button class="btn ${today ? 'btn-primary' : 'btn-secondary'}" data-dashboard-action="today">📅 ${esc(t('common.today'))}</button>
                <button class="btn btn-secondary" data-dashboard-action="previous">${back} ${esc(t('common.previousDay'))}</button>
                <input type="date" class="form-input dashboard-date-input" id="dashboardDate" aria-label="${esc(t('common.selectDate'))}" value="${esc(this.selectedDate)}" max="${esc(Utils.getToday())}">
                <button class="btn btn-secondary" data-dashboard-action="next" ${today ? 'disabled' : ''}>${esc(t('common.nextDay'))} ${forward}</button>
            </div>
            <div class="toolbar-right">
                <button class="refresh-btn" id="dashboardRefreshBtn" data-dashboard-action="refresh" title="${esc(t('dashboard.refreshData'))}">
                    <span class="refresh-icon">🔄</span><span>${esc(t('dashboard.refresh'))}</span>
                </button>
                <span class="badge badge-primary">${badge}</span>
            </div>
        </div>`;
    }

    cardMarkup(title, body, extra = '', id = '') {
        return `<div class="card"${id ? ` id="${id}"` : ''}><div class="card-header"><h3 class="card-title">${Utils.escapeHtml(title)}</h3>${extra}</div>` +
            `<div class="card-body">${body}</div></div>`;
    }

    static errorState() {
        return `<div class="empty-state dashboard-read-error"><div class="empty-state-icon">⚠️</div>` +
            `<div class="empty-state-text">${Utils.escapeHtml(t('dashboard.figureUnavailable'))}</div></div>`;
    }

    renderContent(container = document.getElementById('pageContent')) {
        const esc = Utils.escapeHtml;
        const low = this.lowStockItems;
        const lowBadge = low === null ? ''
            : `<span class="badge ${this.lowStockCount > 0 ? 'badge-danger' : 'badge-success'}">${this.lowStockCount} ${esc(t('common.items'))}</span>`;
        const action = (kind, name, icon, key) =>
            `<button class="btn btn-lg ${kind}" data-dashboard-action="${name}">${icon} ${esc(t(key))}</button>`;
        const actions = '<div class="quick-actions">' +
            action('btn-primary', 'production', '🏭', 'dashboard.addProductionEntry') +
            action('btn-success', 'sales', '💰', 'dashboard.recordSale') +
            action('btn-warning', 'cash', '💵', 'dashboard.addCashEntry') +
            action('btn-secondary', 'report', '📋', 'dashboard.generateReport') + '</div>';
        container.innerHTML = `<div class="dashboard-page">
            ${this.toolbarMarkup()}
            <div class="stats-grid">${this.statCards()}</div>
            <div class="dashboard-grid">
                ${this.cardMarkup(`📊 ${t('dashboard.weeklyPerformance')}`, '<div id="dashboardTrendChart"></div><div id="dashboardWeeklyTable"></div>', '', 'dashboardTrendCard')}
                ${this.cardMarkup(`⚠️ ${t('dashboard.lowStockAlert')}`, this.lowStockMarkup(), lowBadge, 'dashboardLowStockCard')}
                ${this.cardMarkup(`⚡ ${t('dashboard.quickActions')}`, actions)}
                ${this.cardMarkup(`📅 ${t('dashboard.summaryOnDay', { day: this.dayLabel() })}`, this.summaryMarkup(), '', 'dashboardSummaryCard')}
            </div>
        </div>`;
        const root = container.querySelector('.dashboard-page');
        this.attachEvents(root);
        this.renderTrend(root);
    }

    lowStockMarkup() {
        const esc = Utils.escapeHtml;
        if (this.lowStockItems === null) return DashboardPage.errorState();
        if (this.lowStockItems.length === 0) {
            return `<div class="empty-state dashboard-all-stocked"><div class="empty-state-icon">✅</div>` +
                `<div class="empty-state-text">${esc(t('dashboard.allWellStocked'))}</div></div>`;
        }
        return '<div class="low-stock-list">' + this.lowStockItems.map((item) =>
            `<div class="low-stock-item"><div><div class="low-stock-name">${esc(item.name)}</div>` +
            `<div class="low-stock-category">${esc(item.category)}</div></div>` +
            `<span class="low-stock-qty">${esc(DashboardPage.shown(Utils.toFiniteNumber(item.current_quantity)))} ${esc(itemUnitName(item.unit_type))}</span></div>`).join('') +
            '</div>';
    }

    summaryMarkup() {
        const esc = Utils.escapeHtml;
        if (this.stats === null) return DashboardPage.errorState();
        const { stats } = this;
        const line = (key, value, extra = '') => `<div class="summary-item"><span class="summary-label">${esc(t(key))}</span>` +
            `<span class="summary-value${extra}">${esc(DashboardPage.shown(value))}</span></div>`;
        return '<div class="summary-list">' +
            line('dashboard.productionEntries', stats.production.count) +
            line('dashboard.salesTransactions', stats.sales.count) +
            line('dashboard.itemsProduced', stats.items_added) +
            line('dashboard.itemsSold', stats.sales.total_quantity) +
            line('dashboard.lowStockItems', stats.low_stock_count, ' text-danger') + '</div>';
    }

    renderTrend(root) {
        const chart = root.querySelector('#dashboardTrendChart');
        const table = root.querySelector('#dashboardWeeklyTable');
        if (this.weeklyTrend === null) {
            table.innerHTML = DashboardPage.errorState();
            return;
        }
        if (this.weeklyTrend.length === 0) {
            table.innerHTML = `<div class="empty-state"><div class="empty-state-text">${Utils.escapeHtml(t('common.noData'))}</div></div>`;
            return;
        }
        chart.innerHTML = DashboardTrendChart.markup(this.weeklyTrend);
        const previous = this.sortableTable;
        this.sortableTable = new SortableTable({
            tableId: 'weekly-trend-table',
            columns: [
                { key: 'day', label: t('common.day'), type: 'string', sortable: true },
                { key: 'date', label: t('common.date'), type: 'date', sortable: true },
                { key: 'sales', label: t('dashboard.netSales'), type: 'number', sortable: true, className: 'text-right' },
                { key: 'cost', label: t('common.cost'), type: 'number', sortable: true, className: 'text-right' },
                { key: 'profit', label: t('dashboard.profit'), type: 'number', sortable: true, className: 'text-right' },
            ],
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            renderRow: (day) => DashboardPage.trendRow(day),
            onSort: () => this.sortableTable.mount(table),
        });
        this.sortableTable.setData(this.weeklyTrend.map((day) => ({ ...day, day: Utils.getDayName(day.date) })));
        this.sortableTable.mount(table);
    }

    static trendRow(day) {
        const esc = Utils.escapeHtml;
        const money = (value) => esc(DashboardPage.shown(dashboardFigure(day, value), 'money'));
        const profit = dashboardFigure(day, 'profit');
        return `<tr><td>${esc(day.day)}</td><td>${esc(Utils.formatDate(day.date))}</td>` +
            `<td class="number">${money('sales')}</td><td class="number">${money('cost')}</td>` +
            `<td class="number ${profit >= 0 ? 'text-success' : 'text-danger'}">${money('profit')}</td></tr>`;
    }

    attachEvents(root) {
        LedgerPages.watchDayField(root.querySelector('#dashboardDate'), this, () => this.load());
        PageActions.bind(root, 'data-dashboard-action', {
            today: () => DashboardPage.goToToday(),
            previous: () => DashboardPage.goToPrevDay(),
            next: () => DashboardPage.goToNextDay(),
            refresh: () => DashboardPage.refresh(),
            production: () => app.navigateTo('production'),
            sales: () => app.navigateTo('sales'),
            cash: () => app.navigateTo('cash'),
            report: (button) => DashboardPage.generateReport(button),
        });
    }

    static showDate(date) {
        const page = DashboardPage.current;
        if (!page) return Promise.resolve();
        page.selectedDate = date;
        return page.load();
    }

    static goToToday() {
        return DashboardPage.showDate(Utils.getToday());
    }

    static goToPrevDay() {
        const page = DashboardPage.current;
        return page ? DashboardPage.showDate(Utils.shiftDay(page.selectedDate, -1)) : Promise.resolve();
    }

    static goToNextDay() {
        const page = DashboardPage.current;
        if (!page) return Promise.resolve();
        const next = Utils.shiftDay(page.selectedDate, 1);
        return next > Utils.getToday() ? Promise.resolve() : DashboardPage.showDate(next);
    }

    static async refresh() {
        const page = DashboardPage.current;
        if (!page) return;
        const button = document.getElementById('dashboardRefreshBtn');
        if (button) button.classList.add('refreshing');
        await page.load();
        Toast.success(t('dashboard.refreshed'));
        if (button) button.classList.remove('refreshing');
    }

    // The day's Excel report, written and opened; BUTTON, when given, stays down while it runs so
    // that two presses make one report.
    static async generateReport(button = null) {
        if (DashboardPage.reporting) return;
        DashboardPage.reporting = true;
        if (button) button.disabled = true;
        const date = DashboardPage.current ? DashboardPage.current.selectedDate : Utils.getToday();
        try {
            Toast.info(t('toast.generatingReport'));
            const answer = await window.api.reports.generate(date);
            Toast.success(t('toast.reportGenerated'));
            await window.api.reports.openFile(answer.filePath);
        } catch (error) {
            Toast.error(`${t('toast.error')}: ${LedgerPages.errorText(error)}`);
        } finally {
            DashboardPage.reporting = false;
            if (button) button.disabled = false;
        }
    }
}

DashboardPage.reporting = false;

window.DashboardPage = DashboardPage;
