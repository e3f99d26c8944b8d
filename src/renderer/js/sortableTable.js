// Column sorting for the pages' data tables. An instance keeps the sort state and hands the rows
// in order to the page's callback; a click never redraws anything itself. mount() draws a long
// table a window at a time: only the rows near the visible part of the scrolling area are in the
// document, and spacer rows stand in for the others so the height and the scroll bar still
// reflect every row. A table may also draw the rows of a ListWindow, a list the backend sorts and
// hands out a block at a time: the rows coming into reach are then read before they are drawn,
// and a click on a heading only tells the page the new sort. From the keyboard, PageDown and PageUp move the focus a view of rows down or
// up the list, and Home and End to its first and last row, to the same control of that row.
// Defines: SortableTable, window.SortableTable.
// Uses:    toolkitText (toolkitText.js), emptyStateMarkup (tableHelper.js), Utils (utils.js); a
//          ListWindow (listWindow.js) when the page gives one.

'use strict';

// An option that is absent, null or empty counts as not given.
function sortableOption(value, fallback) {
    return value === undefined || value === null || value === '' ? fallback : value;
}

class SortableTable {
    static _idCounter = 0;

    // How many rows beyond the visible area are drawn on either side: enough that a table of a
    // small shop is drawn whole and that scrolling adds only a few rows at a time. The first
    // drawing takes a few rows to measure a row's height.
    static WINDOW_MARGIN_ROWS = 100;
    static FIRST_DRAW_ROWS = 20;
    static FALLBACK_ROW_PX = 48;

    // The tables mount() has drawn and that still listen to scrolling and resizing.
    static mounted = new Set();

    // The keys that move the focus through a list's rows, as functions of the row it is on, the
    // rows in a view and the number of rows.
    static ROW_KEYS = {
        PageDown: (index, view, count) => Math.min(count - 1, index + view),
        PageUp: (index, view) => Math.max(0, index - view),
        Home: () => 0,
        End: (index, view, count) => count - 1,
    };

    static ROW_CONTROLS = 'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea, [tabindex]:not([tabindex="-1"])';

