/*
 * The connection screens of a client terminal at start-up: connecting, waiting for the server
 * with a count-down, the connection options, scanning for another server and disconnecting.
 * Mixed into App.
 *
 * One overlay `connectionOverlay` whose content each screen replaces. Its buttons carry a
 * `data-action` naming an App method; one click handler on the overlay dispatches them, so
 * values from the network (URLs, server names) only ever appear as escaped text.
 *
 * The same options open from the lock screen when the server refuses this terminal's pairing
 * key; there they offer the key's field instead of waiting.
 *
 * Joining another server, a new key and disconnecting go through TerminalLink, the road the
 * wizard and the settings card take too.
 *
 * Defines: ConnectionScreens (methods of App), RETRY_COUNTDOWN_SECONDS.
 * Uses: window.api (command bridge), TerminalLink, Toast, Utils and t (toolkit); on App:
 *       _foundServers, _joiningServerUrl, retryCountdownInterval, _pairingRefused.
 */

const STARTUP_TRIES = 3;
const STARTUP_TRY_PAUSE_MS = 2000;
const RETRY_COUNTDOWN_SECONDS = 10;

const ConnectionScreens = {
    // True when start-up may go on; false leaves it on the waiting screen.
    async checkServerConnection() {
        try {
            const config = await window.api.connection.getConfig();
            if (!config || config.mode !== 'client' || !config.serverUrl) return true;
            const serverUrl = config.serverUrl;
            this.showConnectingScreen(serverUrl);
            for (let attempt = 1; attempt <= STARTUP_TRIES; attempt++) {
                const result = await window.api.connection.testServer(serverUrl);
                if (result && result.success === true) {
                    this.hideConnectingScreen();
                    return true;
                }
                if (attempt < STARTUP_TRIES) {
                    this.updateConnectingScreen(`Retrying... (${attempt}/${STARTUP_TRIES})`);
                    await new Promise((resolve) => setTimeout(resolve, STARTUP_TRY_PAUSE_MS));
                }
            }
            this.showConnectionFailedScreen(serverUrl);
            return false;
        } catch (error) {
            console.error('Error checking server connection:', error);
            this.hideConnectingScreen();
            return true;
        }
    },

    _connectionOverlay() {
        return document.getElementById('connectionOverlay');
    },

    // Fills the overlay with one screen, creating the overlay when `create` is set; answers
    // whether a screen was shown. `width` names a narrower card: 'wide' or 'narrow'.
    _showConnectionScreen(cardHtml, { create = false, width = '' } = {}) {
        let overlay = this._connectionOverlay();
        if (!overlay && !create) return false;
        if (!overlay) {
            overlay = document.createElement('div');
            overlay.id = 'connectionOverlay';
            overlay.addEventListener('click', (event) => this._onConnectionOverlayClick(event));
            document.body.appendChild(overlay);
        }
        const size = width ? ` ${width}` : '';
        overlay.innerHTML = `<div class="connection-screen"><div class="connection-content${size}">${cardHtml}</div></div>`;
        return true;
    },

    _onConnectionOverlayClick(event) {
        const target = event.target.closest('[data-action]');
        if (!target) return;
        const actions = {
            retryConnection: () => this.retryConnection(),
            showDisconnectOptions: () => this.showDisconnectOptions(),
            scanForNewServer: () => this.scanForNewServer(),
            confirmDisconnect: () => this.confirmDisconnect(),
            savePairingKey: () => this.savePairingKey(),
            joinNewServer: () => this.joinNewServer(),
            closeConnectionOptions: () => this.closeConnectionOptions(),
            executeDisconnect: () => this.executeDisconnect(),
            pickNewServer: () => {
                const server = this._foundServers[Number(target.dataset.index)];
                if (server) this.askNewServerKey(server.url);
            },
        };
        const action = actions[target.dataset.action];
        if (action) action();
    },

    _busyScreenHtml(icon, heading, status) {
        return `<div class="connection-icon">${icon}</div><h2>${heading}</h2>`
            + '<div class="connection-spinner"><div class="spinner"></div></div>'
            + (status ? `<p class="connection-status">${status}</p>` : '');
    },

    showConnectingScreen(serverUrl) {
        for (const id of ['appContainer', 'lockScreen']) {
            const element = document.getElementById(id);
            if (element) element.style.display = 'none';
        }
        this._showConnectionScreen(
            '<div class="connection-icon">🔗</div><h2>Connecting to Server</h2>'
            + `<p class="connection-url">${Utils.escapeHtml(serverUrl)}</p>`
            + '<div class="connection-spinner"><div class="spinner"></div></div>'
            + '<p class="connection-status">Establishing connection...</p>',
            { create: true });
    },

    updateConnectingScreen(message) {
        const overlay = this._connectionOverlay();
        const status = overlay && overlay.querySelector('.connection-status');
        if (status) status.textContent = message;
    },

    hideConnectingScreen() {
        const overlay = this._connectionOverlay();
        if (overlay) overlay.remove();
    },

    showConnectionFailedScreen(serverUrl) {
        const tips = [
            'Check that the server computer is turned on',
            'Verify the POS app is open on the server',
            'Ensure both computers are on the same WiFi/network',
            'Try restarting the app on the server computer',
        ];
        this._showConnectionScreen(
            '<div class="connection-failed-icon">⏳</div><h2>Waiting for Server</h2>'
            + `<p class="connection-url">${Utils.escapeHtml(serverUrl)}</p>`
            + '<div class="connection-countdown">'
            + `<div>Auto-retry in: <strong id="retryCountdown">${RETRY_COUNTDOWN_SECONDS}</strong> seconds</div>`
            + '<div class="connection-progress"><div id="retryProgress" class="connection-progress-bar"></div></div>'
            + '</div>'
            + '<p class="connection-hint">Make sure the main computer is on and the app is running</p>'
            + '<details class="connection-tips"><summary>Troubleshooting tips</summary><ul>'
            + tips.map((tip) => `<li>${tip}</li>`).join('')
            + '</ul></details>'
            + '<div class="connection-buttons"><button class="btn-retry" data-action="retryConnection">🔄 Retry Now</button></div>'
            + '<div class="connection-more">'
            + '<button class="btn-offline" data-action="showDisconnectOptions">⚙️ Connection Options</button></div>',
            { create: true, width: 'wide' });
        this._showCountdown('retryCountdown', 'retryProgress', RETRY_COUNTDOWN_SECONDS);
        this.startAutoRetryCountdown(serverUrl);
    },

    _stopRetryCountdown() {
        if (this.retryCountdownInterval) clearInterval(this.retryCountdownInterval);
        this.retryCountdownInterval = undefined;
    },

    // Counts down from ten once a second, then retries; `serverUrl` is not used, the retry reads
    // the stored configuration afresh.
    startAutoRetryCountdown(serverUrl) {
        this._stopRetryCountdown();
        let count = RETRY_COUNTDOWN_SECONDS;
        this.retryCountdownInterval = setInterval(() => {
            count -= 1;
            this._showCountdown('retryCountdown', 'retryProgress', count);
            if (count <= 0) {
                this._stopRetryCountdown();
                this.retryConnection();
            }
        }, 1000);
    },

    _showCountdown(countId, progressId, count) {
        const number = document.getElementById(countId);
        const progress = document.getElementById(progressId);
        if (number) number.textContent = String(count);
        if (progress) progress.style.width = `${(count / RETRY_COUNTDOWN_SECONDS) * 100}%`;
    },

    async retryConnection() {
        this._stopRetryCountdown();
        this._showConnectionScreen(this._busyScreenHtml('🔗', 'Reconnecting...'));
        let serverUrl = null;
        try {
            const config = await window.api.connection.getConfig();
            serverUrl = config && config.serverUrl;
            const result = await window.api.connection.testServer(serverUrl);
            if (result && result.success === true) {
                this.hideConnectingScreen();
                location.reload();
                return;
            }
        } catch (error) {
            // Handled like an unanswered test: back to waiting.
        }
        this.showConnectionFailedScreen(await this._storedServerUrl(serverUrl));
    },

    // The stored server URL read afresh, or `fallback` when the configuration cannot be read.
    async _storedServerUrl(fallback = null) {
        try {
            const config = await window.api.connection.getConfig();
            return config ? config.serverUrl : fallback;
        } catch (error) {
            return fallback;
        }
    },

    // From the lock screen of a terminal whose server refuses its pairing key: the connection
    // options with the key's field in place of waiting, over the lock screen.
    showPairingOptions() {
        this._pairingRefused = true;
        this.showDisconnectOptions();
    },

    _pairingKeyOptionHtml() {
        const esc = Utils.escapeHtml;
        return '<div class="connection-option">'
            + `<label for="connectionPairingKey"><strong>🔑 ${esc(t('settings.pairingKey'))}</strong></label>`
            + `<p>${esc(t('settings.clientKeyHint'))}</p>`
            + '<textarea class="connection-key-input" id="connectionPairingKey" rows="2" autocomplete="off" spellcheck="false"'
            + ` placeholder="${esc(t('settings.pairingKeyPlaceholder'))}"></textarea>`
            + `<button class="btn-retry" data-action="savePairingKey">${esc(t('settings.saveKey'))}</button></div>`;
    },

    showDisconnectOptions() {
        this._stopRetryCountdown();
        const first = this._pairingRefused
            ? this._pairingKeyOptionHtml()
            : '<div class="connection-option"><strong>🔄 Keep Waiting</strong>'
                + '<p>Continue trying to connect to the server. Best option if the server is starting up.</p>'
                + '<button class="btn-retry" data-action="retryConnection">Continue Waiting</button></div>';
        const back = this._pairingRefused
            ? '<div class="connection-buttons"><button class="btn-offline" data-action="closeConnectionOptions">← Back</button></div>'
            : '';
        this._showConnectionScreen(
            '<div class="connection-failed-icon">⚙️</div><h2>Connection Options</h2>'
            + '<div class="connection-options">'
            + first
            + '<div class="connection-option"><strong>🔍 Connect to Different Server</strong>'
            + '<p>Scan for a different server on the network.</p>'
            + '<button class="btn-offline" data-action="scanForNewServer">Scan Network</button></div>'
            + '<div class="connection-option connection-option-danger">'
            + '<strong>⚠️ Disconnect &amp; Start Fresh</strong>'
            + '<p>Remove server connection and run as standalone. '
            + '<strong>Warning:</strong> This computer won\'t have any of the server\'s data.</p>'
            + '<button class="btn-disconnect" data-action="confirmDisconnect">Disconnect from Server</button></div>'
            + '</div>'
            + back,
            { width: 'wide', create: this._pairingRefused });
        const field = document.getElementById('connectionPairingKey');
        if (!field) return;
        this._onKeyEnter(field, () => this.savePairingKey());
        field.focus();
    },

    // A key is one line: Enter in its field acts instead of breaking it.
    _onKeyEnter(field, action) {
        field.addEventListener('keydown', (event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            action();
        });
    },

    // The key is stored only once the server has accepted it; the page then starts again with it.
    async savePairingKey() {
        const field = document.getElementById('connectionPairingKey');
        const key = field ? field.value.trim() : '';
        if (!key) {
            Toast.error(t('settings.pairingKeyMissing'));
            return;
        }
        const button = document.querySelector('#connectionOverlay [data-action="savePairingKey"]');
        if (button) button.disabled = true;
        try {
            await TerminalLink.saveKey(key);
        } catch (error) {
            Toast.error(error && error.message ? error.message : String(error));
            if (button) button.disabled = false;
            return;
        }
        TerminalLink.restart();
    },

    closeConnectionOptions() {
        this.hideConnectingScreen();
        const input = document.getElementById('pinInput');
        if (input) input.focus();
    },

    async scanForNewServer() {
        this._showConnectionScreen(this._busyScreenHtml('🔍', 'Scanning Network...', 'Looking for POS servers on your network'));
        let servers;
        try {
            servers = await TerminalLink.findServers();
        } catch (error) {
            console.error('Error scanning:', error);
            this.showConnectionFailedScreen(await this._storedServerUrl());
            return;
        }
        this._foundServers = servers;
        const back = '<button class="btn-offline" data-action="showDisconnectOptions">← Back</button>';
        if (this._foundServers.length === 0) {
            this._showConnectionScreen(
                '<div class="connection-failed-icon">📡</div><h2>No Servers Found</h2>'
                + '<p class="connection-status">No POS servers were found on this network.</p>'
                + `<div class="connection-buttons"><button class="btn-retry" data-action="scanForNewServer">🔄 Scan Again</button>${back}</div>`,
                { width: 'narrow' });
            return;
        }
        const entries = this._foundServers.map((server, index) => (
            `<div class="connection-server" data-action="pickNewServer" data-index="${index}">`
            + `<strong>${Utils.escapeHtml(server.name || 'POS Server')}</strong>`
            + `<div class="connection-server-url">${Utils.escapeHtml(server.url)}</div></div>`
        )).join('');
        this._showConnectionScreen(
            '<div class="connection-found-icon">✅</div><h2>Servers Found</h2>'
            + `<div class="connection-servers">${entries}</div>`
            + `<div class="connection-buttons">${back}</div>`,
            { width: 'narrow' });
    },

    // A found server lets this terminal in only with its own key: asked here, and checked by the
    // server before the stored connection changes.
    askNewServerKey(serverUrl) {
        const esc = Utils.escapeHtml;
        this._joiningServerUrl = serverUrl;
        this._showConnectionScreen(
            '<div class="connection-icon">🔑</div>'
            + `<h2>${esc(t('settings.pairingKey'))}</h2>`
            + `<p class="connection-url">${esc(serverUrl)}</p>`
            + `<p class="connection-status">${esc(t('settings.clientKeyHint'))}</p>`
            + '<textarea class="connection-key-input" id="connectionJoinKey" rows="2" autocomplete="off" spellcheck="false"'
            + ` placeholder="${esc(t('settings.pairingKeyPlaceholder'))}"></textarea>`
            + '<div class="connection-buttons"><button class="btn-offline" data-action="scanForNewServer">← Back</button>'
            + `<button class="btn-retry" data-action="joinNewServer">${esc(t('settings.joinServerButton'))}</button></div>`,
            { width: 'narrow' });
        const field = document.getElementById('connectionJoinKey');
        this._onKeyEnter(field, () => this.joinNewServer());
        field.focus();
    },

    // A refusal keeps this screen and the key as typed, so it can be mended.
    async joinNewServer() {
        const field = document.getElementById('connectionJoinKey');
        const button = document.querySelector('#connectionOverlay [data-action="joinNewServer"]');
        const key = field ? field.value.trim() : '';
        if (!key) {
            Toast.error(t('settings.pairingKeyMissing'));
            return;
        }
        if (!button || button.disabled) return;
        button.disabled = true;
        let result;
        try {
            result = await TerminalLink.join(this._joiningServerUrl, key);
        } catch (error) {
            result = { success: false, error: error && error.message ? error.message : String(error) };
        }
        if (result.success) {
            TerminalLink.restart();
            return;
        }
        Toast.error(result.error);
        button.disabled = false;
    },

    confirmDisconnect() {
        this._showConnectionScreen(
            '<div class="connection-failed-icon">⚠️</div><h2>Are You Sure?</h2>'
            + `<div class="connection-consequences"><p>${Utils.escapeHtml(t('lock.disconnectLocalData'))}</p>`
            + `<p>${Utils.escapeHtml(t('lock.disconnectNoSetup'))}</p></div>`
            + '<p class="connection-warning">Only do this if you want to use this computer independently.</p>'
            + '<div class="connection-buttons"><button class="btn-offline" data-action="showDisconnectOptions">← Go Back</button>'
            + '<button class="btn-disconnect" data-action="executeDisconnect">Yes, Disconnect</button></div>',
            { width: 'narrow' });
    },

    async executeDisconnect() {
        try {
            await TerminalLink.leave();
        } catch (error) {
            console.error('Error disconnecting:', error);
            Toast.error(`Error: ${error && error.message ? error.message : error}`);
            return;
        }
        TerminalLink.restart();
    },
};
