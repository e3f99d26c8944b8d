// The reports page: a day's or a period's report as an Excel workbook or a PDF, the history of
// the day reports with their Google Drive state, and opening a report or the reports folder. A
// report just written is announced by a toast whose Open button opens it.
//
// A button stays down while its command runs, across redraws, so two presses make one report; a
// failure says so and gives the button back. The picked day and period live on the page object
// and survive every redraw. A period report runs in the background with a progress line while the
// rest of the page stays in use. A PDF report shows its pages written and a Cancel button while it
// runs (ReportsPdfJobs).
// Defines: ReportsPage (its page object in ReportsPage.current), window.ReportsPage.
// Uses:    window.api, Utils, Toast, Modal, SortableTable, PageActions, t (toolkit scripts),
//          LedgerPages (ledgerPages.js), ReportsPeriod (reportsPeriod.js),
//          ReportsPdfJobs (reportsPdfJobs.js).

'use strict';

class ReportsPage {
    // The page object last made, which the static handlers of its buttons and dialogs act on.
    static current = null;

    constructor() {
        this.reportHistory = [];
        this.selectedDate = Utils.getToday();
        this.rangeType = 'week';
        this.customStartDate = '';
        this.customEndDate = '';
        this.sortableTable = null;
        this.loads = 0;
        ReportsPage.current = this;
    }

    render() {
        document.getElementById('pageContent').innerHTML = '<div class="loading"><div class="spinner"></div></div>';
        return this.loadHistory();
    }

    // Only the newest load draws: an older answer arriving late is dropped.
    async loadHistory() {
        const load = ++this.loads;
        let history;
        try {
            history = await window.api.reports.getHistory();
        } catch (error) {
            if (load === this.loads) Toast.error(t('reports.errorLoading', { message: LedgerPages.errorText(error) }));
            return;
        }
        if (load !== this.loads || !LedgerPages.isShown(this)) return;
        this.reportHistory = Array.isArray(history) ? history : [];
        this.renderContent();
    }

    // The history of the page now showing, loaded again.
    static reloadHistory() {
        const page = ReportsPage.current;
        return page && LedgerPages.isShown(page) ? page.loadHistory() : Promise.resolve();
    }

    getDateRange() {
        return ReportsPeriod.of(this.rangeType, Utils.getToday(), this.customStartDate, this.customEndDate);
    }

    // A button of ACTION, down while that action runs.
    static button(action, classes, text, extra = '') {
        const busy = ReportsPage.running.has(action) ? ' disabled aria-busy="true"' : '';
        return `<button class="btn ${classes}" data-reports-action="${Utils.escapeHtml(action)}"${busy}${extra}>${text}</button>`;
    }

