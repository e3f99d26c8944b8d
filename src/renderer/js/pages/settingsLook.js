// The appearance and receipt cards of the settings page: the theme colour and its presets, the
// business logo, and the receipt's texts and logo, with their picture checks.
// Defines: SettingsLookCard (the page's look cards, page.lookCard: their markup, listeners,
//          click actions and saves); SETTINGS_DEFAULT_THEME, SETTINGS_LOGO_MAX_BYTES,
//          SETTINGS_RECEIPT_LOGO_MAX_BYTES, SETTINGS_RECEIPT_LOGO_TYPES, SETTINGS_THEME_PRESETS.
// Uses:    the page's settings; settingsErrorText, settingsBusy (settings.js), window.api, app
//          (settings, applyThemeColor, loadSettings, loadSidebarLogo), t, Utils, Toast (toolkit
//          scripts).

'use strict';

const SETTINGS_DEFAULT_THEME = '#3B82F6';
const SETTINGS_LOGO_MAX_BYTES = 2 * 1024 * 1024;
const SETTINGS_RECEIPT_LOGO_MAX_BYTES = 500 * 1024;
const SETTINGS_RECEIPT_LOGO_TYPES = ['image/png', 'image/jpeg', 'image/jpg'];
const SETTINGS_THEME_PRESETS = [
    ['#3B82F6', '#8B5CF6', 'Blue'], ['#6366F1', '#EC4899', 'Indigo'], ['#10B981', '#3B82F6', 'Emerald'],
    ['#F43F5E', '#F59E0B', 'Rose'], ['#F59E0B', '#8B5CF6', 'Amber'], ['#8B5CF6', '#14B8A6', 'Violet'],
    ['#06B6D4', '#F43F5E', 'Cyan'], ['#475569', '#3B82F6', 'Slate'],
];

class SettingsLookCard {
    constructor(page) {
        this.page = page;
    }

    // The cards' listeners on the page drawn in ROOT.
    bind(root) {
        const receiptForm = root.querySelector('#receiptForm');
        receiptForm.addEventListener('submit', (event) => {
            event.preventDefault();
            this.saveReceiptSettings(receiptForm);
        });
        root.querySelector('#themeColorPicker').addEventListener('change', (event) => {
            this.markActivePreset(null);
            this.applyThemeColor(event.target.value);
        });
        root.querySelector('#logoUploadArea').addEventListener('click', () => this.uploadLogo());
        root.querySelector('#logoFileInput').addEventListener('change', (event) => this.handleLogoSelect(event));
        const receiptInput = root.querySelector('#receiptLogoInput');
        root.querySelector('#receiptLogoUpload').addEventListener('click', () => receiptInput.click());
        receiptInput.addEventListener('change', () => this.handleReceiptLogoUpload(receiptInput));
    }

    // The cards' click actions: data-settings-action name -> (control) => void.
    actions() {
        return {
            'theme-preset': (control) => {
                const picker = document.getElementById('themeColorPicker');
                if (picker) picker.value = control.dataset.color.toLowerCase();
                this.markActivePreset(control.dataset.color);
                this.applyThemeColor(control.dataset.color);
            },
            'upload-logo': () => this.uploadLogo(),
            'remove-logo': (control) => this.removeLogo(control),
            'remove-receipt-logo': (control) => this.removeReceiptLogo(control),
        };
    }

