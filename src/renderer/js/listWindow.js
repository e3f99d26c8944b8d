// The rows of a long list read from the backend a block at a time, for a SortableTable that draws
// only the rows near the view: the list's length is known from the first answer, a row is at hand
// once its block was read, and only the blocks near the rows drawn are kept, so a list of a
// hundred thousand products never lives in the page.
// Defines: ListWindow, window.ListWindow.
// Uses:    nothing.

'use strict';

class ListWindow {
    // Rows read at once: one block holds a screenful with the table's margins on both sides.
    static BLOCK_ROWS = 250;
    // Blocks kept beside those of the rows drawn; those farthest from them are dropped first.
    static KEPT_BLOCKS = 8;

    // READ(offset, limit) answers the backend's window {total, items, ...} of the list in the
    // order and under the filters the page shows; FIRST is its answer at offset 0.
    constructor(read, first) {
        this.read = read;
        const answer = first || {};
        this.length = Number(answer.total) || 0;
        this.blocks = new Map([[0, Array.isArray(answer.items) ? answer.items : []]]);
        this.reading = new Map();
    }

    // The list read for a page, with the rows from START to END (a place to keep, after a redraw)
    // read at once beside the first block.
    static async open(read, start = 0, end = 0) {
        const first = read(0, ListWindow.BLOCK_ROWS);
        const list = new ListWindow(read, await first);
        const around = list.load(start, Math.min(end, list.length));
        if (around) await around;
        return list;
    }

    rowAt(index) {
        const block = this.blocks.get(Math.floor(index / ListWindow.BLOCK_ROWS));
        return block ? block[index % ListWindow.BLOCK_ROWS] : undefined;
    }

    // The first row at hand that TEST accepts, or null.
    find(test) {
        for (const rows of this.blocks.values()) {
            const row = rows.find(test);
            if (row) return row;
        }
        return null;
    }

    // Null when every row from START to END (excluded) is at hand; otherwise a promise that
    // settles once they are, or rejects with the failed read's error.
    load(start, end) {
        const size = ListWindow.BLOCK_ROWS;
        const missing = [];
        for (let block = Math.floor(start / size); block * size < end; block += 1) {
            if (!this.blocks.has(block)) missing.push(block);
        }
        if (missing.length === 0) return null;
        return Promise.all(missing.map((block) => this.readBlock(block))).then(() => this.keepNear(start, end));
    }

    readBlock(block) {
        if (!this.reading.has(block)) {
            const size = ListWindow.BLOCK_ROWS;
            const reading = Promise.resolve(this.read(block * size, size))
                .then((answer) => { this.blocks.set(block, Array.isArray(answer && answer.items) ? answer.items : []); })
                .finally(() => this.reading.delete(block));
            this.reading.set(block, reading);
        }
        return this.reading.get(block);
    }

    keepNear(start, end) {
        const size = ListWindow.BLOCK_ROWS;
        const first = Math.floor(start / size);
        const last = Math.floor(Math.max(start, end - 1) / size);
        const distance = (block) => (block < first ? first - block : Math.max(0, block - last));
        const far = [...this.blocks.keys()].filter((block) => distance(block) > 0).sort((a, b) => distance(b) - distance(a));
        for (const block of far.slice(0, Math.max(0, far.length - ListWindow.KEPT_BLOCKS))) this.blocks.delete(block);
    }
}

window.ListWindow = ListWindow;
