// The translation service: start language, fall-backs to English and to the key, placeholders,
// the document's direction for Arabic and Urdu, and the saving of a language choice.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { LANGUAGES } from './support/locale_tables.mjs';
import { openToolkit, stubApi } from './support/toolkit_page.mjs';

// Small stand-ins for the tables of other languages, enough to tell them from English.
const tables = {
  ar: { common: { save: 'حفظ', cancel: '' } },
  ur: { common: { save: 'محفوظ کریں' } },
  de: { common: { save: 'Speichern' }, dashboard: { pendingCreditSales: '{count} offene Kreditverkäufe, {count}' } },
  fr: { common: { save: 'Enregistrer' } },
};

let host;
let browser;
let page;

const documentState = () => page.evaluate(() => ({
  lang: document.documentElement.getAttribute('lang'),
  dir: document.documentElement.getAttribute('dir'),
  rtl: document.body.classList.contains('rtl'),
  language: i18n.getLanguage(),
  locale: i18n.getLocale(),
}));

before(async () => {
  host = await startHost();
  ({ browser, page } = await openToolkit(host, { tables, language: null }));
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

describe('i18n', () => {
  test('answers every key as itself before it is started', async () => {
    assert.equal(await page.evaluate(() => t('common.save')), 'common.save');
  });

  // [what the settings answer, the language it ends in]
  const starts = [
    [{ resolve: { language: 'de' } }, 'de'],
    [{ resolve: { language: 'xx' } }, 'en'],
    [{ resolve: { language: '' } }, 'en'],
    [{ resolve: null }, 'en'],
    [{ reject: 'server unreachable' }, 'en'],
  ];
  for (const [answer, language] of starts) {
    test(`starts in ${language} when the settings ${'reject' in answer ? 'cannot be read' : `answer ${JSON.stringify(answer.resolve)}`}`, async () => {
      await stubApi(page, 'settings.get', answer);
      await page.evaluate(() => i18n.init());
      const state = await documentState();
      assert.equal(state.language, language);
      assert.equal(state.lang, language);
      assert.equal(state.dir, 'ltr');
      assert.equal(state.rtl, false);
    });
  }

  test('falls back from the language to English and from English to the key', async () => {
    await page.evaluate(() => i18n.init('de'));
    const texts = await page.evaluate(() => [
      t('common.save'), t('nav.items'), t('items.barcodeSKU'), t('no.such.key'), t('common.save.deeper'),
    ]);
    assert.deepEqual(texts, ['Speichern', 'Products', 'items.barcodeSKU', 'no.such.key', 'common.save.deeper']);
  });

  test('answers a present empty text as empty rather than in English', async () => {
    await page.evaluate(() => i18n.init('ar'));
    assert.equal(await page.evaluate(() => t('common.cancel')), '');
  });

  test('shows English texts, with the language\'s own direction and locale, when its table is missing', async () => {
    await page.evaluate(() => i18n.init('hi'));
    assert.equal(await page.evaluate(() => t('common.save')), 'Save');
    const state = await documentState();
    assert.deepEqual([state.lang, state.dir, state.locale], ['hi', 'ltr', 'hi-IN']);
  });

  test('fills placeholders, every occurrence, and leaves unnamed ones as written', async () => {
    await page.evaluate(() => i18n.init('en'));
    const texts = await page.evaluate(() => [
      t('dashboard.pendingCreditSales', { count: 3 }),
      t('dashboard.pendingCreditSales', { count: 1 }),
      t('dashboard.pendingCreditSales', { count: 2.5 }),
      t('dashboard.pendingCreditSales'),
      t('dashboard.pendingCreditSales', { other: 9 }),
      t('dashboard.pendingCreditSales', { count: 12345 }),
    ]);
    assert.deepEqual(texts, [
      '3 pending credit sale(s)', '1 pending credit sale(s)', '2.5 pending credit sale(s)',
      '{count} pending credit sale(s)', '{count} pending credit sale(s)', '12345 pending credit sale(s)',
    ]);
    await page.evaluate(() => i18n.init('de'));
    assert.equal(await page.evaluate(() => t('dashboard.pendingCreditSales', { count: 2 })), '2 offene Kreditverkäufe, 2');
  });

  test('answers a section key with the whole section', async () => {
    await page.evaluate(() => i18n.init('en'));
    const section = await page.evaluate(() => t('common', { count: 1 }));
    assert.equal(section.save, 'Save');
  });

  test('treats keys that are reserved words like any other key', async () => {
    const texts = await page.evaluate(() => [t('production.for'), t('items.case'), t('common.constructor')]);
    assert.deepEqual(texts, ['for', 'Case', 'common.constructor']);
  });

  // [language, direction, locale]
  const directions = [['ar', 'rtl', 'ar-SA-u-nu-latn'], ['fr', 'ltr', 'fr-FR'], ['ur', 'rtl', 'ur-PK'], ['en', 'ltr', 'en-US']];
  for (const [language, dir, locale] of directions) {
    test(`switches to ${language}, written ${dir}, with the locale ${locale}`, async () => {
      await stubApi(page, 'settings.updateLanguage', { resolve: { success: true } });
      assert.equal(await page.evaluate((code) => i18n.setLanguage(code), language), true);
      const state = await documentState();
      assert.deepEqual(state, { lang: language, dir, rtl: dir === 'rtl', language, locale });
      assert.deepEqual(await page.evaluate(() => window.__stubCalls['settings.updateLanguage']), [[language]]);
      assert.equal(await page.evaluate(() => i18n.isRTL()), dir === 'rtl');
    });
  }

  test('refuses an unknown language and changes and saves nothing', async () => {
    await stubApi(page, 'settings.updateLanguage', { resolve: { success: true } });
    const before = await documentState();
    assert.equal(await page.evaluate(() => i18n.setLanguage('xx')), false);
    assert.deepEqual(await documentState(), before);
    assert.deepEqual(await page.evaluate(() => window.__stubCalls['settings.updateLanguage']), []);
  });

  test('goes back to the previous language and answers false when the choice cannot be saved', async () => {
    await stubApi(page, 'settings.updateLanguage', { resolve: { success: true } });
    await page.evaluate(() => i18n.setLanguage('fr'));
    await stubApi(page, 'settings.updateLanguage', { reject: 'disk full' });
    assert.equal(await page.evaluate(() => i18n.setLanguage('ar')), false);
    const state = await documentState();
    assert.deepEqual(state, { lang: 'fr', dir: 'ltr', rtl: false, language: 'fr', locale: 'fr-FR' });
    assert.equal(await page.evaluate(() => t('common.save')), 'Enregistrer');
  });

  test('formats money in the locale of the current language', async () => {
    await stubApi(page, 'settings.updateLanguage', { resolve: { success: true } });
    await page.evaluate(() => i18n.setLanguage('de'));
    assert.equal(await page.evaluate(() => Utils.formatCurrency(1234.5)), 'PKR 1.234,50');
    await page.evaluate(() => i18n.setLanguage('en'));
  });

  test('lists the ten languages in order and names them in English or in themselves', async () => {
    const listed = await page.evaluate(() => ({
      codes: i18n.getAvailableLanguages().map((language) => language.code),
      german: [i18n.getLanguageName('de', true), i18n.getLanguageName('de'), i18n.getLanguageName('xx', true)],
      urdu: i18n.getAvailableLanguages()[1],
    }));
    assert.deepEqual(listed.codes, LANGUAGES);
    assert.deepEqual(listed.german, ['Deutsch', 'German', 'xx']);
    assert.deepEqual(listed.urdu, { code: 'ur', name: 'Urdu', nativeName: 'اردو', dir: 'rtl', locale: 'ur-PK' });
  });
});
