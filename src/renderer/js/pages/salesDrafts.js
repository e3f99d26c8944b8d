// The point-of-sale sale in progress and the held sales, both kept in this terminal's local
// storage under its device id (the sale in progress also under its PIN user) for 24 hours;
// holding, resuming and deleting held sales; clearing the sale; and the check of a restored cart
// against the catalogue and its stock. A sale leaves the till only once the storage holds it
// elsewhere, so a failed write never loses one. A held sale belongs to the data it was made on
// (the LAN server's or this terminal's own): its product ids and prices mean nothing elsewhere,
// so it is offered only there.
// Defines: SalesDrafts (the page's saved and held sales, page.drafts; it makes page.sale) and
//          its page actions; SALES_SAVED_FOR_MS, SALES_MAX_DRAFTS, salesRandomText,
//          salesReadStorage, salesWriteStorage, salesRemoveStorage, salesIsFresh,
//          salesSameProduct.
// Uses:    the page's sale, figures, line products (read, get), customers, money, redrawSale,
//          isShown and isProcessing; its cart (flushDiscount, ensurePaymentMethodValid); app (its
//          PIN user), localStorage, salesErrorText (salesLostAnswer.js), t, Utils, Toast, Modal.

'use strict';

const SALES_SAVED_FOR_MS = 24 * 60 * 60 * 1000;
const SALES_MAX_DRAFTS = 10;

function salesRandomText(length) {
    let text = '';
    while (text.length < length) text += Math.random().toString(36).slice(2);
    return text.slice(0, length);
}

function salesReadStorage(key) {
    try {
        const text = localStorage.getItem(key);
        return text === null ? null : JSON.parse(text);
    } catch (error) {
        return null;
    }
}

// Answers whether the value was written.
function salesWriteStorage(key, value) {
    try {
        localStorage.setItem(key, JSON.stringify(value));
        return true;
    } catch (error) {
        console.error('Error saving to local storage:', error);
        return false;
    }
}

function salesRemoveStorage(key) {
    try {
        localStorage.removeItem(key);
    } catch (error) {
        console.error('Error removing from local storage:', error);
    }
}

function salesIsFresh(time) {
    return Boolean(time) && Date.now() - Number(time) < SALES_SAVED_FOR_MS;
}

// A cart line still names its product when the catalogue gives that id the same name and the
// same selling price as the line was made with; otherwise the id now means another product.
function salesSameProduct(line, item) {
    const price = line.originalPrice === undefined ? line.price : line.originalPrice;
    return line.name === item.name && Number(price) === Number(item.selling_price);
}

class SalesDrafts {
    // Its page actions: name -> (page, element, event) => void.
    static actions = {
        hold: (page) => page.drafts.holdActiveSale(),
        showDrafts: (page) => page.drafts.showDraftsModal(),
        resumeDraft: (page, element) => page.drafts.requestResumeDraft(element.dataset.value),
        resumeConflict: (page, element) => page.drafts.resumeConflictAction(element.dataset.value, element.dataset.draft),
        deleteDraft: (page, element) => page.drafts.deleteDraft(element.dataset.value),
        clearCart: (page) => page.drafts.clearCart(true),
    };

    constructor(page) {
        this.page = page;
        this.deviceId = null;
        // The data this till sells from (setDataSource); held sales of other data are kept
        // aside in otherHeld, never offered here.
        this.dataSource = null;
        this.held = [];
        this.otherHeld = [];
    }

    // The data the till sells from, after the connection settings: "server {address}" for a
    // client of a LAN server, "local" for a terminal on its own database (standalone or serving).
    setDataSource(config) {
        const url = config && config.mode === 'client' && typeof config.serverUrl === 'string'
            ? config.serverUrl.replace(/\/+$/, '') : '';
        this.dataSource = url ? `server ${url}` : 'local';
    }

    getDeviceId() {
        if (this.deviceId) return this.deviceId;
        let id = null;
        try {
            id = localStorage.getItem('pos_device_id');
        } catch (error) {
            id = null;
        }
        if (!id) {
            id = `device_${Date.now()}_${salesRandomText(9)}`;
            try {
                localStorage.setItem('pos_device_id', id);
            } catch (error) {
                console.error('Error saving the device id:', error);
            }
        }
        this.deviceId = id;
        return id;
    }