    constructor(options = {}) {
        this.columns = options.columns || [];
        this.data = sortableOption(options.data, []);
        // A ListWindow in the backend's order, drawn instead of DATA.
        this.source = sortableOption(options.source, null);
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
    // equal rows keep that order in both directions. Each row's sort value is read once, not at
    // every comparison, which keeps a sort of 100,000 rows quick.
    getSortedData() {
        const rows = this.data.slice();
        if (!this.sortKey || this.source) return rows;
        const column = this.columns.find((candidate) => candidate.key === this.sortKey);
        if (!column) return rows;
        const type = column.type || 'string';
        const factor = this.sortDir === 'desc' ? -1 : 1;
        const keyed = rows.map((row) => ({ row, value: SortableTable.sortValue(row, column.key, type) }));
        const order = type === 'number' || type === 'date'
            ? (a, b) => factor * (a.value - b.value)
            : (a, b) => factor * SortableTable.compareText(a.value, b.value);
        return keyed.sort(order).map((entry) => entry.row);
    }

    static compare(a, b, key, type) {
        const left = SortableTable.sortValue(a, key, type);
        const right = SortableTable.sortValue(b, key, type);
        return type === 'number' || type === 'date' ? left - right : SortableTable.compareText(left, right);
    }

    static compareText(left, right) {
        if (left < right) return -1;
        if (left > right) return 1;
        return 0;
    }

    // Unreadable values sort as 0, as time 0 or as empty text, so a bad cell never breaks the
    // order of the others. Texts compare by code unit without locale collation: "10" < "9".
    static sortValue(row, key, type) {
        const raw = row === undefined || row === null ? undefined : row[key];
        const value = raw === undefined || raw === null ? '' : raw;
        if (type === 'number') {
            const number = Number(value);
            return Number.isNaN(number) ? 0 : number;
        }
        if (type === 'date') {
            if (value === '' || value === 0 || value === false) return 0;
            const time = new Date(value).getTime();
            return Number.isNaN(time) ? 0 : time;
        }
        return String(value).toLowerCase();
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
                `style="${style}" title="${Utils.escapeHtml(toolkitText('common.clickToSort', 'Click to sort'))}">${column.label}<span class="sort-indicator">${indicator}</span></th>`;
        }).join('');
    }

    render() {
        const rows = this.getSortedData();
        if (rows.length === 0) return emptyStateMarkup(this.emptyIcon, this.emptyText, this.emptyAction);
        const body = rows.map((row, index) => (this.renderRow ? this.renderRow(row, index) : '')).join('');
        return `<div class="table-container"><table class="data-table" id="${Utils.escapeHtml(this.tableId)}">` +
            `<thead><tr>${this.renderHeader()}</tr></thead><tbody>${body}</tbody></table></div>`;
    }

    // Draws the table into the container a window at a time and adds the sort listeners. The
    // rows drawn are those within WINDOW_MARGIN_ROWS rows of the visible part of the nearest scrolling
    // ancestor; scrolling draws the rows coming into reach and drops those leaving it, keeping
    // the rows in between (and the focus inside them) untouched, so Tab walks on through every
    // row. onRowsDrawn, when given, receives the row records newly drawn. Mounting again, or
    // mounting another table into the same container, lets the earlier one go, and so does a
    // redraw of the page around it: a table whose container has left the document is let go too.
    mount(container, { onRowsDrawn = null } = {}) {
        SortableTable.letGoOfTablesBefore(container);
        this.rows = this.source || this.getSortedData();
        if (this.rows.length === 0) {
            container.innerHTML = emptyStateMarkup(this.emptyIcon, this.emptyText, this.emptyAction);
            return;
        }
        container.innerHTML = `<div class="table-container"><table class="data-table" id="${Utils.escapeHtml(this.tableId)}">` +
            `<thead><tr>${this.renderHeader()}</tr></thead><tbody></tbody></table></div>`;
        this.attachSortHandlers(container);
        SortableTable.mounted.add(this);
        this.container = container;
        this.tbody = container.querySelector('tbody');
        this.onRowsDrawn = onRowsDrawn;
        this.drawn = { start: 0, end: 0 };
        this.scroller = SortableTable.scrollParent(container);
        this.onScroll = () => this.drawWindow();
        this.scrollTarget().addEventListener('scroll', this.onScroll, { passive: true });
        window.addEventListener('resize', this.onScroll);
        this.drawRange(0, Math.min(this.rows.length, SortableTable.FIRST_DRAW_ROWS));
        this.rowHeight = this.measureRowHeight();
        this.placeSpacers();
        this.drawWindow();
    }

    unmount() {
        if (!this.onScroll) return;
        this.scrollTarget().removeEventListener('scroll', this.onScroll);
        window.removeEventListener('resize', this.onScroll);
        SortableTable.mounted.delete(this);
        this.onScroll = null;
    }

    static letGoOfTablesBefore(container) {
        for (const table of [...SortableTable.mounted]) {
            if (table.container === container || !table.container.isConnected) table.unmount();
        }
    }

    // The element whose scrolling moves the table, or null for the document itself.
    static scrollParent(element) {
        for (let node = element.parentElement; node && node !== document.body; node = node.parentElement) {
            const overflow = getComputedStyle(node).overflowY;
            if (overflow === 'auto' || overflow === 'scroll') return node;
        }
        return null;
    }

    scrollTarget() {
        return this.scroller || window;
    }

    measureRowHeight() {
        const rows = this.tbody.querySelectorAll('tr:not(.table-spacer)');
        if (rows.length === 0) return SortableTable.FALLBACK_ROW_PX;
        const height = rows[rows.length - 1].getBoundingClientRect().bottom - rows[0].getBoundingClientRect().top;
        return height > 0 ? height / rows.length : SortableTable.FALLBACK_ROW_PX;
    }

    // The range of rows within reach of the visible area; an even start keeps the stripes of the
    // rows where they were.
    windowRange() {
        if (!this.tbody.isConnected) return null;
        const view = this.scroller
            ? this.scroller.getBoundingClientRect()
            : { top: 0, bottom: window.innerHeight };
        const top = this.tbody.getBoundingClientRect().top;
        const margin = SortableTable.WINDOW_MARGIN_ROWS;
        let start = Math.max(0, Math.floor((view.top - top) / this.rowHeight) - margin);
        start -= start % 2;
        const end = Math.min(this.rows.length, Math.ceil((view.bottom - top) / this.rowHeight) + margin);
        return { start: Math.min(start, end), end };
    }

    // With a ListWindow whose rows in reach are still to be read, answers the promise of their
    // drawing, which follows the view as it is by the time they arrive.
    drawWindow() {
        const range = this.windowRange();
        if (range === null) {
            this.unmount();
            return null;
        }
        const end = Math.max(range.end, range.start);
        const reading = this.source ? this.source.load(range.start, end) : null;
        if (!reading) {
            this.drawRange(range.start, end);
            return null;
        }
        return reading.then(() => (this.onScroll ? this.drawWindow() : null), (error) => {
            console.error('Error reading rows:', error);
        });
    }

    rowAt(index) {
        return this.source ? this.source.rowAt(index) : this.rows[index];
    }

    // Keeps the drawn rows that stay in range and adds or drops only those at either end.
    drawRange(start, end) {
        const drawn = this.drawn;
        if (start === drawn.start && end === drawn.end) return;
        const body = this.tbody;
        const overlaps = start < drawn.end && end > drawn.start;
        const added = [];
        const markup = (from, to) => {
            let html = '';
            for (let index = from; index < to; index += 1) {
                const row = this.rowAt(index);
                added.push(row);
                html += this.renderRow ? this.renderRow(row, index) : '';
            }
            return html;
        };
        if (!overlaps) {
            body.innerHTML = markup(start, end);
        } else {
            const present = body.querySelectorAll('tr:not(.table-spacer)');
            for (let index = drawn.start; index < start; index += 1) present[index - drawn.start].remove();
            for (let index = end; index < drawn.end; index += 1) present[index - drawn.start].remove();
            if (start < drawn.start) body.insertAdjacentHTML('afterbegin', markup(start, drawn.start));
            if (end > drawn.end) body.insertAdjacentHTML('beforeend', markup(drawn.end, end));
        }
        this.drawn = { start, end };
        this.placeSpacers();
        if (typeof this.onRowsDrawn === 'function' && added.length > 0) this.onRowsDrawn(added);
    }

    // Spacer rows stand in for the rows not drawn; they exist only while there are such rows.
    placeSpacers() {
        this.tbody.querySelectorAll('tr.table-spacer').forEach((spacer) => spacer.remove());
        const rowHeight = this.rowHeight || SortableTable.FALLBACK_ROW_PX;
        const spacer = (count) => {
            const row = document.createElement('tr');
            row.className = 'table-spacer';
            row.setAttribute('aria-hidden', 'true');
            const cell = row.insertCell();
            cell.colSpan = this.columns.length;
            cell.style.height = `${count * rowHeight}px`;
            return row;
        };
        const { start, end } = this.drawn;
        if (start > 0) this.tbody.prepend(spacer(start));
        if (end < this.rows.length) this.tbody.append(spacer(this.rows.length - end));
    }

    // A row key pressed on a control of a row, or on the row itself, of any list's body; a key
    // typed into a field of the row stays the field's.
    static onRowKey(event) {
        const move = SortableTable.ROW_KEYS[event.key];
        const target = event.target;
        if (!move || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || !target || !target.closest) return;
        if (['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName) || target.isContentEditable) return;
        const row = target.closest('.data-table > tbody > tr');
        if (!row || row.classList.contains('table-spacer')) return;
        event.preventDefault();
        // A list drawn whole, not mounted, is moved through by a table object of its own.
        const table = [...SortableTable.mounted].find((candidate) => candidate.tbody === row.parentElement);
        return (table || new SortableTable()).moveFocus(row, target, move);
    }

    // The drawn rows of BODY, without the spacers.
    static bodyRows(body) {
        return Array.from(body.rows).filter((row) => !row.classList.contains('table-spacer'));
    }

    // The focus moved from CONTROL in ROW to the same control (by its place in the row) of the
    // row MOVE names, drawn first (and read first, in a ListWindow) and scrolled into view; a row
    // without controls takes it itself.
    async moveFocus(row, control, move) {
        const body = row.parentElement;
        const windowed = this.tbody === body;
        const start = windowed ? this.drawn.start : 0;
        const count = windowed ? this.rows.length : SortableTable.bodyRows(body).length;
        const scroller = windowed ? this.scroller : SortableTable.scrollParent(body);
        const viewHeight = scroller ? scroller.clientHeight : window.innerHeight;
        const rowHeight = row.getBoundingClientRect().height || SortableTable.FALLBACK_ROW_PX;
        const view = Math.max(1, Math.floor(viewHeight / rowHeight) - 1);
        const index = start + SortableTable.bodyRows(body).indexOf(row);
        const wanted = move(index, view, count);
        const place = Array.from(row.querySelectorAll(SortableTable.ROW_CONTROLS)).indexOf(control);
        if (windowed) await this.drawAround(wanted);
        const target = SortableTable.bodyRows(body)[wanted - (windowed ? this.drawn.start : 0)];
        if (!target) return;
        const controls = target.querySelectorAll(SortableTable.ROW_CONTROLS);
        let next = controls[Math.max(0, place)] || controls[0];
        if (!next) {
            target.tabIndex = -1;
            next = target;
        }
        next.focus({ preventScroll: true });
        next.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }

    // Scrolls the list so that row INDEX is within reach of the view and draws the window there;
    // answers the promise of the drawing when its rows are still to be read.
    drawAround(index) {
        if (index >= this.drawn.start && index < this.drawn.end) return null;
        const rowTop = this.tbody.getBoundingClientRect().top + index * this.rowHeight;
        const viewTop = this.scroller ? this.scroller.getBoundingClientRect().top : 0;
        if (this.scroller) this.scroller.scrollTop += rowTop - viewTop;
        else window.scrollBy(0, rowTop - viewTop);
        return this.drawWindow();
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

document.addEventListener('keydown', (event) => SortableTable.onRowKey(event));

window.SortableTable = SortableTable;