    renderContent() {
        const container = document.getElementById('pageContent');
        const esc = Utils.escapeHtml;
        const button = ReportsPage.button;
        const range = this.getDateRange();
        const pending = this.reportHistory.filter((report) => !report.uploaded_to_drive).length;
        const periodButton = (type, label) =>
            `<button class="btn btn-sm ${this.rangeType === type ? 'btn-primary' : 'btn-secondary'}" data-range="${type}">${esc(label)}</button>`;
        const rangeReady = range.start !== '' && range.end !== '';
        const rangeButton = (action, classes, label) =>
            button(action, classes, esc(label), rangeReady ? '' : ' disabled');
        const today = Utils.getToday();
        const statCard = (kind, icon, label, value, below = '', action = '') =>
            `<div class="stat-card ${kind}${action ? ' reports-stat-action' : ''}"${action ? ` data-reports-action="${action}" role="button" tabindex="0"` : ''}>` +
            `<div class="stat-header"><span class="stat-label">${esc(label)}</span><span class="stat-icon">${icon}</span></div>` +
            `<div class="stat-value">${esc(value)}</div>${below}</div>`;
        const syncLine = pending > 0
            ? `<div class="stat-change">${button('sync', 'btn-sm btn-warning', esc(t('reports.syncToDrive')))}</div>`
            : `<div class="stat-change text-muted">${esc(t('reports.allSynced'))}</div>`;
        const progressLine = (action, text) => `<div class="reports-progress" role="status"><div class="spinner reports-progress-spinner"></div>` +
            `<span>${esc(text)}</span>${ReportsPdfJobs.progressMarkup(action)}</div>`;
        const progress = [...ReportsPage.running].filter(([action]) => action.startsWith('range-'))
            .map(([action, label]) => progressLine(action, t('reports.generatingRange', { label }))).join('');
        const dayProgress = ReportsPdfJobs.dayActions().map((action) => progressLine(action, t('reports.generatingPdf'))).join('');
        container.innerHTML = `<div class="reports-page">
            <div class="card">
                <div class="card-header"><h3 class="card-title">📋 ${esc(t('reports.generateDailyReport'))}</h3></div>
                <div class="card-body reports-row">
                    <input type="date" class="form-input reports-date-input" id="reportDate" aria-label="${esc(t('common.selectDate'))}" value="${esc(this.selectedDate)}" max="${esc(today)}">
                    ${button(`excel:${this.selectedDate}`, 'btn-primary', `📊 ${esc(t('reports.excel'))}`, ' data-day-report="excel"')}
                    ${button(`pdf:${this.selectedDate}`, 'btn-primary', `📄 ${esc(t('reports.pdf'))}`, ' data-day-report="pdf"')}
                    ${button('folder', 'btn-secondary', `📁 ${esc(t('reports.openFolder'))}`)}
                </div>
                ${dayProgress}
            </div>
            <div class="card">
                <div class="card-header"><h3 class="card-title">📅 ${esc(t('reports.generateRangeReport'))}</h3></div>
                <div class="card-body">
                    <div class="reports-row"><span class="form-label">${esc(t('reports.selectPeriod'))}</span>
                        <div class="btn-group" id="rangeTypeButtons">
                            ${periodButton('week', `📆 ${t('reports.last7Days')}`)}${periodButton('month', `📅 ${t('reports.last30Days')}`)}
                            ${periodButton('6months', `🗓️ ${t('reports.last6Months')}`)}${periodButton('custom', `⚙️ ${t('reports.customRange')}`)}
                        </div>
                    </div>
                    <div class="reports-row" id="customRangeInputs"${this.rangeType === 'custom' ? '' : ' hidden'}>
                        <label class="form-label" for="rangeStartDate">${esc(t('reports.startDate'))}</label>
                        <input type="date" class="form-input reports-date-input" id="rangeStartDate" value="${esc(this.customStartDate)}" max="${esc(today)}">
                        <span>${esc(t('reports.to'))}</span>
                        <label class="form-label" for="rangeEndDate">${esc(t('reports.endDate'))}</label>
                        <input type="date" class="form-input reports-date-input" id="rangeEndDate" value="${esc(this.customEndDate)}" max="${esc(today)}">
                    </div>
                    <div class="reports-row">${esc(t('reports.selectedRange'))} <strong id="selectedRangeLabel">${esc(range.label)}</strong></div>
                    <div class="reports-row">
                        ${rangeButton('range-excel', 'btn-lg btn-success', `📊 ${t('reports.downloadExcel')}`)}
                        ${rangeButton('range-pdf', 'btn-lg btn-primary', `📄 ${t('reports.downloadPdf')}`)}
                    </div>
                    ${progress}
                </div>
            </div>
            <div class="stats-grid">
                ${statCard('primary', '📊', t('reports.todayExcel'), t('reports.clickToGenerateShort'), '', 'today-excel')}
                ${statCard('accent', '📄', t('reports.todayPdf'), t('reports.clickToGenerateShort'), '', 'today-pdf')}
                ${statCard(pending > 0 ? 'warning' : 'success', '☁️', t('reports.pendingUploads'), String(pending), syncLine)}
                ${statCard('info', '📋', t('reports.totalReports'), String(this.reportHistory.length))}
            </div>
            <div class="card">
                <div class="card-header"><h3 class="card-title">📜 ${esc(t('reports.reportHistory'))}</h3></div>
                <div class="card-body" id="reportHistoryContainer"></div>
            </div>
        </div>`;
        const root = container.querySelector('.reports-page');
        this.attachEventListeners(root);
        this.renderHistory(root.querySelector('#reportHistoryContainer'));
    }

