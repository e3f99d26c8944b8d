// The nine other languages on the real backend: Arabic and Urdu lay out the shell, the till and
// the products page right to left; the till and the settings page's Google Drive card show no
// English text in any language beyond the words every language keeps; and the shell's lock
// button and access refusal read in the language; every other language names units, payment
// methods and theme colours in its own words; and the pages and the receipt draw each word of a
// script from one font, so its letters join. A language whose table is not written yet is skipped.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { invoke, openPage, startHost } from './support/host.mjs';
import { lastToast, seededHost, withBusinessPage } from './support/catalogue_pages.mjs';
import { lockScreenShown } from './support/lock_screen.mjs';
import { recordToasts } from './support/recorded_toasts.mjs';
import { LANGUAGES, loadTable, tablePresent } from './support/locale_tables.mjs';

const english = loadTable('en').declared;
const skipAbsent = (code) => ({ skip: tablePresent(code) ? false : `${code}.js is not written yet` });

// Words that stay as they are in every language: the currency code, the program's name, the
// Latin-letter terms the tables keep (Russian writes only "Drive" in its own letters) and the
// keys of the keyboard hints.
const KEPT_WORDS = [
  'PKR', 'PIN', 'PDF', 'Excel', 'CSV', 'Google Drive', 'Google', 'Tillora', 'POS', 'QR',
  'Ctrl+Enter', 'Ctrl+B', 'F1', 'F2', 'F3', 'F4',
];

const normal = (text) => text.replace(/\{[A-Za-z0-9_]+\}/g, ' ').replace(/[^\p{L}\p{M}]+/gu, ' ').trim().toLowerCase();

// The English texts that must not be seen in CODE (normalised).
function englishTexts(code) {
  const table = loadTable(code).declared;
  const shown = new Set();
  for (const [section, entries] of Object.entries(english)) {
    for (const [key, text] of Object.entries(entries)) {
      const words = normal(text);
      if (/[a-z]/.test(words) && normal(table[section][key]) !== words) shown.add(words);
    }
  }
  return shown;
}

// Every text a user can read within the elements given (the whole page by default): visible
// text nodes, and the placeholders, tooltips and accessible names of visible elements.
function readableTexts(roots = ['body']) {
  const visible = (element) => element && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const texts = [];
  for (const root of roots.map((selector) => document.querySelector(selector))) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) {
      const node = walker.currentNode;
      const text = node.textContent.trim();
      if (text && visible(node.parentElement) && !node.parentElement.closest('script, style')) texts.push(text);
    }
    for (const element of root.querySelectorAll('[placeholder], [title], [aria-label], [data-tooltip]')) {
      if (!visible(element)) continue;
      for (const name of ['placeholder', 'title', 'aria-label', 'data-tooltip']) {
        const value = element.getAttribute(name);
        if (value && value.trim()) texts.push(value.trim());
      }
    }
  }
  return texts;
}

// The names the data brings onto the till: products, their categories and units, the business.
function dataWords() {
  return Promise.all([window.api.items.getActive(), window.api.items.getCategories(), window.api.settings.get()])
    .then(([items, categories, settings]) => [
      ...items.flatMap((item) => [item.name, item.unit_type]),
      ...categories.map((category) => category.name),
      settings.business_name,
    ].filter(Boolean));
}

// The readable texts of the page that are English: an English table text, or, in a language
// not written in Latin letters, any Latin word.
function englishOnPage(texts, code, kept, shown) {
  const latinScript = !['ar', 'ur', 'hi', 'ru'].includes(code);
  const byLength = [...kept].sort((a, b) => b.length - a.length);
  return texts.filter((text) => {
    let rest = text;
    for (const word of byLength) rest = rest.split(word).join(' ');
    const words = normal(rest);
    if (words === '') return false;
    return shown.has(words) || (!latinScript && /[a-z]/.test(words));
  });
}

let host;
before(async () => {
  host = await seededHost();
});
after(async () => { await host.stop(); });

function withLanguage(code, pageName, readySelector, body) {
  return invoke(host, 'settings_update_language', { language: code })
    .then(() => withBusinessPage(host, pageName, readySelector, body));
}

