// Theme colours: the presets, the shades derived in HSL for any other colour, and the custom
// properties written on the root element, on the test host (support/scripted_shell.mjs) with
// the stored colour set in its settings.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startHost } from './support/host.mjs';
import { bootShell } from './support/scripted_shell.mjs';

const SHADES = ['primaryLight', 'primaryDark', 'primaryHover', 'accent', 'accentLight', 'accentDark'];
const BLUE = ['#60A5FA', '#1D4ED8', '#2563EB', '#8B5CF6', '#A78BFA', '#7C3AED'];
const GREY = ['#a6a6a6', '#665c5c', '#6b6b6b', '#87928c', '#b3b3b3', '#657b70'];

// [input, HSL or null to skip, shades in SHADES order]
const vectors = [
  ['#3b82f6', { h: 217, s: 91, l: 60 }, BLUE],
  ['#FF5733', { h: 11, s: 100, l: 60 }, ['#ff9780', '#e02900', '#e02900', '#3cddaa', '#81e4c5', '#138662']],
  ['#2E7D32', { h: 123, s: 46, l: 34 }, ['#43b649', '#1f6022', '#29702d', '#9252c7', '#b68fd6', '#7932b3']],
  ['#1A1A2E', { h: 240, s: 28, l: 14 }, ['#35355f', '#2b2b55', '#373762', null, null, null]],
  ['#FFFFFF', { h: 0, s: 0, l: 100 }, ['#bfbfbf', '#7e7272', '#757575', null, null, null]],
  ['#FF0001', { h: 360, s: 100, l: 50 }, ['#ff4d4d', '#c20000', '#d60000', '#3c8cdd', '#81b3e4', '#1d73c9']],
  ['red', { h: 0, s: 0, l: 50 }, GREY],
  ['#abc', { h: 0, s: 0, l: 50 }, GREY],
];

let host;
let browser;
let page;
before(async () => {
  host = await startHost();
  ({ browser, page } = await bootShell(host));
  await page.waitForFunction(() => (window.__pageLog || []).length > 0);
});
after(async () => {
  await browser.close();
  await host.stop();
});

describe('derived and preset shades', () => {
  for (const [input, hsl, shades] of vectors) {
    test(`${input} gives ${shades.filter(Boolean).join(' ')}`, async () => {
      const [theme, read] = await page.evaluate((color) => [app.generateTheme(color), app.hexToHsl(color)], input);
      assert.deepEqual(read, hsl);
      assert.equal(theme.primary, input);
      SHADES.forEach((key, index) => {
        if (shades[index]) assert.equal(theme[key], shades[index], key);
      });
    });
  }

  test('six digits without "#" are read as a colour but never match a preset', async () => {
    const [bare, hashed, presetLookalike] = await page.evaluate(() => [
      app.generateTheme('FF5733'), app.generateTheme('#FF5733'), app.generateTheme('3B82F6')]);
    assert.deepEqual(SHADES.map((key) => bare[key]), SHADES.map((key) => hashed[key]));
    assert.notEqual(presetLookalike.primaryLight, BLUE[0]);
  });

  test('accent hues turn 150 degrees forward below 180 and back from 180 on', async () => {
    const hues = await page.evaluate(() => [0, 11, 179, 180, 273, 360].map((hue) => app.getHarmoniousAccentHue(hue)));
    assert.deepEqual(hues, [150, 161, 329, 30, 123, 210]);
  });

  test('hexToRgb gives the decimal channels, or 0, 0, 0 for anything else', async () => {
    const triples = await page.evaluate(() => ['#3B82F6', '3b82f6', '#abc', null].map((value) => app.hexToRgb(value)));
    assert.deepEqual(triples, ['59, 130, 246', '59, 130, 246', '0, 0, 0', '0, 0, 0']);
  });

  test('the eight presets are keyed by their primary in upper case', async () => {
    const keys = await page.evaluate(() => Object.keys(app.getColorPalettes()));
    assert.deepEqual(keys, ['#3B82F6', '#6366F1', '#10B981', '#F43F5E', '#F59E0B', '#8B5CF6', '#06B6D4', '#475569']);
  });
});

