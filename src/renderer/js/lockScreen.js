/*
 * The lock screen and the signed-in user: the PIN check at start-up, the keypad, verifying a PIN,
 * locking again, and the sidebar's user block. Mixed into App.
 *
 * Defines: LockScreen (methods of App).
 * Uses: window.api (command bridge), t (translations), Toast (toolkit); on App: isUnlocked,
 *       currentUser, currentPageInstance, currentPage, _firstSettingsLoad, navigateTo,
 *       getFirstPermittedPage, updateNavigationVisibility, wizardAfterUnlock, startWizard,
 *       showPairingOptions (connectionScreens.js).
 */

const PIN_FOCUS_DELAY_MS = 100;

const LockScreen = {
    // A failed check counts as a lock in use: not knowing whether PINs are in use must not open
    // every page.
    async pinLockInUse() {
        try {
            return (await window.api.pin.isEnabled()) !== false;
        } catch (error) {
            console.error('Error checking PIN:', error);
            return true;
        }
    },

    async checkPinAndLock() {
        if (!(await this.pinLockInUse())) {
            this.isUnlocked = true;
            this.currentUser = null;
            this._showApplication();
            this.updateSidebarUser();
            this.updateNavigationVisibility();
        } else {
            this.isUnlocked = false;
            this._showLockScreen();
            setTimeout(() => this._focusPinInput(), PIN_FOCUS_DELAY_MS);
        }
    },

    _showLockScreen() {
        const lockScreen = document.getElementById('lockScreen');
        const appContainer = document.getElementById('appContainer');
        if (lockScreen) {
            lockScreen.classList.remove('hidden');
            lockScreen.style.display = 'flex';
        }
        if (appContainer) appContainer.style.display = 'none';
    },

    _showApplication() {
        const lockScreen = document.getElementById('lockScreen');
        const appContainer = document.getElementById('appContainer');
        if (lockScreen) lockScreen.style.display = 'none';
        if (appContainer) appContainer.style.display = 'flex';
    },

    _focusPinInput() {
        const input = document.getElementById('pinInput');
        if (input) input.focus();
    },

    setupLockScreen() {
        if (this._lockScreenReady) return;
        this._lockScreenReady = true;
        const input = document.getElementById('pinInput');
        if (input) {
            input.addEventListener('input', () => {
                this._updatePinDots();
                this._setPinError('');
            });
            input.addEventListener('keydown', (event) => {
                if (event.key === 'Enter') this.verifyPin();
            });
        }
        const keypad = document.querySelector('.pin-keypad');
        if (keypad) {
            keypad.addEventListener('click', (event) => {
                const button = event.target.closest('.keypad-btn[data-key]');
                if (button && keypad.contains(button)) this._pressKey(button.dataset.key);
            });
        }
        const lockButton = document.getElementById('lockBtn');
        if (lockButton) lockButton.addEventListener('click', () => this.lock());
        const connectionButton = document.getElementById('lockConnectionBtn');
        if (connectionButton) connectionButton.addEventListener('click', () => this.showPairingOptions());
    },

    _pressKey(key) {
        const input = document.getElementById('pinInput');
        if (!input) return;
        if (key === 'clear') {
            this._clearPinEntry();
        } else if (key === 'enter') {
            this.verifyPin();
        } else if (/^[0-9]$/.test(key) && input.value.length < 6) {
            input.value += key;
            this._updatePinDots();
        }
    },

    _updatePinDots() {
        const input = document.getElementById('pinInput');
        const count = input ? input.value.length : 0;
        document.querySelectorAll('#pinDots .pin-dot').forEach((dot, index) => {
            dot.classList.toggle('filled', index < count);
        });
    },

    _setPinError(text) {
        const error = document.getElementById('pinError');
        if (error) error.textContent = text;
    },

    _clearPinEntry() {
        const input = document.getElementById('pinInput');
        if (input) input.value = '';
        this._updatePinDots();
        this._setPinError('');
    },

    async verifyPin() {
        const input = document.getElementById('pinInput');
        const pin = input ? input.value : '';
        if (pin.length < 4) {
            this._setPinError(t('lock.pinError'));
            return;
        }
        let result;
        try {
            result = await window.api.pin.verify(pin);
        } catch (error) {
            this._setPinError(t('lock.verifyError'));
            console.error('PIN verification error:', error);
            return;
        }
        if (!result || result.success !== true) {
            this._setPinError(this._refusalText(result));
            // A server that refuses this terminal's key refuses every PIN: the way out is the
            // connection options, where the key is entered or the terminal leaves client mode.
            const connectionButton = document.getElementById('lockConnectionBtn');
            if (connectionButton && result && result.notPaired) connectionButton.hidden = false;
            if (input) input.value = '';
            this._updatePinDots();
            if (input) input.focus();
            return;
        }
        await this._firstSettingsLoad;
        this.currentUser = result.user || null;
        this.isUnlocked = true;
        this._showApplication();
        if (this.wizardAfterUnlock && this.isAdmin()) {
            // The administrator exists already, so the wizard leaves out its PIN step.
            this.wizardAfterUnlock = false;
            this.updateSidebarUser();
            await this.startWizard({ skipPinStep: true });
            return;
        }
        this.updateNavigationVisibility();
        const first = this.getFirstPermittedPage();
        if (first) this.navigateTo(first);
        else Toast.error('No pages available. Contact your administrator.');
        this.updateSidebarUser();
        const name = this.currentUser && this.currentUser.name;
        Toast.success(name ? t('lock.welcomeBackNamed', { name }) : t('lock.welcomeBack'));
    },

    // While wrong PINs lock the checks every PIN is refused, the right one too: the backend's
    // wait text tells the clerk that waiting is all it takes.
    _refusalText(result) {
        if (result && result.locked === true && typeof result.error === 'string') return result.error;
        return t(result && result.notPaired ? 'lock.notPaired' : 'lock.invalidPin');
    },

    lock() {
        this.isUnlocked = false;
        this.currentUser = null;
        if (this.currentPageInstance && typeof this.currentPageInstance.destroy === 'function') {
            this.currentPageInstance.destroy();
        }
        this.currentPageInstance = null;
        this.currentPage = null;
        const content = document.getElementById('pageContent');
        if (content) content.replaceChildren();
        this._showLockScreen();
        this._clearPinEntry();
        this._focusPinInput();
        this.updateSidebarUser();
    },

    updateSidebarUser() {
        const block = document.getElementById('sidebarUser');
        if (!block) {
            console.warn('sidebarUser element not found!');
            return;
        }
        const user = this.currentUser;
        if (!user) {
            block.style.display = 'none';
            return;
        }
        const name = document.getElementById('currentUserName');
        if (name) name.textContent = (user.isAdmin ? '👑 ' : '') + (user.name == null ? '' : String(user.name));
        block.style.display = 'flex';
        const lockButton = document.getElementById('lockBtn');
        if (lockButton) lockButton.title = t('lock.lockSwitchUser') || 'Lock / Switch User';
    },

    isAdmin() {
        return Boolean(this.currentUser) && this.currentUser.isAdmin === true;
    },

    getCurrentUser() {
        return this.currentUser || null;
    },
};