    // Each PIN user has a sale of their own on this till, so that whoever unlocks next never
    // finds another's half-entered cart, and finds their own again. Without PIN users the till
    // keeps its one sale under the device id alone.
    getCartStorageKey() {
        const user = window.app ? app.getCurrentUser() : null;
        const owner = user && user.id !== undefined && user.id !== null ? `_user_${user.id}` : '';
        return 'pos_cart_' + this.getDeviceId() + owner;
    }

    getDraftsStorageKey() {
        return 'pos_drafts_' + this.getDeviceId();
    }

    // A copy of the sale in progress, as it is saved and held.
    serializeActiveSale() {
        const sale = this.page.sale;
        return {
            cart: JSON.parse(JSON.stringify(sale.cart)),
            selectedCustomer: sale.selectedCustomer ? { ...sale.selectedCustomer } : null,
            paymentMethod: sale.paymentMethod,
            discountPercent: sale.discountPercent,
            taxApplied: sale.taxApplied,
            orderKey: sale.orderKey,
            addedOrderKeys: [...sale.addedOrderKeys],
        };
    }

    // SNAPSHOT, saved or held, made the sale in progress.
    applySaleSnapshot(snapshot) {
        this.page.sale = {
            cart: Array.isArray(snapshot.cart) ? JSON.parse(JSON.stringify(snapshot.cart)) : [],
            selectedCustomer: snapshot.selectedCustomer ? { ...snapshot.selectedCustomer } : null,
            paymentMethod: snapshot.paymentMethod || 'cash',
            discountPercent: Number(snapshot.discountPercent) || 0,
            taxApplied: 'taxApplied' in snapshot ? snapshot.taxApplied : null,
            orderKey: typeof snapshot.orderKey === 'string' && snapshot.orderKey ? snapshot.orderKey : null,
            addedOrderKeys: Array.isArray(snapshot.addedOrderKeys)
                ? snapshot.addedOrderKeys.filter((key) => typeof key === 'string' && key) : [],
        };
    }

    resetActiveSale() {
        this.applySaleSnapshot({});
    }

    saveCart() {
        return salesWriteStorage(this.getCartStorageKey(), { ...this.serializeActiveSale(), timestamp: Date.now() });
    }

    // Answers whether a saved sale was restored.
    loadCart() {
        const saved = salesReadStorage(this.getCartStorageKey());
        if (saved && typeof saved === 'object' && salesIsFresh(saved.timestamp)) {
            this.applySaleSnapshot(saved);
            return true;
        }
        this.clearCartStorage();
        return false;
    }

    clearCartStorage() {
        salesRemoveStorage(this.getCartStorageKey());
    }

    // Offers the held sales of this till's data; the others are kept, unchanged, for when the
    // till works on their data again.
    loadDrafts() {
        const list = salesReadStorage(this.getDraftsStorageKey());
        const all = (Array.isArray(list) ? list : []).filter((draft) => draft && typeof draft === 'object');
        // A sale held before held sales named their data was, all but always, made on the data
        // the till still uses.
        const unnamed = all.filter((draft) => typeof draft.source !== 'string');
        for (const draft of unnamed) draft.source = this.dataSource;
        this.held = all.filter((draft) => draft.source === this.dataSource);
        this.otherHeld = all.filter((draft) => draft.source !== this.dataSource);
        if (unnamed.length > 0) this.saveDrafts(this.held);
        this.purgeExpiredDrafts();
    }

    // LIST: this data's held sales; the others are written with them.
    saveDrafts(list) {
        return salesWriteStorage(this.getDraftsStorageKey(), [...list, ...this.otherHeld]);
    }

    purgeExpiredDrafts() {
        const fresh = (draft) => salesIsFresh(draft.createdAt);
        const kept = this.held.filter(fresh);
        const others = this.otherHeld.filter(fresh);
        if (kept.length === this.held.length && others.length === this.otherHeld.length) return;
        this.held = kept;
        this.otherHeld = others;
        this.saveDrafts(kept);
        this.updateDraftsBadge();
    }

    generateDraftId() {
        return `draft_${Date.now()}_${salesRandomText(7)}`;
    }

