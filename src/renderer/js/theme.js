/*
 * Theme colours: the shades and neutrals that a primary colour gives, written as custom
 * properties on the root element. Mixed into App, so pages and tests call these on `app`.
 *
 * Defines: ThemeColours (methods of App).
 * Uses: this.settings (App).
 */

const DEFAULT_THEME_COLOR = '#3B82F6';

const THEME_NEUTRALS = {
    bgDark: '#1E293B',
    bgMedium: '#334155',
    bgLight: '#F8FAFC',
    bgCream: '#FFFFFF',
    textPrimary: '#111827',
    textSecondary: '#4B5563',
    textMuted: '#5B6472',
    textLight: '#F9FAFB',
    borderColor: '#E5E7EB',
    borderLight: '#F3F4F6',
    shadowColor: 'rgba(0, 0, 0, 0.08)',
};

// Hand-picked shades of the eight primaries the settings page offers, keyed by the primary in
// upper case: [primaryLight, primaryDark, primaryHover, accent, accentLight, accentDark]. The dark
// and hover shades carry white text (buttons) and stand as text on white at 4.5:1 or more.
const THEME_PRESETS = {
    '#3B82F6': ['#60A5FA', '#1D4ED8', '#2563EB', '#8B5CF6', '#A78BFA', '#7C3AED'],
    '#6366F1': ['#818CF8', '#4338CA', '#4F46E5', '#EC4899', '#F472B6', '#DB2777'],
    '#10B981': ['#34D399', '#065F46', '#047857', '#3B82F6', '#60A5FA', '#2563EB'],
    '#F43F5E': ['#FB7185', '#BE123C', '#E11D48', '#F59E0B', '#FBBF24', '#B45309'],
    '#F59E0B': ['#FBBF24', '#92400E', '#B45309', '#8B5CF6', '#A78BFA', '#7C3AED'],
    '#8B5CF6': ['#A78BFA', '#6D28D9', '#7C3AED', '#14B8A6', '#2DD4BF', '#0F766E'],
    '#06B6D4': ['#22D3EE', '#155E75', '#0E7490', '#F43F5E', '#FB7185', '#E11D48'],
    '#475569': ['#64748B', '#334155', '#334155', '#3B82F6', '#60A5FA', '#2563EB'],
};
const THEME_SHADE_KEYS = ['primaryLight', 'primaryDark', 'primaryHover', 'accent', 'accentLight', 'accentDark'];

// Custom property -> theme record key, written in this order on every application.
const THEME_PROPERTIES = [
    ['--primary', 'primary'],
    ['--primary-color', 'primary'],
    ['--primary-light', 'primaryLight'],
    ['--primary-dark', 'primaryDark'],
    ['--primary-hover', 'primaryHover'],
    ['--accent', 'accent'],
    ['--accent-light', 'accentLight'],
    ['--accent-dark', 'accentDark'],
    ['--bg-dark', 'bgDark'],
    ['--bg-medium', 'bgMedium'],
    ['--bg-light', 'bgLight'],
    ['--bg-cream', 'bgCream'],
    ['--bg-secondary', 'bgLight'],
    ['--bg-tertiary', 'bgCream'],
    ['--text-primary', 'textPrimary'],
    ['--text-secondary', 'textSecondary'],
    ['--text-muted', 'textMuted'],
    ['--text-light', 'textLight'],
    ['--border-color', 'borderColor'],
    ['--border-light', 'borderLight'],
];
const THEME_SHADOWS = [
    ['--shadow-sm', '0 1px 3px '],
    ['--shadow-md', '0 4px 6px '],
    ['--shadow-lg', '0 10px 25px '],
];

// The contrast white text needs on a button's fill (WCAG 2.1 AA for body text).
const WHITE_TEXT_CONTRAST = 4.5;

// Six hex digits, with or without the leading #.
const HEX_COLOR = /^#?[0-9a-fA-F]{6}$/;

