// The translation service: the current language, its table with English behind it, and the
// document's language and writing direction.
// Defines: i18n (with the one list of the languages the pages offer, and the first-run wizard's
//          choice of them), t(key, params); window.i18n, window.t.
// Uses:    window.translations_en ... window.translations_it (js/locales/*.js, each optional),
//          window.api.settings (the command bridge), document.

'use strict';

const i18n = {
    // Order matters: it is the order of the language picker and of the backend's accepted codes.
    languages: {
        en: { name: 'English', nativeName: 'English', dir: 'ltr', locale: 'en-US' },
        ur: { name: 'Urdu', nativeName: 'اردو', dir: 'rtl', locale: 'ur-PK' },
        hi: { name: 'Hindi', nativeName: 'हिन्दी', dir: 'ltr', locale: 'hi-IN' },
        es: { name: 'Spanish', nativeName: 'Español', dir: 'ltr', locale: 'es-ES' },
        de: { name: 'German', nativeName: 'Deutsch', dir: 'ltr', locale: 'de-DE' },
        // Western digits: the ones number and date fields show and a keyboard types, so a screen
        // never mixes them with Arabic-Indic ones.
        // The web view draws an Arabic date field's direction marks as separators ("1712//2026"):
        // its fields take the same day/month/year order in western digits from British English.
        ar: { name: 'Arabic', nativeName: 'العربية', dir: 'rtl', locale: 'ar-SA-u-nu-latn', fieldLocale: 'en-GB' },
        fr: { name: 'French', nativeName: 'Français', dir: 'ltr', locale: 'fr-FR' },
        tr: { name: 'Turkish', nativeName: 'Türkçe', dir: 'ltr', locale: 'tr-TR' },
        ru: { name: 'Russian', nativeName: 'Русский', dir: 'ltr', locale: 'ru-RU' },
        it: { name: 'Italian', nativeName: 'Italiano', dir: 'ltr', locale: 'it-IT' },
    },
    // The languages the first-run wizard offers, in its order, each with its flag and the name it
    // shows: the wizard stays in English, so a name in another script has the English one beside
    // it. Each code is one of the languages above.
    firstRunChoices: [
        ['en', '🇺🇸', 'English'], ['ur', '🇵🇰', 'اردو (Urdu)'], ['ar', '🇸🇦', 'العربية (Arabic)'],
        ['hi', '🇮🇳', 'हिंदी (Hindi)'], ['es', '🇪🇸', 'Español'], ['fr', '🇫🇷', 'Français'],
    ],
    fallbackLanguage: 'en',
    currentLanguage: 'en',
    translations: {},

    isSupported(language) {
        return typeof language === 'string' && Object.prototype.hasOwnProperty.call(this.languages, language);
    },

    // The table global of a language, or undefined when its script is not on the page.
    tableOf(language) {
        return window[`translations_${language}`];
    },

    async init(language) {
        let code = language;
        if (!code) {
            try {
                const settings = await window.api.settings.get();
                code = (settings && settings.language) || this.fallbackLanguage;
            } catch (error) {
                console.warn('Could not load language from settings, using default:', error);
                code = this.fallbackLanguage;
            }
        }
        if (!this.isSupported(code)) {
            console.warn(`Language "${code}" not supported, falling back to English`);
            code = this.fallbackLanguage;
        }
        await this.loadTranslations(code);
        this.applyLanguage(code);
        return this;
    },

    // A language without a table shows English texts but keeps its own direction and locale.
    async loadTranslations(language) {
        const english = this.tableOf(this.fallbackLanguage) || {};
        const table = this.tableOf(language);
        if (table) {
            this.translations[language] = table;
        } else {
            console.warn(`Translations for "${language}" not found, using English`);
            this.translations[language] = english;
        }
        if (language !== this.fallbackLanguage && !this.translations[this.fallbackLanguage]) {
            this.translations[this.fallbackLanguage] = english;
        }
        this.currentLanguage = language;
    },

    applyLanguage(language) {
        const root = document.documentElement;
        root.setAttribute('lang', language);
        root.setAttribute('dir', this.languages[language].dir);
        if (document.body) document.body.classList.toggle('rtl', this.languages[language].dir === 'rtl');
        this.currentLanguage = language;
        // The web view draws its date fields in its own languages' order: it is handed the page's.
        const { locale, fieldLocale = locale } = this.languages[language];
        window.api.app.usePageLanguage(fieldLocale)
            .catch((error) => console.error('The date fields keep their order:', error));
    },

    getNestedValue(obj, key) {
        if (!obj) return undefined;
        let value = obj;
        for (const part of String(key).split('.')) {
            if (value === undefined || value === null || typeof value !== 'object') return undefined;
            if (!Object.prototype.hasOwnProperty.call(value, part)) return undefined;
            value = value[part];
        }
        return value === null ? undefined : value;
    },

    t(key, params = {}) {
        let value = this.getNestedValue(this.translations[this.currentLanguage], key);
        if (value === undefined && this.currentLanguage !== this.fallbackLanguage) {
            value = this.getNestedValue(this.translations[this.fallbackLanguage], key);
        }
        if (value === undefined) {
            console.warn(`Translation missing for key: "${key}"`);
            return key;
        }
        if (typeof value === 'string' && params) {
            for (const [name, param] of Object.entries(params)) {
                value = value.split(`{${name}}`).join(String(param));
            }
        }
        return value;
    },

    // Applied before the save, so the switch shows at once. If the choice cannot be stored the
    // previous language comes back and the answer is false, so the caller can say it failed.
    async setLanguage(language) {
        if (!this.isSupported(language)) {
            console.error(`Language "${language}" not supported`);
            return false;
        }
        const previous = this.currentLanguage;
        if (!this.translations[language]) await this.loadTranslations(language);
        this.applyLanguage(language);
        try {
            await window.api.settings.updateLanguage(language);
        } catch (error) {
            console.error('Failed to save language preference:', error);
            this.applyLanguage(previous);
            return false;
        }
        return true;
    },

    getLanguage() {
        return this.currentLanguage;
    },

    getLocale() {
        return this.isSupported(this.currentLanguage) ? this.languages[this.currentLanguage].locale : 'en-US';
    },

    getDirection() {
        return this.isSupported(this.currentLanguage) ? this.languages[this.currentLanguage].dir : 'ltr';
    },

    isRTL() {
        return this.getDirection() === 'rtl';
    },

    getAvailableLanguages() {
        return Object.entries(this.languages).map(([code, language]) => ({ code, ...language }));
    },

    getLanguageName(code, useNative = false) {
        if (!this.isSupported(code)) return code;
        return useNative ? this.languages[code].nativeName : this.languages[code].name;
    },
};

function t(key, params = {}) {
    return i18n.t(key, params);
}

window.i18n = i18n;
window.t = t;
