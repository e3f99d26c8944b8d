// The units a product's stock is kept in, shared by the products and the stock pages.
// Defines: ITEM_UNITS, itemUnitIsCounted.
// Uses:    nothing.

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

// Stock of these units is counted in whole numbers; the others are measured.
function itemUnitIsCounted(unit) {
    const found = ITEM_UNITS.find((candidate) => candidate.value === unit);
    return Boolean(found) && (found.groupKey === 'unitCategoryQuantity' || found.groupKey === 'unitCategoryPackaging');
}