describe('right to left', () => {
  // Whether the sidebar stands at the right of the content with its header mirrored, and the
  // writing direction and alignment of the elements given.
  async function layout(page, selectors) {
    return page.evaluate((wanted) => {
      const sidebar = document.getElementById('sidebar').getBoundingClientRect();
      const main = document.querySelector('.main-content').getBoundingClientRect();
      const [toggle, icon, name] = ['#sidebarToggle', '.logo-icon', '.logo-text']
        .map((selector) => document.querySelector(selector).getBoundingClientRect());
      const nameLine = parseFloat(getComputedStyle(document.querySelector('.logo-text')).lineHeight);
      return {
        logoMirrored: toggle.left > icon.left && icon.left > name.left,
        logoNameOneLine: name.height < 1.5 * nameLine,
        dir: document.documentElement.getAttribute('dir'),
        rtlClass: document.body.classList.contains('rtl'),
        sidebarRight: sidebar.left >= main.right - 1 && sidebar.right >= window.innerWidth - 1,
        aligned: wanted.map((selector) => {
          const element = document.querySelector(selector);
          const style = getComputedStyle(element);
          return [selector, style.direction, ['start', 'right'].includes(style.textAlign)];
        }),
      };
    }, selectors);
  }

  // [page, element it is ready by, elements that must read right to left]
  const pages = [
    ['sales', '.sale-item-card', ['#pageTitle', '.nav-label', '.cart-header h3', '.sale-item-name', '#saleSearch']],
    ['items', '#items-table', ['#pageTitle', '.nav-label', '#items-table th', '#items-table td', '#itemSearch']],
  ];
  for (const code of ['ar', 'ur']) {
    for (const [name, ready, selectors] of pages) {
      test(`in ${code} the shell and the ${name} page are laid out right to left`, skipAbsent(code), async () => {
        await withLanguage(code, name, ready, async (page) => {
          const found = await layout(page, selectors);
          assert.equal(found.dir, 'rtl');
          assert.equal(found.rtlClass, true);
          assert.equal(found.sidebarRight, true, 'the sidebar stands at the right');
          assert.equal(found.logoMirrored, true, 'from the right: the sidebar switch, the logo, the business name');
          assert.equal(found.logoNameOneLine, true, 'the business name keeps to one line');
          for (const [selector, direction, start] of found.aligned) {
            assert.equal(direction, 'rtl', selector);
            assert.ok(start, `${selector} is aligned to its start`);
          }
        });
      });
    }
  }

  test('in ar the products table begins at the right', skipAbsent('ar'), async () => {
    await withLanguage('ar', 'items', '#items-table', async (page) => {
      const [first, last] = await page.$$eval('#items-table thead th', (cells) =>
        [cells[0], cells[cells.length - 1]].map((cell) => cell.getBoundingClientRect().left));
      assert.ok(first > last, 'the first column stands right of the last');
    });
  });
});

describe('no English on the till', () => {
  for (const code of LANGUAGES.filter((language) => language !== 'en')) {
    test(`in ${code} the till, its quick-add dialog, its cart and its checkout show no English`, skipAbsent(code), async () => {
      const expected = englishTexts(code);
      await withLanguage(code, 'sales', '.sale-item-card', async (page) => {
        const kept = new Set([...KEPT_WORDS, ...(await page.evaluate(dataWords))]);
        const found = [];
        const look = async (step) => {
          for (const text of englishOnPage(await page.evaluate(readableTexts), code, kept, expected)) found.push(`${step}: ${text}`);
        };
        await look('till');
        await page.click('.sale-item-card');
        await page.waitForSelector('.quick-add-modal');
        await look('quick add');
        await page.click('[data-sales-action="confirmQuickAdd"]');
        await page.waitForSelector('#cartItems .cart-item');
        await page.waitForFunction(() => !Modal.isOpen());
        await look('cart');
        await page.click('#completeBtn');
        await page.waitForSelector('.checkout-confirm');
        await look('checkout');
        assert.deepEqual(found, []);
      });
    });
  }
});

