// The Multi-Computer card of the settings page. On a standalone or server terminal: start and stop
// the LAN server, its status and addresses, and the pairing key that client terminals need, with a
// copy button; a standalone terminal can also join a server (the page's join form). On a client
// terminal: its server, the field for that server's pairing key, and leaving that server or
// changing to another.
// Defines: SettingsMultiComputerCard (the page's Multi-Computer card, page.multiComputerCard: its
//          markup, its drawing from the terminal's mode, its clicks and requests).
// Uses:    the page's join form (joinFormMarkup, findServers, pickServer, joinServer,
//          settingsMultiComputerJoin.js); settingsErrorText, settingsBusy,
//          settingsUnavailableBadge (settings.js), window.api, t, Utils, Toast, Modal,
//          TerminalLink (toolkit scripts).

'use strict';

class SettingsMultiComputerCard {
    constructor(page) {
        this.page = page;
    }

    renderMultiComputerCard() {
        return `<div class="card settings-card" id="multiComputerCard">
            <div class="card-header"><h3 class="card-title">🖥️ ${Utils.escapeHtml(t('settings.multiComputer'))}</h3>
                <span id="multiComputerBadge"></span></div>
            <div id="multiComputerBody"><div class="spinner"></div></div>
        </div>`;
    }

    // Draws the card's body from the terminal's mode and the server's status; the rest of the page
    // does not wait for it.
    async loadMultiComputerCard() {
        const card = document.getElementById('multiComputerCard');
        if (!card) return;
        if (!card.dataset.bound) {
            card.dataset.bound = 'true';
            card.addEventListener('click', (event) => this.onMultiComputerClick(event));
            // A key is one line, though its field wraps it over two.
            card.addEventListener('keydown', (event) => {
                if (event.key === 'Enter' && event.target.matches('textarea.lan-key')) event.preventDefault();
            });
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
    }

    drawServerBody(status) {
        const esc = Utils.escapeHtml;
        const running = status.running === true;
        document.getElementById('multiComputerBadge').innerHTML = running
            ? `<span class="badge badge-success">${esc(t('settings.serverRunning'))}</span>`
            : `<span class="badge badge-neutral">${esc(t('settings.serverStopped'))}</span>`;
        const body = document.getElementById('multiComputerBody');
        if (!running) {
            body.innerHTML = `<p class="form-hint">${esc(t('settings.serverHint'))}</p>
                <button type="button" class="btn btn-primary" data-lan-action="start">${esc(t('settings.startServer'))}</button>
                <hr class="settings-separator">
                <h4 class="settings-subheading">${esc(t('settings.joinServer'))}</h4>
                <p class="form-hint">${esc(t('settings.joinServerHint'))}</p>
                ${this.page.joinForm.joinFormMarkup()}`;
            return Promise.resolve();
        }
        const urls = Array.isArray(status.urls) ? status.urls : [];
        const addresses = urls.length
            ? `<ul class="lan-addresses" id="lanAddresses">${urls.map((url) => `<li><code>${esc(url)}</code></li>`).join('')}</ul>`
            : `<p class="form-hint" id="lanAddresses">${esc(t('settings.noLanAddress'))}</p>`;
        body.innerHTML = `<p class="form-hint">${esc(t('settings.serverAddresses'))}</p>${addresses}
            <label class="form-label" for="lanPairingKey">${esc(t('settings.pairingKey'))}</label>
            <div class="lan-key-row">
                <textarea class="form-input lan-key" id="lanPairingKey" rows="2" readonly></textarea>
                <button type="button" class="btn btn-secondary" data-lan-action="copy-key">${esc(t('settings.copyKey'))}</button>
            </div>
            <span class="form-hint">${esc(t('settings.pairingKeyHint'))}</span>
            <hr class="settings-separator">
            <button type="button" class="btn btn-danger" data-lan-action="stop">${esc(t('settings.stopServer'))}</button>`;
        return window.api.server.getPairingKey().then((key) => {
            const field = document.getElementById('lanPairingKey');
            if (field) field.value = key;
        }).catch((error) => Toast.error(settingsErrorText(error)));
    }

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
                <textarea class="form-input lan-key" id="lanClientKey" rows="2" autocomplete="off" spellcheck="false"
                    placeholder="${esc(t('settings.pairingKeyPlaceholder'))}"></textarea>
                <button type="button" class="btn btn-primary" data-lan-action="save-key">${esc(t('settings.saveKey'))}</button>
            </div>
            <span class="form-hint">${esc(t('settings.clientKeyHint'))}</span>
            <hr class="settings-separator">
            <div class="lan-client-actions">
                <button type="button" class="btn btn-secondary" data-lan-action="change">${esc(t('settings.changeServer'))}</button>
                <button type="button" class="btn btn-danger" data-lan-action="leave">${esc(t('settings.leaveServer'))}</button>
            </div>
            <div id="lanServerChange"></div>`;
    }

    // The join form under a client's card, for another server; the stored server stays until the
    // new one has accepted its key.
    showServerChange() {
        const place = document.getElementById('lanServerChange');
        if (!place) return;
        place.innerHTML = `<h4 class="settings-subheading">${Utils.escapeHtml(t('settings.changeServer'))}</h4>
            <p class="form-hint">${Utils.escapeHtml(t('settings.changeServerHint'))}</p>
            ${this.page.joinForm.joinFormMarkup({ cancel: true })}`;
        const field = document.getElementById('lanJoinUrl');
        if (field) field.focus();
    }

    onMultiComputerClick(event) {
        const control = event.target.closest('[data-lan-action]');
        if (!control) return;
        const redraw = () => this.loadMultiComputerCard();
        const actions = {
            start: () => this.startLanServer(control).then(redraw),
            stop: () => this.stopLanServer(control).then(redraw),
            'copy-key': () => this.copyPairingKey(),
            'save-key': () => this.savePairingKey(control).then((saved) => { if (saved) redraw(); }),
            scan: () => this.page.joinForm.findServers(control),
            pick: () => this.page.joinForm.pickServer(Number(control.dataset.index)),
            join: () => this.page.joinForm.joinServer(control),
            change: () => this.showServerChange(),
            'cancel-change': () => redraw(),
            leave: () => this.leaveServer(),
        };
        const action = actions[control.dataset.lanAction];
        if (action) action();
    }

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
    }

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
    }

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
    }

    // Answers whether the server took the key; a refused key stays in its field as typed.
    savePairingKey(button) {
        const field = document.getElementById('lanClientKey');
        const key = field ? field.value.trim() : '';
        if (!key) {
            Toast.error(t('settings.pairingKeyMissing'));
            return Promise.resolve(false);
        }
        return settingsBusy(button, async () => {
            try {
                await TerminalLink.saveKey(key);
            } catch (error) {
                Toast.error(settingsErrorText(error));
                return false;
            }
            Toast.success(t('settings.keySaved'));
            return true;
        });
    }

    // Asks first, with the warning of the connection screens; the pages then start again on this
    // computer's own data.
    leaveServer() {
        const esc = Utils.escapeHtml;
        Modal.confirm(t('settings.leaveServer'),
            `<p>${esc(t('lock.disconnectLocalData'))}</p><p>${esc(t('lock.disconnectNoSetup'))}</p>`,
            async () => {
                try {
                    await TerminalLink.leave();
                } catch (error) {
                    Toast.error(settingsErrorText(error));
                    return;
                }
                TerminalLink.restart();
            }, { isHtml: true });
    }
}
