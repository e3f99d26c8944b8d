// The products page's codes, free of the page: the in-store barcode it generates and what a
// scanned code holds (a plain barcode, or a product's fields as JSON, "name|cost|price|..." or
// "PRODUCT:name:..."). Every function is pure.
// Defines: ItemCodes, window.ItemCodes.
// Uses:    nothing.

'use strict';

// A positive number, or null for anything else.
function itemCodeNumberOrNone(value) {
    const number = Number(value);
    return Number.isFinite(number) && number > 0 ? number : null;
}

const ItemCodes = {
    // EAN-13 check digit of twelve digits: weights 1, 3, 1, 3, ... from the first.
    eanCheckDigit(twelveDigits) {
        let sum = 0;
        for (let index = 0; index < 12; index += 1) {
            sum += Number(twelveDigits[index]) * (index % 2 === 0 ? 1 : 3);
        }
        return (10 - (sum % 10)) % 10;
    },

    // An in-store code: "200", nine random digits, the check digit.
    makeBarcode(randomPart = Math.floor(Math.random() * 1000000000)) {
        const twelve = '200' + String(randomPart).padStart(9, '0');
        return twelve + ItemCodes.eanCheckDigit(twelve);
    },

    // What a scan holds: { barcode } for a plain code, else { fields } with any of name, barcode,
    // cost, price, category, unit.
    parseScan(text) {
        const fields = ItemCodes.parseJsonPayload(text) || ItemCodes.parsePipePayload(text) ||
            ItemCodes.parseColonPayload(text);
        return fields ? { fields } : { barcode: text };
    },

    parseJsonPayload(text) {
        if (!text.startsWith('{') || !text.endsWith('}')) return null;
        let data;
        try {
            data = JSON.parse(text);
        } catch (error) {
            return null;
        }
        if (!data || typeof data !== 'object' || Array.isArray(data)) return null;
        if (!('name' in data) && !('barcode' in data) && !('price' in data)) return null;
        const asText = (value) => (value === undefined || value === null ? null : String(value));
        return {
            name: asText(data.name || data.title || data.product),
            barcode: asText(data.barcode || data.sku || data.code),
            cost: itemCodeNumberOrNone(data.cost_price || data.cost),
            price: itemCodeNumberOrNone(data.price || data.selling_price || data.amount),
            category: asText(data.category),
            unit: asText(data.unit || data.unit_type),
        };
    },

    // name, [cost,] price, [category, unit] in order.
    fieldsFromParts(parts) {
        const part = (index) => (parts[index] === undefined ? null : parts[index].trim());
        if (parts.length === 2) return { name: part(0), price: itemCodeNumberOrNone(part(1)) };
        return {
            name: part(0), cost: itemCodeNumberOrNone(part(1)), price: itemCodeNumberOrNone(part(2)),
            category: part(3), unit: part(4),
        };
    },

    parsePipePayload(text) {
        const parts = text.split('|');
        if (parts.length < 2 || parts[1].trim() === '' || !Number.isFinite(Number(parts[1]))) return null;
        return ItemCodes.fieldsFromParts(parts);
    },

    parseColonPayload(text) {
        if (!/^(PRODUCT|ITEM|QR):/i.test(text)) return null;
        const parts = text.split(':');
        if (parts.length < 3) return null;
        return ItemCodes.fieldsFromParts(parts.slice(1));
    },
};

window.ItemCodes = ItemCodes;