    renderAppearanceCard() {
        const esc = Utils.escapeHtml;
        const colour = typeof this.page.settings.theme_color === 'string' && this.page.settings.theme_color !== ''
            ? this.page.settings.theme_color : SETTINGS_DEFAULT_THEME;
        const pickerValue = /^#[0-9a-fA-F]{6}$/.test(colour) ? colour : SETTINGS_DEFAULT_THEME;
        return `<div class="card settings-card">
            <div class="card-header"><h3 class="card-title">🎨 ${esc(t('settings.appearance'))}</h3></div>
            <div class="form-group" role="group" aria-labelledby="themeColorLabel">
                <span class="form-label" id="themeColorLabel">${esc(t('settings.themeColor'))}</span>
                <div class="theme-presets-grid">${this.renderThemePresets(colour)}</div>
                <div class="custom-color-section">
                    <label class="custom-color-label" for="themeColorPicker">${esc(t('settings.customColor'))}:</label>
                    <input type="color" class="color-picker-input" id="themeColorPicker" value="${esc(pickerValue)}">
                </div>
                <span class="form-hint">${esc(t('settings.themeColorHint'))}</span>
            </div>
            <div class="form-group">
                <label class="form-label" for="logoFileInput">${esc(t('settings.companyLogo'))}</label>
                <div class="logo-upload-area" id="logoUploadArea">
                    <div class="logo-preview" id="logoPreview"><span class="logo-placeholder">📷 ${esc(t('settings.clickToUpload'))}</span></div>
                </div>
                <input type="file" id="logoFileInput" accept="image/*" style="display: none;">
                <div class="logo-actions">
                    <button type="button" class="btn btn-secondary btn-sm" data-settings-action="upload-logo">📤 ${esc(t('settings.uploadLogo'))}</button>
                    <button type="button" class="btn btn-ghost btn-sm" id="removeLogoBtn" data-settings-action="remove-logo" style="display: none;">🗑️ ${esc(t('common.remove'))}</button>
                </div>
                <span class="form-hint">${esc(t('settings.logoHint'))}</span>
            </div>
        </div>`;
    }

    renderThemePresets(colour) {
        const esc = Utils.escapeHtml;
        const stored = String(colour).toUpperCase();
        return SETTINGS_THEME_PRESETS.map(([primary, accent, name]) => {
            const label = t(`settings.theme${name}`);
            const description = t(`settings.theme${name}Desc`);
            return `<button type="button" class="theme-preset-card${primary === stored ? ' active' : ''}" data-settings-action="theme-preset" data-color="${primary}" title="${esc(label)}: ${esc(description)}">
                <span class="theme-preset-colors"><span class="theme-color-primary" style="background: ${primary};"></span><span class="theme-color-accent" style="background: ${accent};"></span></span>
                <span class="theme-preset-name">${esc(label)}</span>
            </button>`;
        }).join('');
    }

    async loadExistingLogo() {
        try {
            const dataUrl = await window.api.settings.getLogo();
            if (typeof dataUrl === 'string' && dataUrl.startsWith('data:')) this.showLogo(dataUrl);
        } catch (error) {
            console.error('Error loading logo:', error);
        }
    }

