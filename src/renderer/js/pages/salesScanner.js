// The point-of-sale keyboard: the quick confirm, the function keys, the "/" search key and the
// detection of a barcode scanner that types like a keyboard (fast keys ending with Enter); the
// barcode field; and the reading of a scanned code, a plain barcode or product data, into the
// cart.
// Defines: the keyboard and scanning methods of SalesPage, SalesPage.parseQRCodeData.
// Uses:    SalesPage (sales.js), window.api, Modal, Toast, t, Utils.

'use strict';

const SALES_SCAN_KEY_GAP_MS = 100;
const SALES_SCAN_MIN_CHARS = 4;
const SALES_SCAN_RESET_MS = 500;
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

Object.assign(SalesPage, {
    // A scanned text as {type, data}: product data (JSON, "|"- or ":"-separated) or a barcode.
    parseQRCodeData(text) {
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
    },
});

Object.assign(SalesPage.prototype, {
    setupKeyboardShortcuts() {
        this.removeKeyboardShortcuts();
        SalesPage._keyHandler = (event) => this.onPageKey(event);
        SalesPage._keyHandlerCapture = true;
        document.addEventListener('keydown', SalesPage._keyHandler, SalesPage._keyHandlerCapture);
    },

    removeKeyboardShortcuts() {
        if (SalesPage._keyHandler) document.removeEventListener('keydown', SalesPage._keyHandler, SalesPage._keyHandlerCapture);
        SalesPage._keyHandler = null;
        this.resetScanBuffer();
    },

    resetScanBuffer() {
        clearTimeout(SalesPage._barcodeTimeoutId);
        SalesPage._barcodeTimeoutId = null;
        this._barcodeBuffer = '';
        this._lastKeyTime = 0;
        this._valueBeforeScan = null;
    },

    // A fresh buffer remembers the focused field as it was, so that what a scan types into it
    // before it is recognised can be taken back.
    startScanBuffer(target) {
        this.resetScanBuffer();
        this._valueBeforeScan = Utils.isTextField(target) && target !== this.barcodeInput ? target.value : null;
    },

    onPageKey(event) {
        if (!this.isShown() || !this.cartElement || !this.cartElement.isConnected) return;
        const target = event.target;
        if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            this.quickConfirm();
            return;
        }
        const dialogOpen = Modal.isOpen();
        const functionKey = Object.keys(SALES_FUNCTION_KEYS).find((name) => event.key === name || event.keyCode === SALES_FUNCTION_KEYS[name]);
        if (!dialogOpen && functionKey) {
            event.preventDefault();
            event.stopPropagation();
            if (!this._isProcessing) this.onFunctionKey(functionKey);
            return;
        }
        const searchField = target === this.searchInput || (target && target.id === 'customerSearch');
        if (!dialogOpen && !searchField && this.onScannerKey(event)) return;
        if (salesIsField(target)) {
            if (event.key === 'Escape') target.blur();
            return;
        }
        if (event.key === '/') {
            event.preventDefault();
            this.searchInput.focus();
        }
    },

    // Answers true when the key belonged to a scan and nothing else is to be done with it.
    onScannerKey(event) {
        const target = event.target;
        const inBarcodeField = target === this.barcodeInput;
        if (event.key === 'Enter' && this._barcodeBuffer.length >= SALES_SCAN_MIN_CHARS) {
            event.preventDefault();
            event.stopPropagation();
            const code = this._barcodeBuffer;
            const before = this._valueBeforeScan;
            this.resetScanBuffer();
            if (inBarcodeField) target.value = '';
            else if (before !== null && Utils.isTextField(target)) target.value = before;
            if (!this._isProcessing) this.handleBarcodeScanned(code);
            return true;
        }
        if (!SALES_SCAN_CHAR.test(event.key) || event.ctrlKey || event.metaKey || event.altKey) return false;
        const now = Date.now();
        const continues = this._barcodeBuffer === '' || now - this._lastKeyTime < SALES_SCAN_KEY_GAP_MS;
        if (this._barcodeBuffer === '' || !continues) this.startScanBuffer(target);
        this._barcodeBuffer += event.key;
        this._lastKeyTime = now;
        clearTimeout(SalesPage._barcodeTimeoutId);
        SalesPage._barcodeTimeoutId = setTimeout(() => this.resetScanBuffer(), SALES_SCAN_RESET_MS);
        if (!continues) return false;
        if (this._barcodeBuffer.length >= SALES_SCAN_MIN_CHARS && !inBarcodeField) event.preventDefault();
        return true;
    },

    onFunctionKey(name) {
        if (name === 'F1') {
            this.clearCart(false);
            Toast.info(t('sales.newSale'));
        } else if (name === 'F2') {
            if (this.cart.length > 0) this.completeSale();
        } else if (name === 'F3') {
            this.holdActiveSale();
        } else if (name === 'F4') {
            const hadLines = this.cart.length > 0;
            this.clearCart(false);
            if (hadLines) Toast.info(t('sales.cartCleared'));
        }
    },

    handleManualBarcodeInput(field) {
        const text = field.value.trim();
        if (text === '') return;
        field.value = '';
        if (!this._isProcessing) this.handleBarcodeScanned(text);
    },

    // A scan arrives after a lookup; a checkout that started meanwhile, or leaving the page,
    // drops it.
    canTakeScan() {
        return !this._isProcessing && this.isShown() && this.cartElement.isConnected;
    },

    async handleBarcodeScanned(text) {
        const scanned = SalesPage.parseQRCodeData(text);
        if (scanned.type !== 'barcode') {
            await this.handleQRCodeItem(scanned.data);
            return;
        }
        const barcode = scanned.data;
        try {
            const item = await window.api.items.getByBarcode(barcode);
            if (!this.canTakeScan()) return;
            if (!item) {
                Toast.warning(`No item found with barcode: ${barcode}`);
                return;
            }
            const stock = Number(item.stock) || 0;
            if (item.status !== 'active') {
                Toast.warning(`Item "${item.name}" is inactive`);
            } else if (stock <= 0) {
                Toast.warning(`${item.name} is out of stock`);
            } else {
                this.addScannedItem(item, 1);
            }
        } catch (error) {
            Toast.error('Error scanning barcode: ' + salesErrorText(error));
        }
    },

    // QTY more of a catalogue item, within its stock.
    addScannedItem(item, qty) {
        const stock = Number(item.stock) || 0;
        const line = this.findLine(item.id);
        if (line) {
            if (line.qty + qty > stock) {
                Toast.warning('Maximum stock reached');
                return;
            }
            line.qty += qty;
            Toast.success(`+${qty} ${item.name}`);
        } else {
            if (qty > stock) {
                Toast.warning(`Only ${stock} in stock`);
                return;
            }
            this.cart.push(this.lineFromItem(item, qty));
            Toast.success(`Added: ${item.name}`);
        }
        this.updateCart();
    },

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
                if (item.status !== 'active') Toast.warning(`Item "${item.name}" is inactive`);
                else this.addScannedItem(item, qty);
                return;
            }
            if (!(Number(product.price) > 0)) {
                Toast.warning('QR code item has no valid price');
                return;
            }
            const line = this.cart.find((candidate) => candidate.isQRItem && candidate.name === product.name);
            if (line) {
                line.qty += qty;
                Toast.success(`+${qty} ${product.name} (QR)`);
            } else {
                this.cart.push({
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
                Toast.success(`Added QR item: ${product.name} @ ${this.money(product.price)}`);
            }
            this.updateCart();
        } catch (error) {
            Toast.error('Error processing QR code: ' + salesErrorText(error));
        }
    },
});
