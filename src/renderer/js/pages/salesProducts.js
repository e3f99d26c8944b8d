// The point-of-sale product grid: category tabs, search, the product cards with their stock bars
// and pictures, and the click that takes a product into the cart. The backend sorts, searches and
// counts the active products of the tab; the grid reads them a block of cards at a time
// (ListWindow), only those near the visible part of the grid, and two spacers stand in for the
// rows above and below, so the scroll bar still spans them all. A card whose block is not read
// yet shows an empty place until it is.
// Defines: SalesProducts (the page's product grid, page.products) and its page actions;
//          SALES_SEARCH_DEBOUNCE_MS, SALES_CARD_FLASH_MS, SALES_GRID_MARGIN_ROWS,
//          SALES_GRID_SLACK_ROWS, SALES_GRID_SAMPLE_CARDS.
// Uses:    the page's categories, grid element and money; its cart (findLine, updateCart) and
//          line dialogs (showQuickAddModal); SalesPricing (salesPricing.js), salesErrorText
//          (salesLostAnswer.js), ListWindow (listWindow.js), window.api, DataVersions, t, Utils,
//          Toast, itemUnitName (itemUnits.js).

'use strict';

const SALES_SEARCH_DEBOUNCE_MS = 200;
const SALES_CARD_FLASH_MS = 200;
// Rows drawn beyond the visible ones on either side, and how close the view may come to the
// edge of the drawn rows before the window moves.
const SALES_GRID_MARGIN_ROWS = 6;
const SALES_GRID_SLACK_ROWS = 2;
// Cards drawn to measure the grid's columns and row height.
const SALES_GRID_SAMPLE_CARDS = 24;

