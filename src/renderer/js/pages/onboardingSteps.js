// The markup of the first-run wizard's steps: the choice of set-up, the server search and its
// results, the business, the language, the categories and the administrator PIN.
// Defines: OnboardingSteps (the wizard's steps part, wizard.steps: the markup of each step and of
//          the forward button).
// Uses:    the wizard's currentStep, lastStep, data and server search (scanningServers,
//          foundServers, scanCompleted, scanError); onboardingEscape, ONBOARDING_PIN_STEP and the
//          ONBOARDING_* tables (onboarding.js); i18n.firstRunChoices, the languages the wizard
//          offers (i18n.js).

'use strict';

class OnboardingSteps {
    constructor(wizard) {
        this.wizard = wizard;
    }

    // The forward button of the panel's foot, which stays in view however tall the step: on the
    // PIN step it makes the administrator and finishes; on the last step without one it finishes.
    nextButtonMarkup() {
        if (this.wizard.currentStep === ONBOARDING_PIN_STEP) {
            return '<button type="button" class="btn-next btn-success" id="obCreatePinBtn" data-ob-nav="create-pin">Complete Setup</button>';
        }
        if (this.wizard.currentStep === this.wizard.lastStep) {
            return '<button type="button" class="btn-next btn-success" id="obFinishBtn" data-ob-nav="finish">Complete Setup</button>';
        }
        return '<button type="button" class="btn-next btn-primary" data-ob-nav="next">Continue</button>';
    }

    stepMarkup() {
        switch (this.wizard.currentStep) {
            case 1: return this.setupTypeMarkup();
            case 2: return this.businessMarkup();
            case 3: return this.languageMarkup();
            case 4: return this.categoriesMarkup();
            default: return this.pinMarkup();
        }
    }

    heading(title, text) {
        return `<h2 class="step-heading">${title}</h2><p class="step-desc">${text}</p>`;
    }

    setupTypeMarkup() {
        const card = (mode, icon, title, text, points) => {
            const selected = this.wizard.data.connectionMode === mode;
            return `<div class="setup-type-card${selected ? ' selected' : ''}" data-mode="${mode}" role="button" tabindex="0">
                ${selected ? '<span class="setup-type-check">✓</span>' : ''}
                <div class="setup-type-icon">${icon}</div>
                <div class="setup-type-title">${title}</div>
                <div class="setup-type-desc">${text}</div>
                <ul class="setup-type-points">${points.map((point) => `<li>✓ ${point}</li>`).join('')}</ul>
            </div>`;
        };
        const client = this.wizard.data.connectionMode === 'client';
        // The server lets a terminal in only with its pairing key, shown in its settings.
        const ready = this.wizard.data.serverUrl
            ? `<div class="server-ready-banner">✓ Ready to connect to: <strong>${onboardingEscape(this.wizard.data.serverUrl)}</strong></div>
            <div class="pairing-key-entry">
                <label for="obPairingKey">Pairing Key</label>
                <textarea class="input-field pairing-key-field" id="obPairingKey" rows="2" autocomplete="off"
                    spellcheck="false" placeholder="The key shown on the server computer">${onboardingEscape(this.wizard.data.pairingKey)}</textarea>
                <span class="input-help">Find it on the server computer: Settings, Multi-Computer Setup</span>
            </div>`
            : '';
        let forward;
        if (!client) {
            forward = '<button type="button" class="btn-next btn-primary" id="obStandaloneBtn">Continue Setup →</button>';
        } else if (this.wizard.data.serverUrl) {
            forward = '<button type="button" class="btn-next btn-primary" id="obConnectBtn">Connect &amp; Continue →</button>';
        } else {
            forward = '<button type="button" class="btn-next btn-primary" id="obConnectBtn" disabled>Select Server First</button>';
        }
        return `<div class="step-content">
            ${this.heading('Setup Type', 'How will this computer be used?')}
            <div class="setup-type-grid">
                ${card('standalone', '💻', 'New Setup', 'This is a fresh installation or the main computer for your business',
                    ['First time setup', 'Single computer use', 'Or main server for multiple computers'])}
                ${card('client', '🔗', 'Connect to Existing Server', 'Connect this computer to a POS server already running on your network',
                    ['Additional POS terminal', 'Share data with main computer', 'No separate setup needed'])}
            </div>
            ${client ? this.serverSearchMarkup() : ''}
            ${ready}
            <div class="setup-type-forward">${forward}</div>
        </div>`;
    }

