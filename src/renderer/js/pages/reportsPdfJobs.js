// The reports page's PDF reports while they run: each runs under a key of its own, the page asks
// every half second how many pages it has written and shows them beside a Cancel button, and a
// cancel stops it at its next page without a file.
// Defines: ReportsPdfJobs, window.ReportsPdfJobs.
// Uses:    window.api, Utils, Toast, t (toolkit scripts), LedgerPages (ledgerPages.js),
//          ReportsPage (reports.js: redraw).

'use strict';

const ReportsPdfJobs = {
    // The PDF reports running now: action -> { key, pages written, the timer of the next question }.
    running: new Map(),
    count: 0,

    // Runs WRITE(key) for ACTION's PDF under a key of its own, asking every half second how many
    // pages are written and showing them; answers the written report, or null when it was
    // cancelled (which is said).
    async write(action, write) {
        const job = { key: `pdf-${Date.now()}-${++ReportsPdfJobs.count}`, pages: 0, timer: null };
        ReportsPdfJobs.running.set(action, job);
        ReportsPage.redraw();
        const ask = async () => {
            try {
                const progress = await window.api.reports.pdfProgress(job.key);
                if (progress && progress.running === true) job.pages = progress.pages;
            } catch (error) {
                // The next question may be answered; the report's own answer says how it ended.
            }
            if (ReportsPdfJobs.running.get(action) !== job) return;
            ReportsPdfJobs.showPages();
            job.timer = setTimeout(ask, 500);
        };
        job.timer = setTimeout(ask, 500);
        try {
            const answer = await write(job.key);
            if (answer && answer.cancelled === true) {
                Toast.info(t('reports.pdfCancelled'));
                return null;
            }
            return answer;
        } finally {
            clearTimeout(job.timer);
            ReportsPdfJobs.running.delete(action);
        }
    },

    // The actions of the day's PDF reports running now (the range reports show theirs in their
    // own progress line).
    dayActions() {
        return [...ReportsPdfJobs.running.keys()].filter((action) => !action.startsWith('range-'));
    },

    // The pages written and the Cancel button of ACTION's PDF, when one runs.
    progressMarkup(action) {
        const job = ReportsPdfJobs.running.get(action);
        if (!job) return '';
        const esc = Utils.escapeHtml;
        return `<span class="reports-progress-pages" data-pdf-pages="${esc(action)}">${esc(t('reports.pagesWritten', { count: job.pages }))}</span>` +
            `<button type="button" class="btn btn-sm btn-secondary" data-reports-action="cancel-pdf:${esc(action)}">${esc(t('common.cancel'))}</button>`;
    },

    // Every shown count of pages written, brought up to date without redrawing the page.
    showPages() {
        for (const node of document.querySelectorAll('[data-pdf-pages]')) {
            const job = ReportsPdfJobs.running.get(node.dataset.pdfPages);
            if (job) node.textContent = t('reports.pagesWritten', { count: job.pages });
        }
    },

    // Stops ACTION's PDF at its next page; its own answer then says it was cancelled.
    async cancel(action) {
        const job = ReportsPdfJobs.running.get(action);
        if (!job) return;
        try {
            await window.api.reports.cancelPdf(job.key);
        } catch (error) {
            Toast.error(t('reports.errorGeneratingPdf', { message: LedgerPages.errorText(error) }));
        }
    },
};

window.ReportsPdfJobs = ReportsPdfJobs;
