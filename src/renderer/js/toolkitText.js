// The toolkit's texts: a key in the current language, or its English text when the translation
// service is not on the page (a test page without it).
// Defines: toolkitText.
// Uses:    t (i18n.js, optional).

'use strict';

function toolkitText(key, english) {
    return typeof t === 'function' ? t(key) : english;
}