    serverSearchMarkup() {
        const scanning = this.wizard.scanningServers;
        return `<div class="server-search">
            <div class="server-search-title">Find Your Server</div>
            <div class="server-search-buttons">
                <button type="button" class="btn-scan" id="obScanBtn"${scanning ? ' disabled' : ''}>${scanning ? '⏳ Scanning...' : '🔍 Scan Network'}</button>
                <button type="button" class="btn-manual" id="obManualBtn">✏️ Enter Manually</button>
            </div>
            <div class="server-search-result">${this.scanResultMarkup()}</div>
            <div class="manual-entry" id="obManualEntry" style="display: none;">
                <label for="obServerUrl">Server URL</label>
                <input type="text" class="input-field" id="obServerUrl" value="${onboardingEscape(this.wizard.data.serverUrl)}" placeholder="http://192.168.1.100:3847">
                <span class="input-help">Enter the URL shown on the server computer</span>
                <button type="button" class="btn-test" id="obTestBtn">🔗 Test Connection</button>
            </div>
        </div>`;
    }

    scanResultMarkup() {
        if (this.wizard.scanningServers) {
            return '<div class="scan-state"><div class="spinner"></div><strong>Scanning Network...</strong><p>Looking for POS servers on your network</p></div>';
        }
        if (this.wizard.scanError === 'no_servers') {
            const checklist = [
                'Server computer is turned on and connected to network',
                'POS app is open on the server computer',
                'Server Mode is started (Settings → Multi-Computer Setup → Start Server)',
                'Both computers are on the same WiFi/network',
                'No firewall blocking port 3847',
                'Server shows "Server running on..." with multiple URLs',
            ].map((point) => `<li>${onboardingEscape(point)}</li>`).join('');
            return `<div class="scan-state scan-empty"><strong>No Servers Found</strong>
                <p>Make sure the server is running on the main computer</p>
                <div class="scan-checklist"><strong>Troubleshooting Checklist:</strong><ul>${checklist}</ul></div>
                <button type="button" class="btn-scan-again" data-ob-scan>🔄 Scan Again</button></div>`;
        }
        if (this.wizard.scanError) {
            return `<div class="scan-state scan-error"><strong>Scan Error</strong><p>${onboardingEscape(this.wizard.scanError)}</p>
                <button type="button" class="btn-scan-again" data-ob-scan>🔄 Try Again</button></div>`;
        }
        if (this.wizard.scanCompleted) {
            const count = this.wizard.foundServers.length;
            const rows = this.wizard.foundServers.map((server, index) => {
                const selected = server.url === this.wizard.data.serverUrl;
                return `<div class="found-server${selected ? ' selected' : ''}" data-server-index="${index}" role="button" tabindex="0">
                    <div class="found-server-info">
                        <div class="found-server-name">${onboardingEscape(server.name || 'POS Server')}</div>
                        <div class="found-server-url">${onboardingEscape(server.url)}</div>
                    </div>
                    <span class="found-server-pick">${selected ? '✓ Selected' : 'Select'}</span>
                </div>`;
            }).join('');
            return `<div class="scan-found"><strong>✅ Found ${count} server${count > 1 ? 's' : ''}:</strong>${rows}</div>`;
        }
        return '<div class="scan-state"><strong>Ready to Search</strong><p>Click "Scan Network" to find POS servers</p></div>';
    }

