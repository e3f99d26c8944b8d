// Page-test support: the translation tables as the page runs them, read from the source tree.
//
//   LANGUAGES                         the ten codes in their fixed order
//   tablePresent(code) -> boolean     whether js/locales/CODE.js exists
//   loadTable(code) -> { window, declared, bytes }   the file run in a VM context as the page
//     runs it: window is the context's window, declared the table constant, bytes the file
//   ENGLISH_FALLBACK_KEYS             section -> keys that the Urdu, Hindi, Spanish and German
//     tables leave to English (59 in all)
//   FALLBACK_LANGUAGES                the four codes whose tables leave those keys out
//   placeholders(text) -> string[]    the {name} placeholders of a text, sorted

import { existsSync, readFileSync } from 'node:fs';
import vm from 'node:vm';

const localesDir = new URL('../../../src/renderer/js/locales/', import.meta.url);

export const LANGUAGES = ['en', 'ur', 'hi', 'es', 'de', 'ar', 'fr', 'tr', 'ru', 'it'];

export const FALLBACK_LANGUAGES = ['ur', 'hi', 'es', 'de'];

export const ENGLISH_FALLBACK_KEYS = {
  common: ['accessDenied'],
  lock: ['lockSwitchUser'],
  dashboard: ['sales', 'production', 'summary'],
  items: ['quickAddMode', 'quickAddModeHint', 'duplicateProduct', 'productDuplicated', 'copyOf'],
  credits: ['totalOutstanding'],
  sales: [
    'searchItemsPlaceholder', 'scanBarcodePlaceholder', 'confirmSale', 'itemDiscount', 'orderDiscount',
    'editPriceDiscount', 'resetToOriginal',
  ],
  settings: [
    // The administrator PIN group.
    'createAdminPinDesc', 'adminName', 'adminNamePlaceholder', 'pinHint', 'pinMinLength', 'pinSetSuccess',
    'failedToSetPin', 'errorSettingPin', 'pinChanged', 'failedToChangePin', 'errorChangingPin',
    // The users group.
    'userManagement', 'userManagementDesc', 'users', 'admin', 'user', 'inactive', 'addUser', 'editUser',
    'userName', 'userNamePlaceholder', 'userPin', 'permissions', 'noUsersYet', 'enterUserName',
    'selectAtLeastOnePermission', 'userAdded', 'failedToAddUser', 'errorAddingUser', 'userNotFound',
    'adminHasAllPermissions', 'userUpdated', 'failedToUpdateUser', 'failedToUpdatePermissions',
    'errorUpdatingUser', 'errorLoadingUser', 'userDeleted', 'failedToDeleteUser', 'errorDeletingUser',
    'deleteUserConfirm', 'deleteUserConfirmDesc',
  ],
};

export function tablePresent(code) {
  return existsSync(new URL(`${code}.js`, localesDir));
}

export function loadTable(code) {
  const bytes = readFileSync(new URL(`${code}.js`, localesDir));
  const window = {};
  const context = vm.createContext({ window });
  vm.runInContext(bytes.toString('utf8'), context, { filename: `${code}.js` });
  return { window, declared: vm.runInContext(`translations_${code}`, context), bytes };
}

export function placeholders(text) {
  return [...text.matchAll(/\{[A-Za-z0-9_]+\}/g)].map((match) => match[0]).sort();
}