describe('no English on the Google Drive card', () => {
  // The names of Google's console and of what it hands out, kept in Latin letters everywhere.
  const DRIVE_WORDS = ['Google Cloud Console', 'client_secrets.json', 'OAuth', 'JSON', 'API', 'ID'];
  const CLIENT = JSON.stringify({ installed: { client_id: 'language-client', client_secret: 'language-secret' } });

  for (const code of LANGUAGES.filter((language) => language !== 'en')) {
    test(`in ${code} the Drive card, its set-up steps, its upload toast and its connect dialog show no English`, skipAbsent(code), async () => {
      const expected = englishTexts(code);
      await withLanguage(code, 'settings', '#gdriveCard .badge', async (page) => {
        const kept = new Set([...KEPT_WORDS, ...DRIVE_WORDS]);
        const found = [];
        const look = async (step, texts) => {
          for (const text of englishOnPage(texts, code, kept, expected)) found.push(`${step}: ${text}`);
        };
        await recordToasts(page);
        await page.click('#gdriveCard summary');
        await page.setInputFiles('#credentialsFile', { name: 'client_secrets.json', mimeType: 'application/json', buffer: Buffer.from(CLIENT) });
        await page.waitForSelector('#gdriveStep2', { state: 'visible' });
        await look('card', await page.evaluate(readableTexts, ['#gdriveCard']));
        await look('upload toast', [await lastToast(page)]);
        await page.click('[data-settings-action="drive-connect"]');
        await page.waitForSelector('#modalBody [data-drive-action="authorize"]');
        await look('connect dialog', await page.evaluate(readableTexts, ['#modalTitle', '#modalBody']));
        assert.deepEqual(found, []);
      });
    });
  }
});

describe('the shell\'s lock texts', () => {
  let pinHost;
  before(async () => {
    pinHost = await startHost();
    await invoke(pinHost, 'pins_create', { name: 'Sara', pin: '2580', permissions: ['sales'], createdBy: null });
  });
  after(async () => { await pinHost.stop(); });

  for (const code of ['ur', 'hi', 'es', 'de']) {
    test(`in ${code} the lock button and the refusal of a page not permitted read in the language`, skipAbsent(code), async () => {
      const table = loadTable(code).declared;
      await invoke(pinHost, 'settings_update_language', { language: code });
      const { browser, page } = await openPage(pinHost);
      try {
        await lockScreenShown(page);
        await page.fill('#pinInput', '2580');
        await page.press('#pinInput', 'Enter');
        await page.waitForFunction(() => app.isUnlocked === true && app.currentPage === 'sales');
        assert.equal(await page.getAttribute('#lockBtn', 'title'), table.lock.lockSwitchUser);
        await recordToasts(page);
        await page.evaluate(() => document.querySelector('.nav-item[data-page="settings"]').click());
        assert.equal(await lastToast(page), table.common.accessDenied);
      } finally {
        await browser.close();
      }
    });
  }
});

test('in de the pending credit count shows the number within the German text', skipAbsent('de'), async () => {
  const german = loadTable('de').declared.dashboard.pendingCreditSales;
  await withLanguage('de', 'dashboard', '#pageContent .card', async (page) => {
    assert.equal(await page.evaluate(() => t('dashboard.pendingCreditSales', { count: 2 })), german.replaceAll('{count}', '2'));
  });
  assert.notEqual(german, english.dashboard.pendingCreditSales);
  assert.match(german, /\{count\}/);
});

test('switching the language on the settings page retitles the page and renames the sidebar switch and its Drive line at once, and back', skipAbsent('de'), async () => {
  const tableOf = (code) => (code === 'en' ? english : loadTable(code).declared);
  await withLanguage('en', 'settings', '#languageSelect', async (page) => {
    await recordToasts(page);
    for (const [index, code] of ['de', 'ur', 'en'].entries()) {
      const table = tableOf(code);
      await page.selectOption('#languageSelect', code);
      // The switch is done when it says so.
      await page.waitForFunction((count) => window.__toasts.length === count, index + 1);
      assert.equal(await page.textContent('#pageTitle'), table.settings.title, code);
      assert.equal(await page.textContent('.nav-item[data-page="settings"] .nav-label'), table.nav.settings, code);
      assert.equal(await page.getAttribute('#sidebarToggle', 'aria-label'), table.nav.toggleSidebar, code);
      assert.equal(await page.textContent('#connectionStatus .status-text'), table.status.googleDriveOffline, code);
    }
    assert.notEqual(tableOf('de').settings.title, english.settings.title);
    assert.notEqual(tableOf('ur').status.googleDriveOffline, english.status.googleDriveOffline);
  });
});

test('the dashboard names the day within each card title, in the order of the language', async () => {
  for (const code of ['ur', 'de', 'ar'].filter(tablePresent)) {
    const table = loadTable(code).declared;
    const today = (text) => text.replace('{day}', table.dateTime.today);
    await withLanguage(code, 'dashboard', '#pageContent .stat-card', async (page) => {
      assert.equal(await page.textContent('.stats-grid .stat-card .stat-label'), today(table.dashboard.netSalesOnDay), code);
      assert.equal(await page.textContent('#dashboardSummaryCard .card-title'), `📅 ${today(table.dashboard.summaryOnDay)}`, code);
    });
  }
});

