// The Multi-Computer card of the settings page. On a standalone or server terminal: start and stop
// the LAN server, its status and addresses, and the pairing key that client terminals need, with a
// copy button. On a client terminal: its server and the field for that server's pairing key.
// Defines: on SettingsPage, the prototype methods renderMultiComputerCard,
//          loadMultiComputerCard, drawServerBody, drawClientBody and onMultiComputerClick and the
//          static methods startLanServer, stopLanServer, copyPairingKey and savePairingKey.
// Uses:    SettingsPage, settingsErrorText, settingsBusy, settingsUnavailableBadge (settings.js),
//          window.api, t, Utils, Toast (toolkit scripts).

'use strict';

Object.assign(SettingsPage.prototype, {
    renderMultiComputerCard() {
        return `<div class="card settings-card" id="multiComputerCard">
            <div class="card-header"><h3 class="card-title">🖥️ ${Utils.escapeHtml(t('settings.multiComputer'))}</h3>
                <span id="multiComputerBadge"></span></div>
            <div id="multiComputerBody"><div class="spinner"></div></div>
        </div>`;
    },

    // Draws the card's body from the terminal's mode and the server's status; the rest of the page
    // does not wait for it.
    async loadMultiComputerCard() {
        const card = document.getElementById('multiComputerCard');
        if (!card) return;
        if (!card.dataset.bound) {
            card.dataset.bound = 'true';
            card.addEventListener('click', (event) => this.onMultiComputerClick(event));
        }
        let config;
        let status;
        try {
            [config, status] = await Promise.all([window.api.connection.getConfig(), window.api.server.status()]);
        } catch (error) {
            document.getElementById('multiComputerBadge').innerHTML = settingsUnavailableBadge();
            document.getElementById('multiComputerBody').textContent = settingsErrorText(error);
            return;
        }
        if (!card.isConnected) return;
        if (config.mode === 'client') {
            this.drawClientBody(config);
        } else {
            await this.drawServerBody(status);
        }
    },

    drawServerBody(status) {
        const esc = Utils.escapeHtml;
        const running = status.running === true;
        document.getElementById('multiComputerBadge').innerHTML = running
            ? `<span class="badge badge-success">${esc(t('settings.serverRunning'))}</span>`
            : `<span class="badge badge-neutral">${esc(t('settings.serverStopped'))}</span>`;
        const body = document.getElementById('multiComputerBody');
        if (!running) {
            body.innerHTML = `<p class="form-hint">${esc(t('settings.serverHint'))}</p>
                <button type="button" class="btn btn-primary" data-lan-action="start">${esc(t('settings.startServer'))}</button>`;
            return Promise.resolve();
        }
        const urls = Array.isArray(status.urls) ? status.urls : [];
        const addresses = urls.length
            ? `<ul class="lan-addresses" id="lanAddresses">${urls.map((url) => `<li><code>${esc(url)}</code></li>`).join('')}</ul>`
            : `<p class="form-hint" id="lanAddresses">${esc(t('settings.noLanAddress'))}</p>`;
        body.innerHTML = `<p class="form-hint">${esc(t('settings.serverAddresses'))}</p>${addresses}
            <label class="form-label" for="lanPairingKey">${esc(t('settings.pairingKey'))}</label>
            <div class="lan-key-row">
                <input type="text" class="form-input lan-key" id="lanPairingKey" readonly value="">
                <button type="button" class="btn btn-secondary" data-lan-action="copy-key">${esc(t('settings.copyKey'))}</button>
            </div>
            <span class="form-hint">${esc(t('settings.pairingKeyHint'))}</span>
            <hr class="settings-separator">
            <button type="button" class="btn btn-danger" data-lan-action="stop">${esc(t('settings.stopServer'))}</button>`;
        return window.api.server.getPairingKey().then((key) => {
            const field = document.getElementById('lanPairingKey');
            if (field) field.value = key;
        }).catch((error) => Toast.error(settingsErrorText(error)));
    },

    drawClientBody(config) {
        const esc = Utils.escapeHtml;
        const paired = config.paired === true;
        document.getElementById('multiComputerBadge').innerHTML = paired
            ? `<span class="badge badge-success">${esc(t('settings.paired'))}</span>`
            : `<span class="badge badge-warning">${esc(t('settings.notPaired'))}</span>`;
        document.getElementById('multiComputerBody').innerHTML = `
            <p class="form-hint">${esc(t('settings.clientOf'))} <code id="lanClientServer">${esc(config.serverUrl || '')}</code></p>
            <label class="form-label" for="lanClientKey">${esc(t('settings.pairingKey'))}</label>
            <div class="lan-key-row">
                <input type="text" class="form-input lan-key" id="lanClientKey" autocomplete="off" spellcheck="false"
                    placeholder="${esc(t('settings.pairingKeyPlaceholder'))}">
                <button type="button" class="btn btn-primary" data-lan-action="save-key">${esc(t('settings.saveKey'))}</button>
            </div>
            <span class="form-hint">${esc(t('settings.clientKeyHint'))}</span>`;
    },

    onMultiComputerClick(event) {
        const control = event.target.closest('[data-lan-action]');
        if (!control) return;
        const actions = {
            start: () => SettingsPage.startLanServer(control),
            stop: () => SettingsPage.stopLanServer(control),
            'copy-key': () => SettingsPage.copyPairingKey(),
            'save-key': () => SettingsPage.savePairingKey(control),
        };
        const action = actions[control.dataset.lanAction];
        if (action) action().then(() => this.loadMultiComputerCard());
    },
});

Object.assign(SettingsPage, {
    startLanServer(button) {
        return settingsBusy(button, async () => {
            try {
                await window.api.server.start();
                await window.api.connection.setMode('server');
                Toast.success(t('settings.serverStarted'));
            } catch (error) {
                Toast.error(settingsErrorText(error));
            }
        });
    },

    stopLanServer(button) {
        return settingsBusy(button, async () => {
            try {
                await window.api.server.stop();
                await window.api.connection.setMode('standalone');
                Toast.success(t('settings.serverStoppedToast'));
            } catch (error) {
                Toast.error(settingsErrorText(error));
            }
        });
    },

    async copyPairingKey() {
        const field = document.getElementById('lanPairingKey');
        if (!field || !field.value) return;
        try {
            await navigator.clipboard.writeText(field.value);
        } catch (error) {
            // Without clipboard access the key is selected, ready for the user to copy.
            field.select();
            Toast.info(t('settings.copyKeyManually'));
            return;
        }
        Toast.success(t('settings.keyCopied'));
    },

    savePairingKey(button) {
        const field = document.getElementById('lanClientKey');
        const key = field ? field.value.trim() : '';
        if (!key) {
            Toast.error(t('settings.pairingKeyMissing'));
            return Promise.resolve();
        }
        return settingsBusy(button, async () => {
            try {
                await window.api.connection.setMode('client', null, key);
                Toast.success(t('settings.keySaved'));
            } catch (error) {
                Toast.error(settingsErrorText(error));
            }
        });
    },
});
