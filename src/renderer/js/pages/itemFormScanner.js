// The product form's barcode scanner and QR fill: a scanner types fast and ends with Enter;
// people type slower. Every key reaches the focused field as typed; a scan is taken back out of
// it and fills the form instead.
// Defines: on ItemsPage, the scanner's static state (scanner) and its static methods (handleScan,
//          onScannerKey, installScanner, removeScanner); ITEM_SCAN_CHAR.
// Uses:    ItemsPage (items.js), findUnit, chooseUnit (itemForm.js), ItemCodes (itemCodes.js), t,
//          Toast, ScanBurst (toolkit scripts).

'use strict';

// Keys a barcode scanner types as part of a code; anything else (a space among them) is no part
// of the code.
const ITEM_SCAN_CHAR = /^[\p{L}\p{N}{}[\]:,"._\-|]$/u;

// Scanner of the form dialog: its key listener and the burst of keys it is watching.
ItemsPage.scanner = {
    handler: null,
    burst: new ScanBurst({
        isCodeKey: (key) => ITEM_SCAN_CHAR.test(key),
        passesThrough: (target) => Boolean(target) && target.id === 'barcodeInput',
    }),
};

Object.assign(ItemsPage, {
    handleScan(code) {
        const form = document.getElementById('itemForm');
        if (!form) return;
        const scan = ItemCodes.parseScan(code);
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
            const unit = ItemsPage.findUnit(fields.unit);
            if (unit) {
                ItemsPage.chooseUnit(unit.value);
                filled += 1;
            }
        }
        Toast.success(filled > 0 ? `QR code scanned - filled ${filled} field${filled > 1 ? 's' : ''}`
            : 'QR code scanned but no fields to fill');
    },

    onScannerKey(event) {
        const overlay = document.getElementById('modalOverlay');
        if (!overlay || !overlay.classList.contains('active') || !document.getElementById('itemForm')) return;
        const burst = ItemsPage.scanner.burst;
        if (!burst.isScanEnd(event)) {
            burst.onKey(event);
            return;
        }
        event.preventDefault();
        event.stopPropagation();
        const scan = burst.takeScan();
        if (event.target && event.target.id === 'barcodeInput') event.target.value = '';
        ItemsPage.handleScan(scan.code);
    },

    installScanner() {
        ItemsPage.removeScanner();
        ItemsPage.scanner.handler = (event) => ItemsPage.onScannerKey(event);
        document.addEventListener('keydown', ItemsPage.scanner.handler, true);
    },

    removeScanner() {
        if (ItemsPage.scanner.handler) document.removeEventListener('keydown', ItemsPage.scanner.handler, true);
        ItemsPage.scanner.handler = null;
        ItemsPage.scanner.burst.reset();
    },
});
