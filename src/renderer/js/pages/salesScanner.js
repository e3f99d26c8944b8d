// The point-of-sale keyboard: the quick confirm, the function keys, the "/" search key, the
// customer search's keys (handed to the customer chooser) and the detection of a barcode scanner
// that types like a keyboard (a ScanBurst: every key reaches its field, and a scan outside the
// two searches is taken back out of the field it landed in); the barcode field; and the reading
// of a scanned code, a plain barcode or product data, into the cart.
// Defines: SalesScanner (the page's keyboard part, page.scanner; the document key listener it
//          installs in SalesScanner.keyHandler, and SalesScanner.parseQRCodeData);
//          SALES_SCAN_CHAR, SALES_FUNCTION_KEYS, salesIsField, salesLeadingNumber, salesIsSet,
//          salesFirstSet.
// Uses:    the page's sale, fields, money, isShown and isProcessing; its cart, customer chooser,
//          checkout and drafts; salesErrorText (salesLostAnswer.js), ScanBurst (scanBurst.js),
//          window.api, Modal, Toast, t.

'use strict';

const SALES_SCAN_CHAR = /^[A-Za-z0-9]$/;
const SALES_FUNCTION_KEYS = { F1: 112, F2: 113, F3: 114, F4: 115 };

function salesIsField(element) {
    return Boolean(element) && ['INPUT', 'TEXTAREA', 'SELECT'].includes(element.tagName);
}

// The longest leading decimal number of a text (leading blanks skipped), or null.
function salesLeadingNumber(value, whole) {
    const pattern = whole ? /^\s*([+-]?\d+)/ : /^\s*([+-]?(?:\d+\.?\d*|\.\d+))/;
    const found = pattern.exec(String(value === undefined || value === null ? '' : value));
    return found ? Number(found[1]) : null;
}

function salesIsSet(value) {
    return value !== undefined && value !== null && value !== '';
}

function salesFirstSet(object, keys) {
    const key = keys.find((candidate) => salesIsSet(object[candidate]));
    return key === undefined ? undefined : object[key];
}

class SalesScanner {
    // A scanned text as {type, data}: product data (JSON, "|"- or ":"-separated) or a barcode.
    static parseQRCodeData(text) {
        const raw = String(text);
        if (raw.startsWith('{') && raw.endsWith('}')) {
            let object = null;
            try {
                object = JSON.parse(raw);
            } catch (error) {
                object = null;
            }
            if (object && typeof object === 'object' && !Array.isArray(object) &&
                (salesIsSet(object.name) || salesIsSet(object.barcode) || salesIsSet(object.id))) {
                const qty = salesLeadingNumber(salesFirstSet(object, ['qty', 'quantity']), true);
                const barcode = salesFirstSet(object, ['barcode', 'sku', 'code']);
                const description = salesFirstSet(object, ['description', 'desc']);
                return {
                    type: 'qr_json',
                    data: {
                        id: salesIsSet(object.id) ? object.id : null,
                        name: String(salesFirstSet(object, ['name', 'title', 'product']) ?? 'QR Item'),
                        price: salesLeadingNumber(salesFirstSet(object, ['price', 'amount', 'selling_price']), false) ?? 0,
                        barcode: barcode === undefined ? null : String(barcode),
                        qty: qty === null ? 1 : qty,
                        unit: String(salesFirstSet(object, ['unit', 'unit_type']) ?? 'pcs'),
                        description: description === undefined ? null : description,
                    },
                };
            }
        }
        const delimited = (type, parts, offset) => {
            const price = salesLeadingNumber(parts[offset + 1], false);
            if (price === null) return null;
            const qty = salesLeadingNumber(parts[offset + 2], true);
            const unit = parts.length > offset + 3 ? parts[offset + 3].trim() : '';
            return {
                type,
                data: { id: null, name: parts[offset].trim(), price, barcode: null, qty: qty === null ? 1 : qty, unit: unit || 'pcs', description: null },
            };
        };
        if (raw.includes('|')) {
            const parts = raw.split('|');
            const found = parts.length >= 2 ? delimited('qr_delimited', parts, 0) : null;
            if (found) return found;
        }
        if (/^(PRODUCT|ITEM|QR):/i.test(raw)) {
            const parts = raw.split(':');
            const found = parts.length >= 3 ? delimited('qr_colon', parts, 1) : null;
            if (found) return found;
        }
        return { type: 'barcode', data: raw };
    }

