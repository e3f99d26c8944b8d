// Column sorting for the pages' data tables. An instance keeps the sort state and hands the rows
// in order to the page's callback; it never redraws anything itself.
// Defines: SortableTable, window.SortableTable.
// Uses:    toolkitText, emptyStateMarkup, Utils (utils.js).

'use strict';

// An option that is absent, null or empty counts as not given.
function sortableOption(value, fallback) {
    return value === undefined || value === null || value === '' ? fallback : value;
}

class SortableTable {
    static _idCounter = 0;

    constructor(options = {}) {
        this.columns = options.columns || [];
        this.data = sortableOption(options.data, []);
        this.renderRow = sortableOption(options.renderRow, null);
        this.onSort = sortableOption(options.onSort, null);
        this.sortKey = sortableOption(options.defaultSortKey, null);
        this.sortDir = sortableOption(options.defaultSortDir, 'asc');
        this.emptyIcon = sortableOption(options.emptyIcon, '📭');
        this.emptyText = sortableOption(options.emptyText, toolkitText('common.noData', 'No data available'));
        this.emptyAction = sortableOption(options.emptyAction, '');
        this.tableId = sortableOption(options.tableId, null) || `st-${++SortableTable._idCounter}`;
    }

    setData(data) {
        this.data = sortableOption(data, []);
    }

    // A sorted copy; the stored rows keep the order the page supplied. Array sort is stable, so
    // equal rows keep that order in both directions.
    getSortedData() {
        const rows = this.data.slice();
        if (!this.sortKey) return rows;
        const column = this.columns.find((candidate) => candidate.key === this.sortKey);
        if (!column) return rows;
        const type = column.type || 'string';
        const factor = this.sortDir === 'desc' ? -1 : 1;
        return rows.sort((a, b) => factor * SortableTable.compare(a, b, column.key, type));
    }

    // Unreadable values sort as 0, as time 0 or as empty text, so a bad cell never breaks the
    // order of the others. Texts compare by code unit without locale collation: "10" < "9".
    static compare(a, b, key, type) {
        const valueOf = (row) => {
            const value = row === undefined || row === null ? undefined : row[key];
            return value === undefined || value === null ? '' : value;
        };
        const left = valueOf(a);
        const right = valueOf(b);
        if (type === 'number') {
            const toNumber = (value) => {
                const number = Number(value);
                return Number.isNaN(number) ? 0 : number;
            };
            return toNumber(left) - toNumber(right);
        }
        if (type === 'date') {
            const toTime = (value) => {
                if (value === '' || value === 0 || value === false) return 0;
                const time = new Date(value).getTime();
                return Number.isNaN(time) ? 0 : time;
            };
            return toTime(left) - toTime(right);
        }
        const leftText = String(left).toLowerCase();
        const rightText = String(right).toLowerCase();
        if (leftText < rightText) return -1;
        if (leftText > rightText) return 1;
        return 0;
    }

    // Labels are markup (the pages pass translated texts).
    renderHeader() {
        return this.columns.map((column) => {
            const className = column.className || '';
            if (!column.sortable) {
                const style = column.width ? ` style="width:${Utils.escapeHtml(column.width)}"` : '';
                return `<th class="${Utils.escapeHtml(className)}"${style}>${column.label}</th>`;
            }
            const active = column.key === this.sortKey;
            const classes = ['sortable-th', active ? 'sort-active' : '', className].filter(Boolean).join(' ');
            const style = column.width ? `width:${Utils.escapeHtml(column.width)};cursor:pointer;` : 'cursor:pointer;';
            let indicator = '';
            if (active && this.sortDir === 'asc') indicator = ' ▲';
            if (active && this.sortDir === 'desc') indicator = ' ▼';
            return `<th class="${Utils.escapeHtml(classes)}" data-sort-key="${Utils.escapeHtml(column.key)}" ` +
                `style="${style}" title="Click to sort">${column.label}<span class="sort-indicator">${indicator}</span></th>`;
        }).join('');
    }

    render() {
        const rows = this.getSortedData();
        if (rows.length === 0) return emptyStateMarkup(this.emptyIcon, this.emptyText, this.emptyAction);
        const body = rows.map((row, index) => (this.renderRow ? this.renderRow(row, index) : '')).join('');
        return `<div class="table-container"><table class="data-table" id="${Utils.escapeHtml(this.tableId)}">` +
            `<thead><tr>${this.renderHeader()}</tr></thead><tbody>${body}</tbody></table></div>`;
    }

    // Call once per freshly drawn header: cells given listeners twice would flip the direction
    // back on a single click.
    attachSortHandlers(container) {
        const root = container || document;
        const table = root.querySelector(`#${CSS.escape(String(this.tableId))}`);
        if (!table) return;
        table.querySelectorAll('.sortable-th').forEach((cell) => {
            cell.addEventListener('click', () => {
                const key = cell.getAttribute('data-sort-key');
                if (key === this.sortKey) {
                    this.sortDir = this.sortDir === 'desc' ? 'asc' : 'desc';
                } else {
                    this.sortKey = key;
                    this.sortDir = 'asc';
                }
                if (typeof this.onSort === 'function') this.onSort(this.getSortedData());
            });
        });
    }
}

window.SortableTable = SortableTable;