describe('shades that carry white text', () => {
  const WHITE_TEXT = ['primaryDark', 'primaryHover', 'accentDark'];

  test('every preset and derived colour gives dark, hover and dark accent shades at 4.5:1 or more with white', async () => {
    const ratios = await page.evaluate(([keys, extra]) => [...Object.keys(app.getColorPalettes()), ...extra]
      .flatMap((input) => keys.map((key) => [input, key, app.contrastWithWhite(app.generateTheme(input)[key])])),
    [WHITE_TEXT, ['#FF5733', '#FFFFFF', '#FFFF00', '#00FFFF', '#1A1A2E', 'red']]);
    for (const [input, key, ratio] of ratios) assert.ok(ratio >= 4.5, `${input} ${key}: ${ratio.toFixed(2)}`);
  });

  // [lightness of a grey, the shade kept]: 46 % is just over 4.5:1 and stays, 47 % just under.
  const greys = [[46, '#757575'], [47, '#757575'], [40, '#666666'], [100, '#757575']];
  for (const [lightness, shade] of greys) {
    test(`a grey at ${lightness} % lightness is carried as ${shade}`, async () => {
      assert.equal(await page.evaluate((light) => app.readableOnWhite(0, 0, light), lightness), shade);
    });
  }

  test('the contrast with white is the WCAG ratio: 4.54 for #767676, 4.48 for #777777', async () => {
    const ratios = await page.evaluate(() => ['#767676', '#777777', '#FFFFFF', '#000000'].map((hex) => app.contrastWithWhite(hex)));
    assert.deepEqual(ratios.map((ratio) => ratio.toFixed(2)), ['4.54', '4.48', '1.00', '21.00']);
  });
});

describe('applying the theme', () => {
  test('writes the 23 custom properties, and tokens that derive from --primary follow it', async () => {
    const written = await page.evaluate(() => {
      app.settings.theme_color = '#FF5733';
      app.applyThemeColor();
      const root = document.documentElement;
      const inline = {};
      for (let index = 0; index < root.style.length; index += 1) {
        const name = root.style[index];
        inline[name] = root.style.getPropertyValue(name);
      }
      return { inline, focus: getComputedStyle(root).getPropertyValue('--border-focus').trim() };
    });
    assert.equal(Object.keys(written.inline).length, 23);
    assert.equal(written.inline['--primary'], '#FF5733');
    assert.equal(written.inline['--accent'], '#3cddaa');
    assert.equal(written.inline['--bg-secondary'], '#F8FAFC');
    assert.equal(written.inline['--bg-tertiary'], '#FFFFFF');
    assert.equal(written.inline['--shadow-lg'], '0 10px 25px rgba(0, 0, 0, 0.08)');
    assert.equal(written.focus, '#FF5733');
  });

  test('an empty theme colour applies the Blue preset', async () => {
    const primary = await page.evaluate(() => {
      app.settings.theme_color = '';
      app.applyThemeColor();
      return [document.documentElement.style.getPropertyValue('--primary'),
        document.documentElement.style.getPropertyValue('--primary-dark')];
    });
    assert.deepEqual(primary, ['#3B82F6', '#1D4ED8']);
  });
});

test('start-up applies the stored theme colour', async () => {
  const own = await bootShell(host, { settings: { theme_color: '#10B981' } });
  try {
    await own.page.waitForFunction(() => document.documentElement.style.getPropertyValue('--primary') !== '');
    const button = await own.page.evaluate(() => {
      const probe = document.createElement('button');
      probe.className = 'btn btn-primary';
      document.body.appendChild(probe);
      return getComputedStyle(probe).backgroundColor;
    });
    // The button takes the emerald's hover shade, which carries white text.
    assert.equal(button, 'rgb(4, 120, 87)');
  } finally {
    await own.browser.close();
  }
});
