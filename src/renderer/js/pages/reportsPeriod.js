// The periods of the reports page's range report, each ending today (local dates "YYYY-MM-DD"),
// the label that names a period, and the custom period's two dates kept in order.
// Defines: ReportsPeriod, window.ReportsPeriod.
// Uses:    Utils, t (toolkit scripts).

'use strict';

const ReportsPeriod = {
    // The same day of the month six months back; a shorter month runs its surplus days on into
    // the next (31 August gives 3 March, 2 March in a leap year), as Date does.
    sixMonthsBefore(today) {
        const moment = Utils.parseDate(today);
        return Utils.toLocalISODate(new Date(moment.getFullYear(), moment.getMonth() - 6, moment.getDate()));
    },

    // { start, end, label } of TYPE; any unknown type is the last seven days. A custom period
    // with either date empty has the label "Select dates".
    of(type, today, customStart, customEnd) {
        let start = Utils.shiftDay(today, -6);
        let end = today;
        if (type === 'month') start = Utils.shiftDay(today, -29);
        if (type === '6months') start = ReportsPeriod.sixMonthsBefore(today);
        if (type === 'custom') {
            start = customStart || '';
            end = customEnd || '';
            if (!start || !end) return { start, end, label: t('reports.selectDates') };
        }
        return { start, end, label: `${Utils.formatDate(start)} - ${Utils.formatDate(end)}` };
    },

    // The custom { start, end } once WHICH ('start' or 'end') reads DATE, the other date reading
    // OTHER: where the two would cross, the other moves to DATE. An empty date crosses nothing.
    withDate(which, date, other) {
        const crossed = date !== '' && other !== '' && (which === 'start' ? date > other : date < other);
        const moved = crossed ? date : other;
        return which === 'start' ? { start: date, end: moved } : { start: moved, end: date };
    },
};

window.ReportsPeriod = ReportsPeriod;
