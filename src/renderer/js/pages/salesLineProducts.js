// The catalogue rows of the products that the sale's lines sell. The grid holds only the cards
// near its view, so the checks of a sale (is each line's product still on sale, with what stock
// and cost) read these rows: a line made from a card or a scan keeps the row it was made from,
// and a restored or resumed sale reads the rows of its products by id.
// Defines: SalesLineProducts (the page's rows of its lines' products, page.lineProducts).
// Uses:    window.api (items.getById).

'use strict';

class SalesLineProducts {
    constructor() {
        // Product id -> its row, for active products only.
        this.rows = new Map();
    }

    remember(item) {
        this.rows.set(Number(item.id), item);
    }

    get(id) {
        return this.rows.get(id);
    }

    has(id) {
        return this.rows.has(id);
    }

    // Forgets every row, so that the next read asks afresh: after a sale the stock has moved.
    forget() {
        this.rows.clear();
    }

    // Reads the rows of the products of LINES not known yet, all at once; a product that is gone
    // or no longer active stays unknown.
    async read(lines) {
        const ids = new Set(lines.map((line) => line.id).filter((id) => Number.isInteger(id) && !this.rows.has(id)));
        const items = await Promise.all([...ids].map((id) => window.api.items.getById(id)));
        for (const item of items) {
            if (item && item.status === 'active') this.remember(item);
        }
    }
}