    renderHistory(container) {
        const previous = this.sortableTable;
        this.sortableTable = new SortableTable({
            tableId: 'report-history-table',
            columns: [
                { key: 'date', label: t('common.date'), type: 'date', sortable: true },
                { key: 'file_name', label: t('reports.fileName'), type: 'string', sortable: true },
                { key: 'created_at', label: t('reports.generated'), type: 'date', sortable: true },
                { key: 'uploaded_to_drive', label: t('reports.cloudStatus'), type: 'number', sortable: true },
                { key: 'actions', label: t('common.actions'), sortable: false },
            ],
            defaultSortKey: previous ? previous.sortKey : null,
            defaultSortDir: previous ? previous.sortDir : 'asc',
            renderRow: (report) => ReportsPage.historyRow(report),
            emptyIcon: '📋',
            emptyText: t('reports.noReportsYet'),
            emptyAction: ReportsPage.button('today-excel', 'btn-primary', Utils.escapeHtml(t('reports.generateFirstReport'))),
            onSort: () => this.sortableTable.mount(container),
        });
        this.sortableTable.setData(this.reportHistory.map((report) => ({ ...report, file_name: ReportsPage.fileName(report.date) })));
        this.sortableTable.mount(container);
    }

    static fileName(date) {
        return `Business_Report_${date}.xlsx`;
    }

    static historyRow(report) {
        const esc = Utils.escapeHtml;
        const synced = Boolean(report.uploaded_to_drive);
        const badge = synced ? `<span class="badge badge-success">☁️ ${esc(t('reports.synced'))}</span>`
            : `<span class="badge badge-warning">⏳ ${esc(t('reports.pending'))}</span>`;
        const tip = (key) => ` title="${esc(t(key))}" aria-label="${esc(t(key))}"`;
        const button = ReportsPage.button;
        return `<tr data-report-date="${esc(report.date)}">
            <td><strong>${esc(Utils.formatDate(report.date))}</strong></td>
            <td><code class="reports-file-name">${esc(report.file_name)}</code></td>
            <td class="text-muted">${esc(Utils.formatDateTime(report.created_at))}</td>
            <td>${badge}</td>
            <td><div class="actions">
                ${button(`open:${report.file_path}`, 'btn-sm btn-secondary', `📂 ${esc(t('reports.excel'))}`, tip('reports.openExcel'))}
                ${button(`pdf-open:${report.date}`, 'btn-sm btn-secondary', `📄 ${esc(t('reports.pdf'))}`, tip('reports.openPdf'))}
                ${button(`regenerate:${report.date}`, 'btn-sm btn-ghost', '🔄', tip('reports.regenerate'))}
            </div></td>
        </tr>`;
    }

    // A date field takes its date segment by segment from the keyboard, so a change to it is
    // shown in place: a page drawn again under the keys would take the field, and the keys, away.
    attachEventListeners(root) {
        root.querySelector('#reportDate').addEventListener('change', (event) => {
            this.selectedDate = event.target.value;
            this.showDayButtons(root);
        });
        this.attachRangeField(root, 'start', root.querySelector('#rangeStartDate'));
        this.attachRangeField(root, 'end', root.querySelector('#rangeEndDate'));
        PageActions.bind(root, 'data-range', {
            week: () => this.chooseRange('week'),
            month: () => this.chooseRange('month'),
            '6months': () => this.chooseRange('6months'),
            custom: () => this.chooseRange('custom'),
        });
        root.addEventListener('click', (event) => {
            const control = event.target.closest('[data-reports-action]');
            if (control && root.contains(control) && !control.disabled) ReportsPage.runAction(control.dataset.reportsAction);
        });
        root.addEventListener('keydown', (event) => {
            const card = event.target.closest('.reports-stat-action');
            if (card && (event.key === 'Enter' || event.key === ' ')) {
                event.preventDefault();
                ReportsPage.runAction(card.dataset.reportsAction);
            }
        });
    }

    // WHICH is 'start' or 'end'. A date being typed reads as one before it is done (the year 2
    // on the way to 2026), so the other date follows it from where that one stood when this
    // field was entered, and comes back there once the typed date no longer crosses it.
    attachRangeField(root, which, field) {
        const other = () => (which === 'start' ? this.customEndDate : this.customStartDate);
        let otherBefore = null;
        field.addEventListener('focus', () => { otherBefore = other(); });
        field.addEventListener('blur', () => { otherBefore = null; });
        field.addEventListener('change', () => {
            const range = ReportsPeriod.withDate(which, field.value, otherBefore === null ? other() : otherBefore);
            this.customStartDate = range.start;
            this.customEndDate = range.end;
            this.showRange(root);
        });
    }

