// The dashboard's seven-day chart: each day's sales and profit as a pair of bars, drawn as SVG in
// the page. A loss draws its bar below the zero line. In a right-to-left layout the days run from
// the right, so the newest day stays at the reading end.
// Defines: DashboardTrendChart, window.DashboardTrendChart.
// Uses:    Utils, t (toolkit scripts), LedgerPages (ledgerPages.js).

'use strict';

const DashboardTrendChart = {
    WIDTH: 560,
    HEIGHT: 220,
    AXIS: 28,
    TOP: 12,

    // Non-finite figures count as 0 for drawing only; the table beside shows them as unreadable.
    value(day, key) {
        const value = day ? day[key] : null;
        return typeof value === 'number' && Number.isFinite(value) ? value : 0;
    },

    markup(days) {
        const esc = Utils.escapeHtml;
        const { WIDTH, HEIGHT, AXIS, TOP } = DashboardTrendChart;
        const figures = days.map((day) => [DashboardTrendChart.value(day, 'sales'), DashboardTrendChart.value(day, 'profit')]);
        const high = Math.max(0, ...figures.flat());
        const low = Math.min(0, ...figures.flat());
        const span = high - low || 1;
        const plot = HEIGHT - AXIS - TOP;
        const y = (value) => TOP + ((high - value) / span) * plot;
        const slot = WIDTH / Math.max(days.length, 1);
        const bar = Math.min(22, slot / 3);
        const zero = y(0);
        const rect = (x, value, kind, title) => {
            const top = Math.min(y(value), zero);
            const height = Math.max(Math.abs(y(value) - zero), 1);
            return `<rect class="trend-bar ${kind}" x="${x.toFixed(1)}" y="${top.toFixed(1)}" width="${bar.toFixed(1)}" ` +
                `height="${height.toFixed(1)}"><title>${esc(title)}</title></rect>`;
        };
        const rtl = document.documentElement.dir === 'rtl';
        const columns = days.map((day, index) => {
            const [sales, profit] = figures[index];
            const middle = slot * (rtl ? days.length - 1 - index : index) + slot / 2;
            const profitKind = profit >= 0 ? 'profit' : 'loss';
            return `<g class="trend-day">` +
                rect(middle - bar - 1, sales, 'sales', `${t('dashboard.netSales')}: ${LedgerPages.money(sales)}`) +
                rect(middle + 1, profit, profitKind, `${t('dashboard.profit')}: ${LedgerPages.money(profit)}`) +
                `<text class="trend-label" x="${middle.toFixed(1)}" y="${HEIGHT - 8}" text-anchor="middle">${esc(Utils.getDayName(day.date))}</text></g>`;
        }).join('');
        const legend = `<div class="trend-legend"><span class="trend-key sales">${esc(t('dashboard.netSales'))}</span>` +
            `<span class="trend-key profit">${esc(t('dashboard.profit'))}</span></div>`;
        return `<div class="trend-chart">${legend}<svg viewBox="0 0 ${WIDTH} ${HEIGHT}" role="img" aria-label="${esc(t('dashboard.weeklyPerformance'))}">` +
            `<line class="trend-zero" x1="0" x2="${WIDTH}" y1="${zero.toFixed(1)}" y2="${zero.toFixed(1)}"></line>${columns}</svg></div>`;
    },
};

window.DashboardTrendChart = DashboardTrendChart;
