// The end of the first-run wizard: the administrator PIN, the stored set-up, and the success
// screens with their confetti.
// Defines: OnboardingFinish (the wizard's finishing part, wizard.completion: the administrator
//          PIN, the stored set-up and the success screens); ONBOARDING_CONFETTI_PIECES,
//          ONBOARDING_CONFETTI_GAP_MS, ONBOARDING_CONFETTI_LIFE_MS, ONBOARDING_CONFETTI_COLOURS.
// Uses:    the wizard's data, container and byId; onboardingEscape, onboardingErrorText
//          (onboarding.js), window.api, Toast (toolkit scripts).

'use strict';

const ONBOARDING_CONFETTI_PIECES = 100;
const ONBOARDING_CONFETTI_GAP_MS = 20;
const ONBOARDING_CONFETTI_LIFE_MS = 6000;
const ONBOARDING_CONFETTI_COLOURS = ['#22c55e', '#3b82f6', '#f59e0b', '#ef4444', '#8b5cf6', '#ec4899', '#14b8a6'];

class OnboardingFinish {
    constructor(wizard) {
        this.wizard = wizard;
        // Set once the administrator exists, so a retry after a failed finishing step goes
        // straight to the finishing steps instead of asking for a second administrator.
        this.adminCreated = false;
        this.finishing = false;
    }

    showPinError(message, field) {
        const line = this.wizard.byId('pinSetupError');
        if (line) {
            line.textContent = message;
            line.style.display = 'block';
        }
        if (field) field.focus();
    }

    setBusy(button, busy, label) {
        if (!button) return;
        button.disabled = busy;
        button.textContent = busy ? 'Setting up...' : label;
    }

    async createAdminPin() {
        const nameField = this.wizard.byId('obAdminName');
        const pinField = this.wizard.byId('obPin');
        const confirmField = this.wizard.byId('obPinConfirm');
        const button = this.wizard.byId('obCreatePinBtn');
        if (this.finishing || (button && button.disabled)) return;
        if (this.adminCreated) {
            await this.finish();
            return;
        }
        const name = (nameField ? nameField.value : this.wizard.data.adminName).trim();
        const pin = pinField ? pinField.value : '';
        const confirmation = confirmField ? confirmField.value : '';
        if (name === '') return this.showPinError('Please enter your name', nameField);
        if (pin.length < 4) return this.showPinError('PIN must be at least 4 digits', pinField);
        if (!/^[0-9]+$/.test(pin)) return this.showPinError('PIN must contain only numbers', pinField);
        if (confirmation !== pin) return this.showPinError('PINs do not match', confirmField);

        const line = this.wizard.byId('pinSetupError');
        if (line) line.style.display = 'none';
        this.setBusy(button, true);
        try {
            const result = await window.api.pin.createAdmin(name, pin);
            if (!result || result.success !== true) {
                this.showPinError((result && result.error) || 'Failed to create admin PIN');
                this.setBusy(button, false, 'Complete Setup');
                return;
            }
        } catch (error) {
            this.showPinError(`Error: ${onboardingErrorText(error)}`);
            this.setBusy(button, false, 'Complete Setup');
            return;
        }
        this.adminCreated = true;
        await this.finish();
    }

    async finish() {
        if (this.finishing) return;
        this.finishing = true;
        const button = this.wizard.byId('obCreatePinBtn') || this.wizard.byId('obFinishBtn');
        this.setBusy(button, true);
        try {
            const businessName = this.wizard.data.businessName === '' ? 'My Business' : this.wizard.data.businessName;
            await window.api.settings.update({ business_name: businessName, currency: this.wizard.data.currency });
            await window.api.settings.updateLanguage(this.wizard.data.language);
            for (const category of this.wizard.data.categories) {
                try {
                    await window.api.categories.add(category);
                } catch (error) {
                    // A refused category (for instance one that differs only in case) is left out.
                }
            }
            await window.api.onboarding.complete();
        } catch (error) {
            Toast.error(`Error: ${onboardingErrorText(error)}`);
            this.setBusy(button, false, 'Complete Setup');
            this.finishing = false;
            return;
        }
        this.showStandaloneSuccess();
    }

    successMarkup(variant, title, card, tiles, buttonIcon, buttonText) {
        const tileMarkup = tiles.map(([icon, text]) => `<div class="feature-item"><span class="feature-icon">${icon}</span><span class="feature-text">${text}</span></div>`).join('');
        return `<div class="confetti-container" id="obConfetti"></div>
        <div class="success-screen ${variant}">
            <div class="success-checkmark">
                <svg viewBox="0 0 52 52"><circle class="checkmark-circle" cx="26" cy="26" r="25" fill="none"/><path class="checkmark-check" fill="none" d="M14.1 27.2l7.1 7.2 16.7-16.8"/></svg>
            </div>
            <h1>${title}</h1>
            <div class="success-card">${card}</div>
            <div class="success-features">${tileMarkup}</div>
            <div class="success-buttons">
                <button type="button" class="btn-next btn-success" data-ob-nav="reload">${buttonIcon} ${buttonText}</button>
            </div>
        </div>`;
    }

    showStandaloneSuccess() {
        const name = this.wizard.data.businessName === '' ? 'Your Business' : this.wizard.data.businessName;
        this.wizard.container.innerHTML = this.successMarkup('success-standalone', "You're All Set!",
            `<span class="success-card-icon">🏪</span><strong class="success-business">${onboardingEscape(name)}</strong><span>is ready to go!</span>`,
            [['📦', 'Manage inventory'], ['💰', 'Process sales'], ['📊', 'Track reports']], '🚀', 'Open Dashboard');
        this.startConfetti();
    }

    showClientSuccess(serverName) {
        this.wizard.container.innerHTML = this.successMarkup('success-client', 'Connected Successfully!',
            `<span class="success-card-icon">🔗</span><span>Connected to:</span><code class="success-server">${onboardingEscape(serverName)}</code>`,
            [['🔄', 'Real-time sync'], ['📊', 'Shared data'], ['🖥️', 'Multi-terminal']], '🚀', 'Start Using POS');
        this.startConfetti();
    }

    startConfetti() {
        const layer = this.wizard.byId('obConfetti');
        if (!layer) return;
        const random = (low, high) => low + Math.random() * (high - low);
        for (let index = 0; index < ONBOARDING_CONFETTI_PIECES; index += 1) {
            setTimeout(() => {
                const piece = document.createElement('div');
                const size = random(6, 14);
                piece.className = 'confetti-piece';
                piece.style.left = `${random(0, 100)}%`;
                piece.style.width = `${size}px`;
                piece.style.height = `${size}px`;
                piece.style.borderRadius = Math.random() < 0.5 ? '2px' : '50%';
                piece.style.background = ONBOARDING_CONFETTI_COLOURS[Math.floor(Math.random() * ONBOARDING_CONFETTI_COLOURS.length)];
                piece.style.animationDelay = `${random(0, 2)}s`;
                piece.style.animationDuration = `${random(3, 5)}s`;
                layer.appendChild(piece);
                setTimeout(() => piece.remove(), ONBOARDING_CONFETTI_LIFE_MS);
            }, index * ONBOARDING_CONFETTI_GAP_MS);
        }
    }
}