    // The day's two report buttons pointed at the picked day, each down while its report runs.
    showDayButtons(root) {
        for (const button of root.querySelectorAll('[data-day-report]')) {
            const action = `${button.dataset.dayReport}:${this.selectedDate}`;
            button.dataset.reportsAction = action;
            button.disabled = ReportsPage.running.has(action);
            if (button.disabled) button.setAttribute('aria-busy', 'true');
            else button.removeAttribute('aria-busy');
        }
    }

    // The custom dates in their fields, the range they make, and its buttons free once both
    // dates are there.
    showRange(root) {
        const range = this.getDateRange();
        for (const [selector, date] of [['#rangeStartDate', this.customStartDate], ['#rangeEndDate', this.customEndDate]]) {
            const field = root.querySelector(selector);
            if (field.value !== date) field.value = date;
        }
        root.querySelector('#selectedRangeLabel').textContent = range.label;
        for (const action of ['range-excel', 'range-pdf']) {
            root.querySelector(`[data-reports-action="${action}"]`).disabled = range.start === '' || range.end === '' ||
                ReportsPage.running.has(action);
        }
    }

    chooseRange(type) {
        this.rangeType = type;
        this.renderContent();
    }

    // ACTION names what a button does and, after a colon, what it does it to.
    static runAction(action) {
        const split = action.indexOf(':');
        const name = split === -1 ? action : action.slice(0, split);
        const subject = split === -1 ? '' : action.slice(split + 1);
        const today = Utils.getToday();
        const handlers = {
            excel: () => ReportsPage.generateReport(subject),
            pdf: () => ReportsPage.generatePdfReport(subject),
            'today-excel': () => ReportsPage.generateReport(today),
            'today-pdf': () => ReportsPage.generatePdfReport(today),
            folder: () => ReportsPage.openReportsFolder(),
            'range-excel': () => ReportsPage.generateRangeExcel(),
            'range-pdf': () => ReportsPage.generateRangePdf(),
            open: () => ReportsPage.openReport(subject),
            'pdf-open': () => ReportsPage.openReportAsPdf(subject),
            regenerate: () => ReportsPage.regenerateReport(subject),
            sync: () => ReportsPage.syncPending(),
            'cancel-pdf': () => ReportsPdfJobs.cancel(subject),
        };
        if (handlers[name]) handlers[name]();
    }

    // Runs WORK as ACTION: once at a time, with every button of ACTION down until it ends, on
    // this drawing and on any drawn meanwhile. LABEL names a period report's period.
    static async exclusive(action, work, label = '') {
        if (ReportsPage.running.has(action)) return;
        ReportsPage.running.set(action, label);
        ReportsPage.redraw();
        try {
            await work();
        } finally {
            ReportsPage.running.delete(action);
            ReportsPage.redraw();
        }
    }

    // Redraws the page now showing, keeping its state; the history table keeps its place.
    static redraw() {
        const page = ReportsPage.current;
        if (page && LedgerPages.isShown(page) && document.querySelector('#pageContent .reports-page')) page.renderContent();
    }

    // The success notice of a report written to FILEPATH: the report opens only when its Open
    // button is pressed, and nothing stands in the way of the work meanwhile.
    static announce(message, filePath) {
        Toast.success(message, { label: t('reports.open'), run: () => ReportsPage.openReport(filePath) });
    }

    static generateReport(date) {
        if (!date) {
            Toast.error(t('reports.selectDate'));
            return Promise.resolve();
        }
        return ReportsPage.exclusive(`excel:${date}`, async () => {
            Toast.info(t('reports.generatingReport'));
            let answer;
            try {
                answer = await window.api.reports.generate(date);
            } catch (error) {
                Toast.error(t('reports.errorGenerating', { message: LedgerPages.errorText(error) }));
                return;
            }
            ReportsPage.announce(t('reports.reportGeneratedOpen'), answer.filePath);
            await ReportsPage.reloadHistory();
        });
    }