    renderReceiptCard() {
        const esc = Utils.escapeHtml;
        const s = this.page.settings;
        const text = (value) => (typeof value === 'string' ? value : '');
        const footer = text(s.receipt_footer) || t('settings.defaultReceiptFooter');
        return `<div class="card settings-card">
            <div class="card-header"><h3 class="card-title">🧾 ${esc(t('settings.receiptSettings'))}</h3></div>
            <div class="form-group">
                <label class="form-label" for="receiptLogoInput">${esc(t('settings.receiptLogo'))}</label>
                <div class="receipt-logo-upload" id="receiptLogoUpload">
                    <div class="receipt-logo-preview" id="receiptLogoPreview">${this.receiptLogoPlaceholder()}</div>
                </div>
                <input type="file" id="receiptLogoInput" accept="image/png,image/jpeg,image/jpg" style="display: none;">
                <span class="form-hint">${esc(t('settings.receiptLogoHint'))}</span>
                <div class="receipt-logo-actions" id="receiptLogoActions" style="display: none;">
                    <button type="button" class="btn btn-ghost btn-sm" data-settings-action="remove-receipt-logo">🗑️ ${esc(t('common.remove'))}</button>
                </div>
            </div>
            <hr class="settings-separator">
            <form id="receiptForm">
                <div class="form-group">
                    <label class="form-label" for="receipt_header">${esc(t('settings.receiptHeader'))}</label>
                    <input type="text" class="form-input" name="receipt_header" id="receipt_header" value="${esc(text(s.receipt_header))}" placeholder="${esc(t('settings.receiptHeaderPlaceholder'))}">
                    <span class="form-hint">${esc(t('settings.receiptHeaderHint'))}</span>
                </div>
                <div class="form-group">
                    <label class="form-label" for="receipt_footer">${esc(t('settings.receiptFooter'))}</label>
                    <input type="text" class="form-input" name="receipt_footer" id="receipt_footer" value="${esc(footer)}" placeholder="${esc(t('settings.receiptFooterPlaceholder'))}">
                </div>
                <div class="form-group">
                    <label class="form-label" for="receipt_footer_description">${esc(t('settings.receiptFooterDescription'))}</label>
                    <textarea class="form-input" name="receipt_footer_description" id="receipt_footer_description" rows="3" placeholder="${esc(t('settings.receiptFooterDescriptionPlaceholder'))}">${esc(text(s.receipt_footer_description))}</textarea>
                    <span class="form-hint">${esc(t('settings.receiptFooterDescriptionHint'))}</span>
                </div>
                <button type="submit" class="btn btn-primary" id="saveReceiptBtn">💾 ${esc(t('common.save'))}</button>
            </form>
        </div>`;
    }

    markActivePreset(colour) {
        document.querySelectorAll('.theme-preset-card').forEach((card) => {
            card.classList.toggle('active', colour !== null && card.dataset.color === colour);
        });
    }

    async applyThemeColor(colour) {
        try {
            await window.api.settings.updateThemeColor(colour);
            if (app.settings) app.settings.theme_color = colour;
            app.applyThemeColor();
            Toast.success(t('settings.themeColorUpdated'));
        } catch (error) {
            Toast.error(t('settings.errorUpdatingThemeColor', { message: settingsErrorText(error) }));
        }
    }

    uploadLogo() {
        const input = document.getElementById('logoFileInput');
        if (input) input.click();
    }

    // Puts the picture into a preview and shows the control that removes it.
    showPicture(previewId, removeId, dataUrl, alt) {
        const preview = document.getElementById(previewId);
        if (!preview) return;
        const image = document.createElement('img');
        image.src = dataUrl;
        image.alt = alt;
        preview.replaceChildren(image);
        const remove = document.getElementById(removeId);
        if (remove) remove.style.display = '';
    }

    showLogo(dataUrl) {
        this.showPicture('logoPreview', 'removeLogoBtn', dataUrl, t('settings.companyLogo'));
    }

    readAsDataUrl(file) {
        return new Promise((resolve, reject) => {
            const reader = new FileReader();
            reader.onload = () => resolve(reader.result);
            reader.onerror = () => reject(reader.error || new Error('read failed'));
            reader.readAsDataURL(file);
        });
    }

    // The chosen file as a data URL, or null: no file, or one refused for its type or size
    // before anything is read (the input is then cleared), or one that could not be read.
    async readCheckedPicture(input, { accepts, maxBytes, typeError, sizeError, readError }) {
        const file = input.files && input.files[0];
        if (!file) return null;
        const refusal = !accepts(String(file.type)) ? typeError : (file.size > maxBytes ? sizeError : null);
        if (refusal) {
            Toast.error(refusal);
            input.value = '';
            return null;
        }
        try {
            return await this.readAsDataUrl(file);
        } catch (error) {
            Toast.error(readError);
            return null;
        }
    }