    // The key listener on the document, one for the whole till, so that a page object made
    // anew takes it over from the last.
    static keyHandler = null;

    constructor(page) {
        this.page = page;
        this.scanBurst = null;
    }

    setupKeyboardShortcuts() {
        this.removeKeyboardShortcuts();
        if (!this.scanBurst) {
            this.scanBurst = new ScanBurst({
                isCodeKey: (key) => SALES_SCAN_CHAR.test(key),
                passesThrough: (target) => target === this.page.barcodeInput,
            });
        }
        SalesScanner.keyHandler = (event) => this.onPageKey(event);
        document.addEventListener('keydown', SalesScanner.keyHandler, true);
    }

    removeKeyboardShortcuts() {
        if (SalesScanner.keyHandler) document.removeEventListener('keydown', SalesScanner.keyHandler, true);
        SalesScanner.keyHandler = null;
        if (this.scanBurst) this.scanBurst.reset();
    }

    onPageKey(event) {
        if (!this.page.isShown() || !this.page.cartElement || !this.page.cartElement.isConnected) return;
        const target = event.target;
        if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            this.page.checkout.quickConfirm();
            return;
        }
        const dialogOpen = Modal.isOpen();
        const functionKey = Object.keys(SALES_FUNCTION_KEYS).find((name) => event.key === name || event.keyCode === SALES_FUNCTION_KEYS[name]);
        if (!dialogOpen && functionKey) {
            event.preventDefault();
            event.stopPropagation();
            if (!this.page.isProcessing()) this.onFunctionKey(functionKey);
            return;
        }
        const customerSearch = Boolean(target) && target.id === 'customerSearch';
        if (!dialogOpen && customerSearch && this.page.customerChooser.onSearchKey(event)) return;
        const searchField = customerSearch || target === this.page.searchInput;
        if (!dialogOpen && !searchField && this.onScannerKey(event)) return;
        if (salesIsField(target)) {
            if (event.key === 'Escape') target.blur();
            return;
        }
        if (event.key === '/') {
            event.preventDefault();
            this.page.searchInput.focus();
        }
    }

    // Answers true when the key is the Enter that ends a scan, which nothing else is to act on.
    // The scan is taken back out of the field it landed in (the barcode field is emptied).
    onScannerKey(event) {
        if (!this.scanBurst.isScanEnd(event)) {
            this.scanBurst.onKey(event);
            return false;
        }
        event.preventDefault();
        event.stopPropagation();
        const scan = this.scanBurst.takeScan();
        if (event.target === this.page.barcodeInput) this.page.barcodeInput.value = '';
        this.takeScannedCode(scan);
        return true;
    }

    // A scan that names no product was fast typing after all: its keys stay in the field.
    async takeScannedCode(scan) {
        const found = !this.page.isProcessing() && await this.handleBarcodeScanned(scan.code);
        if (!found) scan.keepTyped();
    }

    onFunctionKey(name) {
        if (name === 'F1') {
            this.page.drafts.clearCart(false);
            Toast.info(t('sales.newSale'));
        } else if (name === 'F2') {
            if (this.page.sale.cart.length > 0) this.page.checkout.completeSale();
        } else if (name === 'F3') {
            this.page.drafts.holdActiveSale();
        } else if (name === 'F4') {
            const hadLines = this.page.sale.cart.length > 0;
            this.page.drafts.clearCart(false);
            if (hadLines) Toast.info(t('sales.cartCleared'));
        }
    }

    handleManualBarcodeInput(field) {
        const text = field.value.trim();
        if (text === '') return;
        field.value = '';
        if (!this.page.isProcessing()) this.handleBarcodeScanned(text);
    }

    // A scan arrives after a lookup; a checkout that started meanwhile, or leaving the page,
    // drops it.
    canTakeScan() {
        return !this.page.isProcessing() && this.page.isShown() && this.page.cartElement.isConnected;
    }

    // Answers false when the text is a barcode that no product has (or that could not be looked
    // up), so that nothing was done with it.
    async handleBarcodeScanned(text) {
        const scanned = SalesScanner.parseQRCodeData(text);
        if (scanned.type !== 'barcode') {
            await this.handleQRCodeItem(scanned.data);
            return true;
        }
        const barcode = scanned.data;
        try {
            const item = await window.api.items.getByBarcode(barcode);
            if (!this.canTakeScan()) return true;
            if (!item) {
                Toast.warning(t('sales.noItemWithBarcode', { barcode }));
                return false;
            }
            const stock = Number(item.stock) || 0;
            if (item.status !== 'active') {
                Toast.warning(t('sales.itemInactive', { name: item.name }));
            } else if (stock <= 0) {
                Toast.warning(t('sales.itemOutOfStock', { name: item.name }));
            } else {
                this.addScannedItem(item, 1);
            }
            return true;
        } catch (error) {
            Toast.error(t('sales.errorScanning', { message: salesErrorText(error) }));
            return false;
        }
    }

    // QTY more of a catalogue item, within its stock.
    addScannedItem(item, qty) {
        const stock = Number(item.stock) || 0;
        const line = this.page.cart.findLine(item.id);
        if (line) {
            if (line.qty + qty > stock) {
                Toast.warning(t('sales.maxStockReached'));
                return;
            }
            line.qty += qty;
            Toast.success(`+${qty} ${item.name}`);
        } else {
            if (qty > stock) {
                Toast.warning(t('sales.onlyInStock', { count: stock }));
                return;
            }
            this.page.sale.cart.push(this.page.cart.lineFromItem(item, qty));
            Toast.success(t('sales.addedItem', { name: item.name }));
        }
        this.page.cart.updateCart();
    }

    async handleQRCodeItem(product) {
        try {
            let item = product.barcode ? await window.api.items.getByBarcode(product.barcode) : null;
            if (!item && product.id !== null) {
                try {
                    item = await window.api.items.getById(product.id);
                } catch (error) {
                    item = null;
                }
            }
            if (!this.canTakeScan()) return;
            const qty = Number(product.qty) > 0 ? Number(product.qty) : 1;
            if (item) {
                if (item.status !== 'active') Toast.warning(t('sales.itemInactive', { name: item.name }));
                else this.addScannedItem(item, qty);
                return;
            }
            if (!(Number(product.price) > 0)) {
                Toast.warning(t('sales.qrNoPrice'));
                return;
            }
            const line = this.page.sale.cart.find((candidate) => candidate.isQRItem && candidate.name === product.name);
            if (line) {
                line.qty += qty;
                Toast.success(`+${qty} ${product.name} (QR)`);
            } else {
                this.page.sale.cart.push({
                    id: `qr_${Date.now()}_${Math.random().toString(36).slice(2, 11)}`,
                    name: product.name,
                    price: Number(product.price),
                    originalPrice: Number(product.price),
                    qty,
                    stock: 9999,
                    unit: product.unit || 'pcs',
                    customPrice: true,
                    itemDiscount: 0,
                    isQRItem: true,
                    qrBarcode: product.barcode,
                    costPrice: 0,
                });
                Toast.success(t('sales.addedQrItem', { price: this.page.money(product.price), name: product.name }));
            }
            this.page.cart.updateCart();
        } catch (error) {
            Toast.error(t('sales.errorProcessingQr', { message: salesErrorText(error) }));
        }
    }
}