    businessMarkup() {
        const options = ONBOARDING_CURRENCIES.map(([code, sign]) => {
            const selected = code === this.wizard.data.currency;
            return `<label class="currency-option${selected ? ' selected' : ''}">
                <input type="radio" name="obCurrency" value="${code}"${selected ? ' checked' : ''}>
                <span class="currency-symbol">${sign}</span><span class="currency-code">${code}</span>
            </label>`;
        }).join('');
        return `<div class="step-content">
            ${this.heading('Setup Your Business', 'Basic information for your receipts and reports')}
            <div class="input-group">
                <label for="obBusinessName">Business Name <span class="required">*</span></label>
                <input type="text" class="input-field" id="obBusinessName" value="${onboardingEscape(this.wizard.data.businessName)}" placeholder="Enter your business name">
                <span class="input-help">This will appear on receipts</span>
            </div>
            <div class="input-group">
                <label>Currency <span class="required">*</span></label>
                <div class="currency-grid">${options}</div>
            </div>
            <div class="import-section">
                <span class="divider-text">or</span>
                <button type="button" class="btn-import" data-ob-nav="import-backup">📥 Import existing backup</button>
            </div>
        </div>`;
    }

    languageMarkup() {
        const options = i18n.firstRunChoices.map(([code, flag, name]) => {
            const selected = code === this.wizard.data.language;
            return `<label class="language-option${selected ? ' selected' : ''}">
                <input type="radio" name="obLanguage" value="${code}"${selected ? ' checked' : ''}>
                <span class="lang-flag">${flag}</span><span class="lang-name">${name}</span>
                <span class="lang-check">${selected ? '✓' : ''}</span>
            </label>`;
        }).join('');
        return `<div class="step-content">
            ${this.heading('Choose Language', 'Select your preferred language')}
            <div class="language-list">${options}</div>
        </div>`;
    }

    categoriesMarkup() {
        const chosen = this.wizard.data.categories;
        const suggestions = ONBOARDING_CATEGORIES.map((name) => {
            const selected = chosen.includes(name);
            // The check mark's room is kept while it is hidden, so a chip keeps its width when picked.
            return `<button type="button" class="category-btn${selected ? ' selected' : ''}" data-category="${encodeURIComponent(name)}"><span class="category-check" aria-hidden="true">✓</span>${onboardingEscape(name)}</button>`;
        }).join('');
        const tags = chosen.length === 0 ? '' : `<div class="selected-tags">
            <label>Selected (${chosen.length}):</label>
            <div class="tags-list">${chosen.map((name) => `<span class="tag">${onboardingEscape(name)}<button type="button" data-ob-remove-cat="${encodeURIComponent(name)}">×</button></span>`).join('')}</div>
        </div>`;
        return `<div class="step-content">
            ${this.heading('Product Categories', 'Select categories for your products (optional)')}
            <div class="categories-grid">${suggestions}</div>
            <div class="custom-category-section">
                <div class="input-row">
                    <input type="text" class="input-field" id="obCustomCategory" placeholder="Add custom category...">
                    <button type="button" class="btn-add" data-ob-nav="add-category">Add</button>
                </div>
            </div>
            ${tags}
            <p class="skip-hint">You can add more categories later in Settings</p>
        </div>`;
    }

    pinMarkup() {
        return `<div class="step-content">
            ${this.heading('Create Admin PIN', 'Set up a secure PIN for the administrator. This PIN will have full access to all features.')}
            <div class="input-group">
                <label for="obAdminName">Your Name <span class="required">*</span></label>
                <input type="text" class="input-field" id="obAdminName" value="${onboardingEscape(this.wizard.data.adminName)}" placeholder="e.g., Owner, Manager">
                <span class="input-help">This name identifies the admin user</span>
            </div>
            <div class="input-group">
                <label for="obPin">PIN <span class="required">*</span></label>
                <input type="password" class="input-field" id="obPin" maxlength="6" inputmode="numeric" placeholder="Enter 4-6 digit PIN" autocomplete="off">
                <span class="input-help">4-6 digits, used to unlock the app</span>
            </div>
            <div class="input-group">
                <label for="obPinConfirm">Confirm PIN <span class="required">*</span></label>
                <input type="password" class="input-field" id="obPinConfirm" maxlength="6" inputmode="numeric" placeholder="Re-enter PIN" autocomplete="off">
            </div>
            <div class="pin-setup-error" id="pinSetupError" style="display: none;"></div>
            <div class="pin-info-box">
                <strong>Why is this required?</strong>
                <p>The admin PIN secures your business data and controls who can access the app — especially important when other computers connect to your store over the network.</p>
                <p>You can add more users with limited permissions later in Settings.</p>
            </div>
        </div>`;
    }
}