    async handleLogoSelect(event) {
        const input = event.target;
        const dataUrl = await this.readCheckedPicture(input, {
            accepts: (type) => type.startsWith('image/'), maxBytes: SETTINGS_LOGO_MAX_BYTES,
            typeError: t('settings.selectImageFile'), sizeError: t('settings.imageSizeTooLarge'),
            readError: t('settings.errorReadingFile'),
        });
        if (dataUrl === null) return;
        this.showLogo(dataUrl);
        try {
            await window.api.settings.updateLogo(dataUrl);
            app.loadSidebarLogo();
            Toast.success(t('settings.logoUploaded'));
        } catch (error) {
            Toast.error(t('settings.errorUploadingLogo', { message: settingsErrorText(error) }));
        }
        input.value = '';
    }

    async removeLogo(button) {
        await settingsBusy(button, async () => {
            try {
                await window.api.settings.updateLogo(null);
            } catch (error) {
                Toast.error(t('settings.errorRemovingLogo', { message: settingsErrorText(error) }));
                return;
            }
            const preview = document.getElementById('logoPreview');
            if (preview) preview.innerHTML = `<span class="logo-placeholder">📷 ${Utils.escapeHtml(t('settings.clickToUploadLogo'))}</span>`;
            if (button) button.style.display = 'none';
            const icon = document.querySelector('.logo-icon');
            if (icon) icon.textContent = '🏪';
            Toast.success(t('settings.logoRemoved'));
        });
    }

    receiptLogoPlaceholder() {
        return `<span class="logo-placeholder" id="receiptLogoPlaceholder">🖼️ ${Utils.escapeHtml(t('settings.clickToUploadReceiptLogo'))}</span>`;
    }

    showReceiptLogo(dataUrl) {
        this.showPicture('receiptLogoPreview', 'receiptLogoActions', dataUrl, t('settings.receiptLogo'));
    }

    async loadReceiptLogo() {
        try {
            const dataUrl = await window.api.settings.getReceiptLogo();
            if (typeof dataUrl === 'string' && dataUrl.startsWith('data:')) this.showReceiptLogo(dataUrl);
        } catch (error) {
            console.error('Error loading receipt logo:', error);
        }
    }

    async handleReceiptLogoUpload(input) {
        const dataUrl = await this.readCheckedPicture(input, {
            accepts: (type) => SETTINGS_RECEIPT_LOGO_TYPES.includes(type), maxBytes: SETTINGS_RECEIPT_LOGO_MAX_BYTES,
            typeError: t('settings.receiptLogoInvalidType'), sizeError: t('settings.receiptLogoTooLarge'),
            readError: t('toast.error'),
        });
        if (dataUrl === null) return;
        try {
            await window.api.settings.saveReceiptLogo(dataUrl);
        } catch (error) {
            Toast.error(`${t('toast.error')}: ${settingsErrorText(error)}`);
            input.value = '';
            return;
        }
        this.showReceiptLogo(dataUrl);
        Toast.success(t('settings.receiptLogoUploaded'));
        input.value = '';
    }

    async removeReceiptLogo(button) {
        await settingsBusy(button, async () => {
            try {
                await window.api.settings.removeReceiptLogo();
            } catch (error) {
                Toast.error(`${t('toast.error')}: ${settingsErrorText(error)}`);
                return;
            }
            const preview = document.getElementById('receiptLogoPreview');
            if (preview) preview.innerHTML = this.receiptLogoPlaceholder();
            const actions = document.getElementById('receiptLogoActions');
            if (actions) actions.style.display = 'none';
            Toast.success(t('settings.receiptLogoRemoved'));
        });
    }

    async saveReceiptSettings(form) {
        await settingsBusy(form.querySelector('#saveReceiptBtn'), async () => {
            try {
                await window.api.settings.updateReceipt(form.elements.receipt_header.value,
                    form.elements.receipt_footer.value, form.elements.receipt_footer_description.value);
                await app.loadSettings();
                Toast.success(t('toast.receiptSettingsSaved'));
            } catch (error) {
                Toast.error(`${t('toast.error')}: ${settingsErrorText(error)}`);
            }
        });
    }
}