// Unit signs the Latin-script languages write as English does, and French's "carton".
const SHARED_NAMES = { es: ['kg', 'mg', 'ml', 'cm'], de: ['kg', 'mg', 'ml', 'cm'], tr: ['kg', 'mg', 'ml', 'cm'],
  it: ['kg', 'mg', 'ml', 'cm'], fr: ['kg', 'mg', 'ml', 'cm', 'carton'] };

// The names the pages show for the stored units, payment methods and theme colours, with a
// stored unit and method the program does not list (shown as stored).
function shownNames() {
  return {
    units: [...ITEM_UNIT_NAMES, 'packet'].map((unit) => [unit, itemUnitName(unit)]),
    payments: ['cash', 'online', 'credit', 'voucher'].map((method) => [method, historyPaymentName(method)]),
    themes: SETTINGS_THEME_PRESETS.map(([, , name]) => [name, t(`settings.theme${name}`)]),
  };
}

test('every other language names each unit, payment method and theme colour in its own words', async () => {
  await withLanguage('en', 'dashboard', '#dashboardDate', async (page) => {
    const english = await page.evaluate(shownNames);
    assert.deepEqual(english.units.slice(0, 3), [['piece', 'piece'], ['unit', 'unit'], ['item', 'item']]);
    assert.deepEqual(english.payments, [['cash', 'Cash'], ['online', 'Online'], ['credit', 'Credit'], ['voucher', 'Voucher']]);
    const left = [];
    for (const code of LANGUAGES.filter((language) => language !== 'en')) {
      assert.equal(await page.evaluate((language) => app.changeLanguage(language), code), true);
      const shown = await page.evaluate(shownNames);
      const shared = SHARED_NAMES[code] || [];
      for (const kind of Object.keys(shown)) {
        shown[kind].forEach(([stored, name], at) => {
          const unlisted = stored === 'packet' || stored === 'voucher';
          if (unlisted) assert.equal(name, english[kind][at][1], `${code}: an unlisted ${stored} shows as stored`);
          else if (name === english[kind][at][1] && !shared.includes(name)) left.push(`${code} ${kind}: ${name}`);
        });
      }
    }
    assert.deepEqual(left, []);
  });
});

// The font families the web view draws the text of the element SELECTOR with.
async function drawnFamilies(page, selector) {
  const session = await page.context().newCDPSession(page);
  try {
    await session.send('DOM.enable');
    await session.send('CSS.enable');
    const { root } = await session.send('DOM.getDocument');
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts.map((font) => font.familyName).sort();
  } finally {
    await session.detach();
  }
}

// [language, one word of it]: a word drawn from two fonts does not join, so each is drawn from one.
const SCRIPT_WORDS = [['ur', 'ڈبہ'], ['ur', 'گھنٹہ'], ['ar', 'علبة'], ['hi', 'डिब्बा'], ['ru', 'коробка']];

test('the pages and the receipt draw each word of Urdu, Arabic, Hindi and Russian from a single font', async () => {
  const html = (await invoke(host, 'print_receipt', { data: {
    items: [{ name: 'ڈبہ', qty: 1, price: 10 }], totals: { subtotal: 10, total: 10 }, customer: { name: 'گاہک' },
  } })).html;
  const found = [];
  for (const [code, word] of SCRIPT_WORDS) {
    await withLanguage(code, 'dashboard', '#dashboardDate', async (page) => {
      const probe = ([where, text]) => {
        const span = document.createElement('span');
        span.id = 'wordProbe';
        span.textContent = text;
        document.querySelector(where).append(span);
        return span.getBoundingClientRect().width > 0;
      };
      assert.equal(await page.evaluate(probe, ['.main-content', word]), true);
      found.push([code, word, 'page', (await drawnFamilies(page, '#wordProbe')).length]);
      await page.setContent(html);
      assert.equal(await page.evaluate(probe, ['body', word]), true);
      found.push([code, word, 'receipt', (await drawnFamilies(page, '#wordProbe')).length]);
    });
  }
  assert.deepEqual(found, SCRIPT_WORDS.flatMap(([code, word]) => [[code, word, 'page', 1], [code, word, 'receipt', 1]]));
});
