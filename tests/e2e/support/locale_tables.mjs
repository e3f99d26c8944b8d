// Page-test support: the translation tables as the page runs them, read from the source tree.
//
//   LANGUAGES                         the codes of the languages the pages offer, in their
//     order, read from js/i18n.js run in a VM context
//   FIRST_RUN_LANGUAGES               the codes the first-run wizard offers, in its order
//   tablePresent(code) -> boolean     whether js/locales/CODE.js exists
//   loadTable(code) -> { window, declared, bytes }   the file run in a VM context as the page
//     runs it: window is the context's window, declared the table constant, bytes the file
//   placeholders(text) -> string[]    the {name} placeholders of a text, sorted

import { existsSync, readFileSync } from 'node:fs';
import vm from 'node:vm';

const localesDir = new URL('../../../src/renderer/js/locales/', import.meta.url);

function pageI18n() {
  const window = {};
  vm.runInContext(readFileSync(new URL('../i18n.js', localesDir), 'utf8'), vm.createContext({ window }), { filename: 'i18n.js' });
  return window.i18n;
}

const i18n = pageI18n();
export const LANGUAGES = Object.keys(i18n.languages);
export const FIRST_RUN_LANGUAGES = Array.from(i18n.firstRunChoices, ([code]) => code);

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
