// The sales history's list of orders as the backend reads it a window at a time: the first window
// of the range, filters and sort on screen comes with the count of the whole list and the figures
// above the table; the rows further down are read a window at a time as they scroll into reach.
// The backend filters and sorts; the page only draws, so a year of orders is never sent whole.
// Defines: SalesHistoryList (the page's list part, page.list), HistoryWindowTable.
// Uses:    window.api (orders.getWindow), DataVersions, SortableTable, Toast; historyText
//          (salesHistory.js).

'use strict';

// A sortable table whose rows come in their order from the backend: a click on a header only
// changes the order asked for, and the page reads the list again in that order.
class HistoryWindowTable extends SortableTable {
    getSortedData() {
        return this.data;
    }
}

class SalesHistoryList {
    // The orders of one window read; the backend gives at most 500.
    static WINDOW_ROWS = 200;

    // ONARRIVED is called when rows read after the first window have been filled in.
    constructor(onArrived) {
        this.onArrived = onArrived;
        this.query = null;
        // Row by place in the list; a hole is a row not read yet.
        this.rows = [];
        this.total = 0;
        // The figures and the return summary of the range and filters, as the first window gave them.
        this.figures = null;
        this.returns = null;
        // The offsets of the windows asked for since the list was taken.
        this.asked = new Set();
    }

    static windowArgs(query, offset) {
        return [query.start, query.end, query.payment, query.customer, query.sort, query.direction,
            offset, SalesHistoryList.WINDOW_ROWS];
    }

    static windowOf(index) {
        return index - (index % SalesHistoryList.WINDOW_ROWS);
    }

    // The first window of QUERY, kept with the data versions so that a page opened again on an
    // unchanged shop draws at once, and the windows that hold the rows FROM to TO (the place kept
    // after a write) read alongside. The answers, taken later by take().
    static async read(query, from = 0, to = 0) {
        const offsets = [];
        for (let offset = SalesHistoryList.windowOf(from); offset < to; offset += SalesHistoryList.WINDOW_ROWS) {
            if (offset > 0) offsets.push(offset);
        }
        const first = DataVersions.read('salesHistory', ['orders', 'customers'],
            () => window.api.orders.getWindow(...SalesHistoryList.windowArgs(query, 0)), JSON.stringify(query));
        const answers = await Promise.all([first,
            ...offsets.map((offset) => window.api.orders.getWindow(...SalesHistoryList.windowArgs(query, offset)))]);
        return { query, first: answers[0], more: offsets.map((offset, index) => [offset, answers[index + 1]]) };
    }

    // Makes a read list the one on screen.
    take({ query, first, more }) {
        this.query = query;
        this.total = Number.isSafeInteger(first && first.total) ? first.total : 0;
        this.rows = new Array(this.total);
        this.figures = first.figures || null;
        this.returns = first.returns || null;
        this.asked = new Set([0, ...more.map(([offset]) => offset)]);
        this.fill(0, first.orders);
        for (const [offset, answer] of more) this.fill(offset, answer.orders);
    }

    fill(offset, orders) {
        (Array.isArray(orders) ? orders : []).forEach((order, index) => {
            if (offset + index < this.rows.length) this.rows[offset + index] = order;
        });
    }

    // Asks for the window that holds row INDEX, once; when it comes, and the list is still the
    // one it was asked for, its rows are filled in and ONARRIVED is told.
    want(index) {
        const offset = SalesHistoryList.windowOf(index);
        if (this.asked.has(offset)) return;
        this.asked.add(offset);
        const query = this.query;
        window.api.orders.getWindow(...SalesHistoryList.windowArgs(query, offset)).then((answer) => {
            if (this.query !== query) return;
            this.fill(offset, answer && answer.orders);
            this.onArrived();
        }, (error) => {
            if (this.query !== query) return;
            this.asked.delete(offset);
            console.error('Error loading orders:', error);
            Toast.error(historyText('loadFailed'));
        });
    }
}

window.SalesHistoryList = SalesHistoryList;