    static generatePdfReport(date) {
        if (!date) {
            Toast.error(t('reports.selectDate'));
            return Promise.resolve();
        }
        const action = `pdf:${date}`;
        return ReportsPage.exclusive(action, async () => {
            Toast.info(t('reports.generatingPdf'));
            try {
                const answer = await ReportsPdfJobs.write(action, (job) => window.api.reports.generatePdf(date, job));
                if (answer) ReportsPage.announce(t('reports.pdfGeneratedOpen'), answer.filePath);
            } catch (error) {
                Toast.error(t('reports.errorGeneratingPdf', { message: LedgerPages.errorText(error) }));
            }
        });
    }

    static regenerateReport(date) {
        Modal.confirm(t('reports.regenerateReport'), t('reports.regenerateConfirm', { date: Utils.formatDate(date) }),
            () => ReportsPage.generateReport(date));
    }

    static openReportAsPdf(date) {
        const action = `pdf-open:${date}`;
        return ReportsPage.exclusive(action, async () => {
            Toast.info(t('reports.generatingPdf'));
            try {
                const answer = await ReportsPdfJobs.write(action, (job) => window.api.reports.generatePdf(date, job));
                if (answer) await window.api.reports.openFile(answer.filePath);
            } catch (error) {
                Toast.error(t('reports.errorGeneratingPdf', { message: LedgerPages.errorText(error) }));
            }
        });
    }

    static generateRange(action, kind) {
        const page = ReportsPage.current;
        const range = page ? page.getDateRange() : { start: '', end: '' };
        if (!range.start || !range.end) {
            Toast.error(t('reports.selectValidRange'));
            return Promise.resolve();
        }
        const pdf = kind === 'pdf';
        return ReportsPage.exclusive(action, async () => {
            Toast.info(t(pdf ? 'reports.generatingRangePdf' : 'reports.generatingRangeExcel'));
            try {
                const answer = pdf
                    ? await ReportsPdfJobs.write(action, (job) => window.api.reports.generateRangePdf(range.start, range.end, job))
                    : await window.api.reports.generateRange(range.start, range.end);
                if (answer) ReportsPage.announce(t(pdf ? 'reports.rangePdfOpen' : 'reports.rangeExcelOpen', { label: range.label }), answer.filePath);
            } catch (error) {
                Toast.error(t('reports.errorGenerating', { message: LedgerPages.errorText(error) }));
            }
        }, range.label);
    }

    static generateRangeExcel() {
        return ReportsPage.generateRange('range-excel', 'excel');
    }

    static generateRangePdf() {
        return ReportsPage.generateRange('range-pdf', 'pdf');
    }

    static openReport(filePath) {
        return ReportsPage.exclusive(`open:${filePath}`, async () => {
            try {
                await window.api.reports.openFile(filePath);
            } catch (error) {
                Toast.error(t('reports.couldNotOpenReport'));
            }
        });
    }

    static openReportsFolder() {
        return ReportsPage.exclusive('folder', async () => {
            try {
                await window.api.reports.openFolder();
            } catch (error) {
                Toast.error(t('reports.couldNotOpenFolder'));
            }
        });
    }

    // Without a connected Google Drive (or the means to ask) nothing is sent.
    static syncPending() {
        return ReportsPage.exclusive('sync', async () => {
            let connected = false;
            try {
                connected = await window.api.gdrive.isConnected();
            } catch (error) {
                connected = false;
            }
            if (connected !== true) {
                Toast.warning(t('reports.googleDriveNotConnected'));
                return;
            }
            Toast.info(t('reports.syncingReports'));
            let results;
            try {
                results = await window.api.gdrive.syncPending();
            } catch (error) {
                Toast.error(t('reports.errorSyncing', { message: LedgerPages.errorText(error) }));
                return;
            }
            const list = Array.isArray(results) ? results : [];
            const count = list.filter((result) => result && result.success === true).length;
            const failed = list.length - count;
            if (failed === 0) Toast.success(t('reports.syncedCount', { count }));
            else Toast.warning(t('reports.syncedSomeFailed', { count, failed }));
            await ReportsPage.reloadHistory();
        });
    }
}

// The actions running now, shared by every drawing: action -> the period it covers, if any.
ReportsPage.running = new Map();

window.ReportsPage = ReportsPage;