    buildDraftLabel() {
        const name = this.page.sale.selectedCustomer ? this.page.sale.selectedCustomer.name : t('sales.walkInCustomer');
        const time = new Date();
        const pad = (value) => String(value).padStart(2, '0');
        return `${name} · ${pad(time.getHours())}:${pad(time.getMinutes())}`;
    }

    getSnapshotFinalTotal(snapshot) {
        return this.page.figures(snapshot).total;
    }

    formatDraftHeldAt(time) {
        return Utils.formatMoment(new Date(Number(time)), 'dayAndTime');
    }

    // Answers whether the sale was held. A held sale is not paid yet: it keeps whatever payment
    // method is selected, and its completion, later, checks what that method needs.
    holdActiveSale() {
        this.page.cart.flushDiscount();
        if (this.page.sale.cart.length === 0) {
            Toast.warning(t('sales.holdEmptyCart'));
            return false;
        }
        if (this.held.length >= SALES_MAX_DRAFTS) {
            Toast.error(t('sales.draftsFull'));
            return false;
        }
        const held = {
            id: this.generateDraftId(), createdAt: Date.now(), label: this.buildDraftLabel(), source: this.dataSource,
            ...this.serializeActiveSale(),
        };
        const list = [held, ...this.held];
        if (!this.saveDrafts(list)) {
            Toast.error(t('sales.holdStoreFailed'));
            return false;
        }
        this.held = list;
        this.resetActiveSale();
        this.clearCartStorage();
        Toast.success(t('sales.holdSuccess'));
        this.page.redrawSale();
        return true;
    }

    showDraftsModal() {
        const esc = Utils.escapeHtml;
        const drafts = this.held.slice().sort((a, b) => Number(b.createdAt) - Number(a.createdAt));
        const rows = drafts.map((draft) => {
            const lines = Array.isArray(draft.cart) ? draft.cart.length : 0;
            const meta = [`${lines} ${t('sales.draftItems')}`, this.page.money(this.getSnapshotFinalTotal(draft)), this.formatDraftHeldAt(draft.createdAt)].join(' · ');
            return `<div class="draft-row" data-draft-id="${esc(draft.id)}">
                <div class="draft-row-main">
                    <div class="draft-row-label">${esc(draft.label)}</div>
                    <div class="draft-row-meta text-muted">${esc(meta)}</div>
                </div>
                <div class="draft-row-actions">
                    <button type="button" class="btn btn-sm btn-primary" data-sales-action="resumeDraft" data-value="${esc(draft.id)}">${esc(t('sales.resumeDraft'))}</button>
                    <button type="button" class="btn btn-sm btn-ghost" data-sales-action="deleteDraft" data-value="${esc(draft.id)}" title="${esc(t('sales.deleteDraft'))}">🗑</button>
                </div>
            </div>`;
        }).join('');
        const empty = `<div class="drafts-empty"><div class="empty-state-icon">⏸</div><div>${esc(t('sales.noDrafts'))}</div></div>`;
        Modal.open(t('sales.drafts'), `<div class="drafts-list">${rows || empty}</div>`);
    }

    requestResumeDraft(id) {
        Modal.close();
        if (!this.held.some((draft) => draft.id === id)) {
            Toast.error(t('sales.draftNotFound'));
            this.purgeExpiredDrafts();
            return;
        }
        if (this.page.sale.cart.length > 0) this.showResumeConflictModal(id);
        else this.doResumeDraft(id);
    }

    showResumeConflictModal(id) {
        const esc = Utils.escapeHtml;
        const choice = (className, action, label) => `<button type="button" class="btn ${className}" data-sales-action="resumeConflict" ` +
            `data-value="${action}" data-draft="${esc(id)}">${esc(label)}</button>`;
        Modal.open(t('sales.resumeConflictTitle'), `<p>${esc(t('sales.resumeConflictMessage'))}</p>
            <div class="draft-conflict-actions">
                ${choice('btn-primary', 'hold', '⏸ ' + t('sales.holdCurrentAndResume'))}
                ${choice('btn-danger', 'discard', '🗑 ' + t('sales.discardCurrentAndResume'))}
                <button type="button" class="btn btn-secondary" data-sales-action="closeDialog">${esc(t('common.cancel'))}</button>
            </div>`);
    }