class SalesProducts {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        category: (page, element) => page.products.selectCategory(element.dataset.value),
        addToCart: (page, element) => page.products.addToCart(element),
    };

    constructor(page) {
        this.page = page;
        // The tab and search of the grid drawn, and those last asked for, which are drawn once
        // their first window is read.
        this.searchQuery = '';
        this.selectedCategory = 'all';
        this.asked = { search: '', category: 'all' };
        this.searchTimer = undefined;
        // The products of the tab and search drawn, as a ListWindow, and the first few of them,
        // from which the grid is measured; null before the first is read.
        this.list = null;
        this.sampleCards = [];
        // The rows drawn and the grid's measures.
        this.gridDrawn = null;
        this.gridMetrics = null;
        // Pictures waiting to be read, and those read (null for one that could not be).
        this.imageQueue = [];
        this.imageCache = new Map();
        this.imagesRunning = false;
    }

    categoryTabsMarkup() {
        const esc = Utils.escapeHtml;
        const tab = (value, label) => `<button type="button" class="sale-category${this.asked.category === value ? ' active' : ''}" ` +
            `data-sales-action="category" data-value="${esc(value)}">${esc(label)}</button>`;
        return tab('all', t('items.allItems')) + this.page.categories.map((category) => tab(category.name, category.name)).join('');
    }

    selectCategory(value) {
        this.page.container.querySelectorAll('.sale-category').forEach((tab) => tab.classList.toggle('active', tab.dataset.value === value));
        this.showListing({ ...this.asked, category: value });
    }

    applySearchSoon(text) {
        clearTimeout(this.searchTimer);
        this.searchTimer = setTimeout(() => this.showListing({ ...this.asked, search: text }), SALES_SEARCH_DEBOUNCE_MS);
    }

    // The LIMIT cards from OFFSET of LISTING ({search, category}), in the catalogue's own order
    // (category, then name), read again only when the catalogue or the stock changed since they
    // were read.
    readWindow(listing, offset, limit) {
        const category = listing.category === 'all' ? '' : listing.category;
        const asked = [listing.search, category, 'active', '', 'asc', offset, limit];
        return DataVersions.read('salesProductWindow', ['catalogue', 'stock'],
            () => window.api.items.getWindow(...asked), JSON.stringify(asked));
    }

    // Reads the first block of LISTING, the one last asked for unless another is named; the cards
    // shown until then stay. Answers whether it is still the last asked for, and then takes it.
    async readListing(listing = this.asked) {
        this.asked = listing;
        const list = await ListWindow.open((offset, limit) => this.readWindow(listing, offset, limit));
        if (listing !== this.asked) return false;
        this.searchQuery = listing.search;
        this.selectedCategory = listing.category;
        this.list = list;
        this.sampleCards = [];
        for (let index = 0; index < Math.min(list.length, SALES_GRID_SAMPLE_CARDS); index += 1) this.sampleCards.push(list.rowAt(index));
        return true;
    }

    // The grid of LISTING, a new tab or search, drawn once its first block is read.
    async showListing(listing) {
        try {
            if (await this.readListing(listing)) this.drawGrid();
        } catch (error) {
            Toast.error(t('common.errorLoadingData', { message: salesErrorText(error) }));
        }
    }

    // Reads the cards from FIRST to LAST (not included) not at hand, and draws the view again once
    // they are, if the grid still shows the same list.
    readCards(first, last) {
        const list = this.list;
        const reading = list.load(first, last);
        if (!reading) return;
        reading.then(() => {
            if (list !== this.list) return;
            this.gridDrawn = null;
            this.drawGridWindow();
        }).catch((error) => {
            if (list === this.list) Toast.error(t('common.errorLoadingData', { message: salesErrorText(error) }));
        });
    }

    getStockLevel(item) {
        const stock = item ? Number(item.stock) || 0 : 0;
        if (stock <= 0) return { width: 0, className: 'stock-out' };
        const threshold = Number(item.low_stock_threshold) || 10;
        const width = Math.min(100, stock / Math.max(5 * threshold, 100) * 100);
        if (stock <= threshold) return { width: Math.max(15, width), className: 'stock-low' };
        return { width, className: stock <= 2 * threshold ? 'stock-medium' : 'stock-high' };
    }

    cardMarkup(item) {
        const esc = Utils.escapeHtml;
        const id = Number(item.id);
        const stock = Number(item.stock) || 0;
        const out = stock <= 0;
        const low = !out && stock <= (Number(item.low_stock_threshold) || 0);
        const level = this.getStockLevel(item);
        const stockText = out ? t('sales.outOfStock') : `${t('items.stock')}: ${Utils.formatNumber(stock)} ${itemUnitName(item.unit_type)}`;
        const action = out ? '' : ' data-sales-action="addToCart" tabindex="0" role="button"';
        return `<div class="sale-item-card${out ? ' out-of-stock' : ''}" data-item-id="${id}"${action}>
            <div class="sale-item-image" data-image-id="${id}"><span class="sale-item-placeholder">📦</span></div>
            <div class="sale-item-name" title="${esc(item.name)}">${esc(item.name)}</div>
            <div class="sale-item-price">${esc(this.page.money(item.selling_price))}</div>
            <div class="sale-item-stock${low ? ' text-danger' : ''}">${esc(stockText)}</div>
            <div class="stock-indicator"><div class="stock-indicator-fill ${level.className}" style="width: ${level.width}%"></div></div>
        </div>`;
    }

    // Draws the grid for the current tab and search from its top, from the windows read; before
    // the first is read, nothing.
    drawGrid() {
        const grid = this.page.gridElement;
        if (!grid || !grid.isConnected || !this.list) return;
        this.gridDrawn = null;
        this.gridMetrics = null;
        this.imageQueue = [];
        if (!grid.dataset.windowed) {
            grid.addEventListener('scroll', () => this.drawGridWindow(), { passive: true });
            grid.dataset.windowed = 'true';
        }
        grid.scrollTop = 0;
        if (this.list.length === 0) {
            grid.innerHTML = `<div class="empty-state"><div class="empty-state-icon">🔍</div>` +
                `<div class="empty-state-text">${Utils.escapeHtml(t('items.noItemsFound'))}</div></div>`;
            return;
        }
        this.drawGridWindow();
    }

    // Columns and row pitch, read from the cards in the grid; the first few of the list are drawn
    // when there are none yet.
    measureGrid() {
        const grid = this.page.gridElement;
        let card = grid.querySelector('.sale-item-card');
        if (!card) {
            grid.innerHTML = this.sampleCards.map((item) => this.cardMarkup(item)).join('');
            card = grid.querySelector('.sale-item-card');
        }
        const style = getComputedStyle(grid);
        const columns = Math.max(1, style.gridTemplateColumns.split(' ').filter(Boolean).length);
        const rowGap = parseFloat(style.rowGap) || 0;
        const height = card ? card.getBoundingClientRect().height : 0;
        return { columns, rowGap, pitch: height + rowGap, paddingTop: parseFloat(style.paddingTop) || 0 };
    }

    drawGridWindow() {
        const grid = this.page.gridElement;
        if (!grid || !grid.isConnected || !this.list || this.list.length === 0) return;
        if (!this.gridMetrics) this.gridMetrics = this.measureGrid();
        const { columns, rowGap, pitch, paddingTop } = this.gridMetrics;
        if (pitch <= rowGap) return;
        const rows = Math.ceil(this.list.length / columns);
        const top = Math.max(0, grid.scrollTop - paddingTop);
        const firstVisible = Math.floor(top / pitch);
        const lastVisible = Math.min(rows, Math.ceil((top + grid.clientHeight) / pitch));
        const drawn = this.gridDrawn;
        if (drawn && (drawn.start === 0 || firstVisible - SALES_GRID_SLACK_ROWS >= drawn.start) &&
            (drawn.end === rows || lastVisible + SALES_GRID_SLACK_ROWS <= drawn.end)) return;
        const start = Math.max(0, firstVisible - SALES_GRID_MARGIN_ROWS);
        const end = Math.min(rows, lastVisible + SALES_GRID_MARGIN_ROWS);
        const first = start * columns;
        const last = Math.min(this.list.length, end * columns);
        const spacer = (count) => count > 0 ? `<div class="sale-grid-spacer" style="height: ${count * pitch - rowGap}px"></div>` : '';
        const waiting = `<div class="sale-grid-waiting" style="height: ${pitch - rowGap}px"></div>`;
        const shown = [];
        let cards = '';
        for (let index = first; index < last; index += 1) {
            const item = this.list.rowAt(index);
            if (item) shown.push(item);
            cards += item ? this.cardMarkup(item) : waiting;
        }
        grid.innerHTML = spacer(start) + cards + spacer(rows - end);
        this.gridDrawn = { start, end };
        this.readCards(first, last);
        this.showProductImages(shown);
    }

    // The window is measured again for the new width, without moving the view.
    onGridResize() {
        if (!this.page.gridElement || !this.page.gridElement.isConnected) return;
        this.gridMetrics = null;
        this.gridDrawn = null;
        this.drawGridWindow();
    }

    addToCart(card) {
        const id = Number(card.dataset.itemId);
        const item = this.list && this.list.find((row) => Number(row.id) === id);
        if (!item) return;
        card.classList.add('selected');
        setTimeout(() => card.classList.remove('selected'), SALES_CARD_FLASH_MS);
        const line = this.page.cart.findLine(item.id);
        if (!line) {
            this.page.lineDialogs.showQuickAddModal(item);
            return;
        }
        const qty = SalesPricing.steppedQuantity(line.qty, 1);
        if (qty > (Number(item.stock) || 0)) {
            Toast.warning(t('sales.maxStockReached'));
            return;
        }
        line.qty = qty;
        this.page.cart.updateCart();
    }

    // Pictures of the cards just drawn, read one at a time; a picture read once is shown again
    // at once, and a card scrolled away before its turn is skipped.
    showProductImages(items) {
        this.imageCache = this.imageCache || new Map();
        this.imageQueue = [];
        for (const item of items) {
            if (!item.image_path) continue;
            const key = `${item.id}|${item.image_path}`;
            if (this.imageCache.has(key)) this.placeImage(item.id, this.imageCache.get(key));
            else this.imageQueue.push(item);
        }
        if (!this.imagesRunning) this.loadProductImages();
    }

    async loadProductImages() {
        this.imagesRunning = true;
        while (this.imageQueue && this.imageQueue.length > 0) {
            const item = this.imageQueue.shift();
            if (!this.imageSlot(item.id)) continue;
            let dataUrl = null;
            try {
                dataUrl = await window.api.items.getImage(item.image_path, item.id);
            } catch (error) {
                console.error('Error loading product image:', error);
            }
            const usable = typeof dataUrl === 'string' && dataUrl.startsWith('data:image/') ? dataUrl : null;
            this.imageCache.set(`${item.id}|${item.image_path}`, usable);
            this.placeImage(item.id, usable);
        }
        this.imagesRunning = false;
    }

    imageSlot(id) {
        return this.page.gridElement && this.page.gridElement.isConnected
            ? this.page.gridElement.querySelector(`[data-image-id="${Number(id)}"]`) : null;
    }

    placeImage(id, dataUrl) {
        const slot = this.imageSlot(id);
        if (!slot || !dataUrl) return;
        const img = document.createElement('img');
        img.src = dataUrl;
        img.alt = t('items.product');
        slot.replaceChildren(img);
    }

    stopImageLoading() {
        this.imageQueue = [];
    }
}
