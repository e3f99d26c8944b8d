/*
 * Live connection monitoring of a client terminal after start-up: a check of the server every
 * so often, and at once when any request fails to reach it, the indicator pill, the "Server
 * Connection Lost" overlay with its own count-down, and the connection details dialog. Mixed
 * into App.
 *
 * Defines: ConnectionMonitor (methods of App).
 * Uses: window.api and API_NETWORK_FAILURE_EVENT (api-bridge.js), Toast, Modal, Utils and t
 *       (toolkit), RETRY_COUNTDOWN_SECONDS (connectionScreens.js); on App: _serverConnected,
 *       _connectionCheckTimer, _connectionCheckRunning, _disconnectRetryInterval,
 *       _disconnectRetryCountdown, _connectionOverlay, _showCountdown, _storedServerUrl,
 *       retryConnection, executeDisconnect, _recreateCurrentPage.
 */

const FIRST_CHECK_DELAY_MS = 5000;
const CHECK_INTERVAL_CONNECTED_MS = 30000;
const CHECK_INTERVAL_LOST_MS = 5000;

const ConnectionMonitor = {
    startConnectionMonitoring() {
        this._serverConnected = true;
        if (this._connectionCheckTimer) clearTimeout(this._connectionCheckTimer);
        this._connectionCheckTimer = null;
        this._scheduleConnectionCheck(FIRST_CHECK_DELAY_MS);
        // A request that could not reach the server knows more than the last check: the check
        // runs now, so the pill and the overlay do not wait up to a whole poll interval.
        window.addEventListener(API_NETWORK_FAILURE_EVENT, () => this._checkConnectionNow());
    },

    // While the server counts as lost the overlay's own retries run; a check under way answers
    // the failure itself.
    _checkConnectionNow() {
        if (!this._serverConnected || this._connectionCheckRunning) return;
        this._runConnectionCheck();
    },

    _scheduleConnectionCheck(delayMs) {
        if (this._connectionCheckTimer) clearTimeout(this._connectionCheckTimer);
        this._connectionCheckTimer = setTimeout(() => this._runConnectionCheck(), delayMs);
    },

    // One check; the next is scheduled only when this one has finished, so checks never overlap.
    async _runConnectionCheck() {
        if (this._connectionCheckTimer) clearTimeout(this._connectionCheckTimer);
        this._connectionCheckTimer = null;
        this._connectionCheckRunning = true;
        try {
            if (await this._checkConnectionOnce()) {
                this._scheduleConnectionCheck(this._serverConnected ? CHECK_INTERVAL_CONNECTED_MS : CHECK_INTERVAL_LOST_MS);
            }
        } finally {
            this._connectionCheckRunning = false;
        }
    },

    // Answers whether checks go on: a terminal that is not a client of a server has none to make.
    async _checkConnectionOnce() {
        try {
            const config = await window.api.connection.getConfig();
            if (!config || config.mode !== 'client' || !config.serverUrl) return false;
            const result = await window.api.connection.testServer(config.serverUrl);
            const answered = Boolean(result && result.success === true);
            this.updateConnectionIndicator(answered);
            if (answered && !this._serverConnected) {
                this._serverConnected = true;
                this._hideServerDisconnectedOverlay();
            } else if (!answered && this._serverConnected) {
                this._serverConnected = false;
                this._showServerDisconnectedOverlay(config.serverUrl);
            }
        } catch (error) {
            console.error('Connection check error:', error);
            // The overlay shows even when the URL cannot be read: the next failed check would not
            // bring it up, since the connection already counts as lost.
            if (this._serverConnected) {
                this._serverConnected = false;
                this._showServerDisconnectedOverlay(await this._storedServerUrl());
            }
        }
        return true;
    },

    _showServerDisconnectedOverlay(serverUrl) {
        if (this._connectionOverlay() || document.getElementById('serverDisconnectedOverlay')) return;
        const overlay = document.createElement('div');
        overlay.id = 'serverDisconnectedOverlay';
        overlay.addEventListener('click', (event) => {
            const target = event.target.closest('[data-action]');
            if (!target) return;
            if (target.dataset.action === 'retry') this._retryDisconnectedServer();
            else if (target.dataset.action === 'disconnect') this._disconnectFromOverlay();
            else if (target.dataset.action === 'executeDisconnect') this.executeDisconnect();
        });
        this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
        overlay.innerHTML = this._getDisconnectOverlayHtml(serverUrl);
        document.body.appendChild(overlay);
        this._startDisconnectAutoRetry(serverUrl);
    },

    _disconnectCard(content) {
        return `<div class="disconnect-card">${content}</div>`;
    },

    // `look` is one of the button looks of the card: primary, plain or danger.
    _disconnectButton(action, label, look) {
        return `<button class="disconnect-btn-${look}" data-action="${action}">${label}</button>`;
    },

    _getDisconnectOverlayHtml(serverUrl) {
        return this._disconnectCard(
            '<div class="disconnect-icon">⚠️</div>'
            + '<h2 class="disconnect-headline">Server Connection Lost</h2>'
            + '<p class="disconnect-text">Cannot reach the server at</p>'
            + `<div class="disconnect-url">${Utils.escapeHtml(serverUrl)}</div>`
            + '<div class="disconnect-countdown">'
            + `<div class="disconnect-countdown-text">Auto-retry in <strong id="disconnectCountdown">${this._disconnectRetryCountdown}</strong> seconds</div>`
            + '<div class="disconnect-progress"><div id="disconnectProgress" class="disconnect-progress-bar"></div></div></div>'
            + '<p class="disconnect-hint">Make sure the main computer is on and the app is running</p>'
            + '<div class="disconnect-buttons">'
            + this._disconnectButton('retry', '🔄 Retry Now', 'primary')
            + this._disconnectButton('disconnect', '⚙️ Disconnect', 'plain')
            + '</div>');
    },

    _stopDisconnectCountdown() {
        if (this._disconnectRetryInterval) clearInterval(this._disconnectRetryInterval);
        this._disconnectRetryInterval = undefined;
    },

    // `serverUrl` is not used: the retry reads the stored configuration afresh.
    _startDisconnectAutoRetry(serverUrl) {
        this._stopDisconnectCountdown();
        this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
        this._showCountdown('disconnectCountdown', 'disconnectProgress', this._disconnectRetryCountdown);
        this._disconnectRetryInterval = setInterval(() => {
            this._disconnectRetryCountdown -= 1;
            this._showCountdown('disconnectCountdown', 'disconnectProgress', this._disconnectRetryCountdown);
            if (this._disconnectRetryCountdown <= 0) {
                this._stopDisconnectCountdown();
                this._retryDisconnectedServer();
            }
        }, 1000);
    },

    async _retryDisconnectedServer() {
        this._stopDisconnectCountdown();
        const overlay = document.getElementById('serverDisconnectedOverlay');
        const card = overlay && overlay.querySelector('.disconnect-card');
        if (card) {
            card.innerHTML = '<div class="disconnect-icon small">🔗</div><h2>Reconnecting...</h2>'
                + '<div class="disconnect-spinner"></div>';
        }
        let serverUrl = null;
        try {
            const config = await window.api.connection.getConfig();
            serverUrl = config && config.serverUrl;
            const result = await window.api.connection.testServer(serverUrl);
            if (result && result.success === true) {
                this._serverConnected = true;
                this._hideServerDisconnectedOverlay();
                Toast.success('Reconnected to server');
                this._recreateCurrentPage();
                return;
            }
        } catch (error) {
            serverUrl = await this._storedServerUrl(serverUrl);
        }
        if (overlay && overlay.isConnected) {
            this._disconnectRetryCountdown = RETRY_COUNTDOWN_SECONDS;
            overlay.innerHTML = this._getDisconnectOverlayHtml(serverUrl);
        }
        this._startDisconnectAutoRetry(serverUrl);
    },

    _disconnectFromOverlay() {
        this._stopDisconnectCountdown();
        const overlay = document.getElementById('serverDisconnectedOverlay');
        if (!overlay) return;
        const esc = Utils.escapeHtml;
        overlay.innerHTML = this._disconnectCard(
            `<div class="disconnect-icon small">⚠️</div><h2>${esc(t('lock.disconnectTitle'))}</h2>`
            + `<p class="disconnect-text disconnect-question">${esc(t('lock.disconnectLocalData'))} `
            + `${esc(t('lock.disconnectNoSetup'))}</p>`
            + '<div class="disconnect-buttons">'
            + this._disconnectButton('retry', esc(t('lock.keepWaiting')), 'plain')
            + this._disconnectButton('executeDisconnect', esc(t('lock.disconnect')), 'danger')
            + '</div>');
    },

    _hideServerDisconnectedOverlay() {
        this._stopDisconnectCountdown();
        const overlay = document.getElementById('serverDisconnectedOverlay');
        if (overlay) overlay.remove();
        this.updateConnectionIndicator(true);
    },

    updateConnectionIndicator(connected) {
        let pill = document.getElementById('connectionIndicator');
        if (!pill) {
            pill = document.createElement('div');
            pill.id = 'connectionIndicator';
            pill.addEventListener('click', () => this.showConnectionDetails());
            // In the header beside the date, where it covers no button of any page.
            document.querySelector('.page-header .header-actions').prepend(pill);
        }
        pill.classList.toggle('online', connected);
        pill.classList.toggle('offline', !connected);
        pill.innerHTML = '<span class="connection-indicator-dot">●</span>'
            + `<span>${connected ? 'Connected to Server' : 'Server Disconnected'}</span>`;
    },

    async showConnectionDetails() {
        let config;
        let result;
        try {
            config = await window.api.connection.getConfig();
            result = await window.api.connection.testServer(config && config.serverUrl);
        } catch (error) {
            Toast.error(`Error: ${error && error.message ? error.message : error}`);
            return;
        }
        const answered = Boolean(result && result.success === true);
        const serverUrl = config && config.serverUrl;
        const detail = answered
            ? `<p class="connection-details-online">Server: ${Utils.escapeHtml(result.serverName || 'Online')}</p>`
            : '<p class="connection-details-offline">Cannot reach server</p>'
              + '<button class="btn btn-primary connection-details-retry" id="connectionRetryBtn">🔄 Retry Connection</button>';
        Modal.open('🔗 Connection Status',
            '<div class="connection-details">'
            + `<div class="connection-details-icon">${answered ? '✅' : '⚠️'}</div>`
            + `<h3>${answered ? 'Connected' : 'Disconnected'}</h3>`
            + `<p class="connection-details-url">${Utils.escapeHtml(serverUrl)}</p>`
            + detail + '</div>');
        const retry = document.getElementById('connectionRetryBtn');
        if (retry) {
            retry.addEventListener('click', () => {
                this.retryConnection();
                Modal.close();
            });
        }
    },
};
