// The join form of the settings page's Multi-Computer card: a server found by the network search
// or its address typed, the server's pairing key, and the join itself through TerminalLink, which
// stores nothing until the server has answered and accepted the key. Shown on a standalone
// terminal, and on a client that changes to another server.
// Defines: SettingsJoinForm (the page's join form, page.joinForm: its markup, the search and its
//          found servers, the join).
// Uses:    settingsErrorText, settingsBusy (settings.js), t, Utils, Toast, TerminalLink (toolkit
//          scripts).

'use strict';

class SettingsJoinForm {
    constructor(page) {
        this.page = page;
        // The servers the last search found.
        this.foundServers = [];
    }

    // `cancel` adds the button that closes the form again.
    joinFormMarkup({ cancel = false } = {}) {
        const esc = Utils.escapeHtml;
        const close = cancel
            ? `<button type="button" class="btn btn-secondary" data-lan-action="cancel-change">${esc(t('common.cancel'))}</button>`
            : '';
        return `<div class="lan-join" id="lanJoin">
            <button type="button" class="btn btn-secondary" data-lan-action="scan">🔍 ${esc(t('settings.scanNetwork'))}</button>
            <div class="lan-found" id="lanFoundServers"></div>
            <label class="form-label" for="lanJoinUrl">${esc(t('settings.serverAddress'))}</label>
            <input type="text" class="form-input" id="lanJoinUrl" autocomplete="off" spellcheck="false"
                placeholder="http://192.168.1.100:3847">
            <label class="form-label" for="lanJoinKey">${esc(t('settings.pairingKey'))}</label>
            <textarea class="form-input lan-key" id="lanJoinKey" rows="2" autocomplete="off" spellcheck="false"
                placeholder="${esc(t('settings.pairingKeyPlaceholder'))}"></textarea>
            <span class="form-hint">${esc(t('settings.clientKeyHint'))}</span>
            <div class="lan-join-actions">
                <button type="button" class="btn btn-primary" data-lan-action="join">${esc(t('settings.joinServerButton'))}</button>
                ${close}
            </div>
        </div>`;
    }

    findServers(button) {
        const list = document.getElementById('lanFoundServers');
        if (!list) return;
        return settingsBusy(button, async () => {
            list.innerHTML = `<p class="form-hint">${Utils.escapeHtml(t('settings.scanningNetwork'))}</p>`;
            try {
                this.foundServers = await TerminalLink.findServers();
            } catch (error) {
                this.foundServers = [];
                list.textContent = settingsErrorText(error);
                return;
            }
            this.drawFoundServers(list);
        });
    }

    // Each found server is a button that puts its address into the address field.
    drawFoundServers(list) {
        const esc = Utils.escapeHtml;
        if (this.foundServers.length === 0) {
            list.innerHTML = `<p class="form-hint">${esc(t('settings.noServersFound'))}</p>`;
            return;
        }
        list.innerHTML = this.foundServers.map((server, index) => `<button type="button" class="lan-found-server"
            data-lan-action="pick" data-index="${index}"><strong>${esc(server.name || server.url)}</strong>
            <code>${esc(server.url)}</code></button>`).join('');
    }

    pickServer(index) {
        const server = Number.isSafeInteger(index) ? (this.foundServers || [])[index] : undefined;
        const field = document.getElementById('lanJoinUrl');
        if (!server || !field) return;
        field.value = server.url;
        document.querySelectorAll('#lanFoundServers .lan-found-server').forEach((row) => {
            row.classList.toggle('selected', row.dataset.index === String(index));
        });
        const key = document.getElementById('lanJoinKey');
        if (key) key.focus();
    }

    // A refused join leaves the form as typed, so the user can mend the key or the address.
    joinServer(button) {
        const url = document.getElementById('lanJoinUrl').value.trim();
        const key = document.getElementById('lanJoinKey').value.trim();
        if (!url) {
            Toast.error(t('settings.serverAddressMissing'));
            return;
        }
        if (!key) {
            Toast.error(t('settings.pairingKeyMissing'));
            return;
        }
        return settingsBusy(button, async () => {
            let result;
            try {
                result = await TerminalLink.join(url, key);
            } catch (error) {
                Toast.error(settingsErrorText(error));
                return;
            }
            if (!result.success) {
                Toast.error(result.error);
                return;
            }
            TerminalLink.restart();
        });
    }
}
