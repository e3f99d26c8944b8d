// The product form's barcode scanner and QR fill: a scanner types fast and ends with Enter;
// people type slower. Every key reaches the focused field as typed; a scan is taken back out of
// it and fills the form instead.
// Defines: ItemFormScanner (the page's scanner part, page.formScanner: its key listener, the
//          burst of keys it is watching, and the fill of the form); ITEM_SCAN_CHAR.
// Uses:    the page's product form part (findUnit, chooseUnit; itemForm.js); ItemsPage
//          (categoryList, items.js), ItemCodes (itemCodes.js), t, Toast, ScanBurst (toolkit
//          scripts).

'use strict';

// Keys a barcode scanner types as part of a code; anything else (a space among them) is no part
// of the code.
const ITEM_SCAN_CHAR = /^[\p{L}\p{N}{}[\]:,"._\-|]$/u;

class ItemFormScanner {
    // The scanner whose key listener is installed, whichever page object opened the form: one
    // at most, so a scan never fills a form twice.
    static installed = null;

    constructor(page) {
        this.page = page;
        // Its key listener while a form is open, and the burst of keys it is watching.
        this.handler = null;
        this.burst = new ScanBurst({
            isCodeKey: (key) => ITEM_SCAN_CHAR.test(key),
            passesThrough: (target) => Boolean(target) && target.id === 'barcodeInput',
        });
    }

    async handleScan(code) {
        const scan = ItemCodes.parseScan(code);
        if (scan.fields && scan.fields.category) await this.page.itemForm.categoriesRead;
        const form = document.getElementById('itemForm');
        if (!form) return;
        if (scan.barcode !== undefined) {
            form.elements.barcode.value = scan.barcode;
            Toast.success(t('items.barcodeScanned', { barcode: scan.barcode }));
            return;
        }
        const fields = scan.fields;
        const el = form.elements;
        let filled = 0;
        const fill = (control, value) => {
            control.value = value;
            filled += 1;
        };
        if (fields.name && el.name.value === '') fill(el.name, fields.name);
        if (fields.barcode) fill(el.barcode, fields.barcode);
        if (fields.cost && el.cost_price.value === '') fill(el.cost_price, fields.cost);
        if (fields.price && el.selling_price.value === '') fill(el.selling_price, fields.price);
        if (fields.category) {
            const category = ItemsPage.categoryList.find((candidate) =>
                String(candidate.name).toLowerCase() === fields.category.toLowerCase());
            if (category) fill(el.category, category.name);
        }
        if (fields.unit) {
            const unit = this.page.itemForm.findUnit(fields.unit);
            if (unit) {
                this.page.itemForm.chooseUnit(unit.value);
                filled += 1;
            }
        }
        Toast.success(filled > 0 ? `QR code scanned - filled ${filled} field${filled > 1 ? 's' : ''}`
            : 'QR code scanned but no fields to fill');
    }

    onScannerKey(event) {
        const overlay = document.getElementById('modalOverlay');
        if (!overlay || !overlay.classList.contains('active') || !document.getElementById('itemForm')) return;
        const burst = this.burst;
        if (!burst.isScanEnd(event)) {
            burst.onKey(event);
            return;
        }
        event.preventDefault();
        event.stopPropagation();
        const scan = burst.takeScan();
        if (event.target && event.target.id === 'barcodeInput') event.target.value = '';
        this.handleScan(scan.code);
    }

    installScanner() {
        if (ItemFormScanner.installed) ItemFormScanner.installed.removeScanner();
        this.handler = (event) => this.onScannerKey(event);
        document.addEventListener('keydown', this.handler, true);
        ItemFormScanner.installed = this;
    }

    removeScanner() {
        if (this.handler) document.removeEventListener('keydown', this.handler, true);
        this.handler = null;
        this.burst.reset();
        if (ItemFormScanner.installed === this) ItemFormScanner.installed = null;
    }
}
