// The units a product's stock is kept in, and the one rule of the quantities each takes, shared
// by the products, stock, till and return pages: a counted unit (pieces, packs) takes whole
// numbers, a measured one (kg, litres, metres) up to ITEM_QUANTITY_PLACES decimals.
// Defines: ITEM_UNITS, ITEM_QUANTITY_PLACES, ITEM_UNIT_NAMES, itemUnitName, itemUnitIsCounted,
//          itemQuantityStep, itemQuantityRefusal, readItemQuantity.
// Uses:    t (i18n.js), Calculations (calculations.js).

'use strict';

// [value sent, label key under items., group key under items.]
const ITEM_UNITS = [
    ['piece', 'piece', 'unitCategoryQuantity'], ['unit', 'unit', 'unitCategoryQuantity'],
    ['item', 'item', 'unitCategoryQuantity'], ['pair', 'pair', 'unitCategoryQuantity'],
    ['set', 'set', 'unitCategoryQuantity'], ['dozen', 'dozen', 'unitCategoryQuantity'],
    ['hundred', 'hundred', 'unitCategoryQuantity'],
    ['kg', 'kilogram', 'unitCategoryWeight'], ['gram', 'gram', 'unitCategoryWeight'],
    ['mg', 'milligram', 'unitCategoryWeight'], ['lb', 'pound', 'unitCategoryWeight'],
    ['oz', 'ounce', 'unitCategoryWeight'],
    ['liter', 'liter', 'unitCategoryVolume'], ['ml', 'milliliter', 'unitCategoryVolume'],
    ['gallon', 'gallon', 'unitCategoryVolume'],
    ['meter', 'meter', 'unitCategoryLength'], ['cm', 'centimeter', 'unitCategoryLength'],
    ['inch', 'inch', 'unitCategoryLength'], ['foot', 'foot', 'unitCategoryLength'],
    ['yard', 'yard', 'unitCategoryLength'],
    ['sqm', 'squareMeter', 'unitCategoryArea'], ['sqft', 'squareFoot', 'unitCategoryArea'],
    ['box', 'box', 'unitCategoryPackaging'], ['pack', 'pack', 'unitCategoryPackaging'],
    ['bag', 'bag', 'unitCategoryPackaging'], ['bottle', 'bottle', 'unitCategoryPackaging'],
    ['can', 'can', 'unitCategoryPackaging'], ['jar', 'jar', 'unitCategoryPackaging'],
    ['carton', 'carton', 'unitCategoryPackaging'], ['case', 'case', 'unitCategoryPackaging'],
    ['tray', 'tray', 'unitCategoryPackaging'], ['roll', 'roll', 'unitCategoryPackaging'],
    ['bundle', 'bundle', 'unitCategoryPackaging'],
].map(([value, labelKey, groupKey]) => ({ value, labelKey, groupKey }));

// The stored units that have a short name under common.unit<Value> to show beside a quantity:
// the listed ones and the serving units the sample shop stocks.
const ITEM_UNIT_NAMES = [...ITEM_UNITS.map((unit) => unit.value), 'cup', 'glass'];

// What a page shows for a stored UNIT: its short name in the current language, or the unit as
// stored when it has none. The stored value itself never changes.
function itemUnitName(unit) {
    const value = unit === undefined || unit === null ? '' : String(unit);
    if (!ITEM_UNIT_NAMES.includes(value)) return value;
    return t(`common.unit${value.charAt(0).toUpperCase()}${value.slice(1)}`);
}

// The decimals a quantity is stored to by the backend.
const ITEM_QUANTITY_PLACES = 3;

// Stock of these units is counted in whole numbers, as is a product without a unit (stored as
// pieces when none is sent); every other unit, listed here or not, is measured.
function itemUnitIsCounted(unit) {
    if (unit === undefined || unit === null || unit === '') return true;
    const found = ITEM_UNITS.find((candidate) => candidate.value === unit);
    return Boolean(found) && (found.groupKey === 'unitCategoryQuantity' || found.groupKey === 'unitCategoryPackaging');
}

// The step of a quantity field of UNIT: one, or the smallest quantity a measured unit keeps.
function itemQuantityStep(unit) {
    return itemUnitIsCounted(unit) ? 1 : Number(`1e-${ITEM_QUANTITY_PLACES}`);
}

// Why UNIT cannot take QUANTITY (a number above 0), or null when it can. A quantity is never
// rounded to fit, so what a field shows is what is sold or stored.
function itemQuantityRefusal(quantity, unit) {
    if (itemUnitIsCounted(unit)) {
        return Number.isInteger(quantity) ? null : t('common.wholeQuantity', { unit: itemUnitName(unit || ITEM_UNITS[0].value) });
    }
    return Calculations.safeRound(quantity, ITEM_QUANTITY_PLACES) === quantity
        ? null : t('common.quantityDecimals', { places: ITEM_QUANTITY_PLACES });
}

// A typed quantity of UNIT: { quantity } when TEXT holds a number above 0 that the unit takes,
// else { refusal } with the text to show, INVALID when there is no number above 0.
function readItemQuantity(text, unit, invalid) {
    const typed = String(text === undefined || text === null ? '' : text).trim();
    const quantity = Number(typed);
    if (typed === '' || !Number.isFinite(quantity) || quantity <= 0) return { quantity: null, refusal: invalid };
    const refusal = itemQuantityRefusal(quantity, unit);
    return refusal === null ? { quantity, refusal: null } : { quantity: null, refusal };
}