    resumeConflictAction(action, id) {
        Modal.close();
        if (action === 'hold') {
            if (!this.holdActiveSale()) return;
        } else if (action === 'discard') {
            this.resetActiveSale();
            this.saveCart();
        } else {
            return;
        }
        this.doResumeDraft(id);
    }

    // The held sale leaves the list only once it is the sale in progress; the rows of its
    // products are read first, for the check of its lines.
    async doResumeDraft(id) {
        const draft = this.held.find((candidate) => candidate.id === id);
        if (!draft) {
            Toast.error(t('sales.draftNotFound'));
            return;
        }
        try {
            await this.page.lineProducts.read(Array.isArray(draft.cart) ? draft.cart : []);
        } catch (error) {
            Toast.error(t('common.errorLoadingData', { message: salesErrorText(error) }));
            return;
        }
        if (!this.page.isShown() || this.page.isProcessing()) return;
        this.applySaleSnapshot(draft);
        this.page.cart.ensurePaymentMethodValid();
        this.validateCartItems();
        if (!this.saveCart()) {
            Toast.error(t('sales.resumeStoreFailed'));
            this.resetActiveSale();
            this.page.redrawSale();
            return;
        }
        const remaining = this.held.filter((candidate) => candidate.id !== id);
        if (this.saveDrafts(remaining)) this.held = remaining;
        Toast.success(t('sales.resumeDraftSuccess'));
        this.page.redrawSale();
    }

    deleteDraft(id) {
        Modal.confirm(t('confirm.confirmDelete'), t('sales.confirmDeleteDraft'), () => {
            const remaining = this.held.filter((draft) => draft.id !== id);
            if (this.saveDrafts(remaining)) {
                this.held = remaining;
                this.updateDraftsBadge();
                Toast.info(t('sales.deleteDraftSuccess'));
            }
            this.showDraftsModal();
        });
    }

    updateDraftsBadge() {
        const badge = this.page.container && this.page.container.querySelector('#draftCountBadge');
        if (!badge) return;
        badge.hidden = this.held.length === 0;
        badge.textContent = String(this.held.length);
    }

    // ASK: the Clear button's confirmation; the function keys clear at once.
    clearCart(ask) {
        if (!ask) {
            this.clearSale();
            return;
        }
        Modal.confirm(t('sales.clearCart'), t('sales.confirmClearCart'), () => {
            if (this.clearSale()) Toast.info(t('sales.cartCleared'));
        });
    }

    clearSale() {
        if (this.page.isProcessing()) return false;
        this.resetActiveSale();
        this.clearCartStorage();
        this.page.redrawSale();
        return true;
    }

    // Lines of products no longer sold, or whose product now has another name or price, are
    // dropped and named to the cashier; every other line takes the product's current stock and
    // cost, its quantity cut to the stock, and is dropped when none is left; a customer no longer
    // active is dropped. The cashier is told when lines changed.
    validateCartItems() {
        let changed = false;
        const dropped = [];
        const kept = [];
        for (const line of this.page.sale.cart) {
            const item = Number.isInteger(line.id) ? this.page.lineProducts.get(line.id) : undefined;
            if (!item || !salesSameProduct(line, item)) {
                dropped.push(String(line.name));
                continue;
            }
            const stock = Number(item.stock) || 0;
            if (stock <= 0) {
                changed = true;
                continue;
            }
            line.stock = stock;
            line.costPrice = Number(item.cost_price) || 0;
            if (line.qty > stock) {
                line.qty = stock;
                changed = true;
            }
            kept.push(line);
        }
        this.page.sale.cart = kept;
        let customerDropped = false;
        if (this.page.sale.selectedCustomer) {
            const current = this.page.customers.find((customer) => Number(customer.id) === Number(this.page.sale.selectedCustomer.id));
            this.page.sale.selectedCustomer = current ? { ...current } : null;
            customerDropped = !current;
        }
        if (changed || dropped.length > 0 || customerDropped) this.saveCart();
        if (dropped.length > 0) Toast.warning(t('sales.cartLinesDropped', { names: dropped.join(', ') }));
        if (changed && kept.length > 0) Toast.info(t('sales.draftStockAdjusted'));
    }
}