const ThemeColours = {
    applyThemeColor() {
        const color = (this.settings && this.settings.theme_color) || DEFAULT_THEME_COLOR;
        const theme = this.generateTheme(color);
        const root = document.documentElement.style;
        for (const [property, key] of THEME_PROPERTIES) root.setProperty(property, theme[key]);
        for (const [property, prefix] of THEME_SHADOWS) root.setProperty(property, prefix + theme.shadowColor);
    },

    getColorPalettes() {
        const palettes = {};
        for (const [primary, shades] of Object.entries(THEME_PRESETS)) {
            palettes[primary] = { primary };
            THEME_SHADE_KEYS.forEach((key, index) => {
                palettes[primary][key] = shades[index];
            });
        }
        return palettes;
    },

    generateTheme(primaryColor) {
        const { h, s, l } = this.hexToHsl(primaryColor);
        const preset = this.getColorPalettes()[String(primaryColor).toUpperCase()];
        let shades;
        if (preset) {
            shades = preset;
        } else {
            const accentHue = this.getHarmoniousAccentHue(h);
            shades = {
                primaryLight: this.hslToHex(h, Math.min(s, 100), Math.min(l + 15, 75)),
                primaryDark: this.readableOnWhite(h, Math.min(s + 5, 100), Math.max(l - 12, 25)),
                primaryHover: this.readableOnWhite(h, s, Math.max(l - 8, 30)),
                accent: this.hslToHex(accentHue, Math.min(s + 5, 70), 55),
                accentLight: this.hslToHex(accentHue, Math.min(s, 65), 70),
                accentDark: this.readableOnWhite(accentHue, Math.min(s + 10, 75), 45),
            };
        }
        const theme = { primary: primaryColor };
        for (const key of THEME_SHADE_KEYS) theme[key] = shades[key];
        return Object.assign(theme, THEME_NEUTRALS);
    },

    // The colour of hue H and saturation S at lightness L, or darker until white text on it (and
    // it as text on white) reaches 4.5:1.
    readableOnWhite(h, s, l) {
        let light = l;
        while (light > 0 && this.contrastWithWhite(this.hslToHex(h, s, light)) < WHITE_TEXT_CONTRAST) light -= 1;
        return this.hslToHex(h, s, light);
    },

    // The WCAG contrast ratio of a six-digit colour against white.
    contrastWithWhite(hex) {
        const [r, g, b] = this.hexToRgb(hex).split(', ').map((channel) => {
            const value = Number(channel) / 255;
            return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
        });
        return 1.05 / (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05);
    },

    getHarmoniousAccentHue(primaryHue) {
        return primaryHue < 180 ? primaryHue + 150 : (primaryHue + 210) % 360;
    },

    // Whole degrees and percents, halves rounded up; text that is not a six-digit colour reads as
    // a mid grey.
    hexToHsl(hex) {
        if (typeof hex !== 'string' || !HEX_COLOR.test(hex)) return { h: 0, s: 0, l: 50 };
        const digits = hex.replace('#', '');
        const [r, g, b] = [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16) / 255);
        const max = Math.max(r, g, b);
        const min = Math.min(r, g, b);
        const l = (max + min) / 2;
        let h = 0;
        let s = 0;
        if (max !== min) {
            const d = max - min;
            s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
            if (max === r) h = ((g - b) / d + (g < b ? 6 : 0)) / 6;
            else if (max === g) h = ((b - r) / d + 2) / 6;
            else h = ((r - g) / d + 4) / 6;
        }
        return { h: Math.round(h * 360), s: Math.round(s * 100), l: Math.round(l * 100) };
    },

    hslToHex(h, s, l) {
        const hue = ((h % 360) + 360) % 360;
        const sat = s / 100;
        const light = l / 100;
        const c = (1 - Math.abs(2 * light - 1)) * sat;
        const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
        const m = light - c / 2;
        const sectors = [[c, x, 0], [x, c, 0], [0, c, x], [0, x, c], [x, 0, c], [c, 0, x]];
        const channels = sectors[Math.floor(hue / 60)];
        return '#' + channels.map((value) => Math.round((value + m) * 255).toString(16).padStart(2, '0')).join('');
    },

    hexToRgb(hex) {
        if (typeof hex !== 'string' || !HEX_COLOR.test(hex)) return '0, 0, 0';
        const digits = hex.replace('#', '');
        return [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16)).join(', ');
    },
};
