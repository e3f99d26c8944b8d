// Joining this terminal to a LAN server and leaving it again: the one road that the first-run
// wizard, the settings page's Multi-Computer card and the connection screens all take, so a
// terminal joins only once a server of this system has answered at the address and accepted the
// key, whichever screen the key was typed on. The stored connection settings change in a single
// command at the end; until then a client keeps the server it had.
// Defines: TerminalLink (findServers, checkServer, join, saveKey, leave, restart).
// Uses:    window.api (api-bridge.js).

'use strict';

const TerminalLink = {
    // The servers the quick search finds on this network, the last one joined first; each an
    // object with at least `url` and usually `name`.
    async findServers() {
        const found = await window.api.connection.quickScan();
        return Array.isArray(found)
            ? found.filter((server) => server && typeof server === 'object' && typeof server.url === 'string')
            : [];
    },

    // Whether a server of this system answers at URL: { success, serverName } or
    // { success: false, error }.
    checkServer(url) {
        return window.api.connection.testServer(url);
    },

    // Joins the server at URL with KEY. Resolves with { success: true, serverName } once both are
    // stored, or { success: false, error } when no server answers there (nothing is stored);
    // rejects with the backend's text when the server refuses the key (nothing is stored either).
    async join(url, key) {
        const test = await this.checkServer(url);
        if (!test || test.success !== true) {
            return { success: false, error: (test && test.error) || 'Server not responding' };
        }
        const switched = await window.api.connection.setMode('client', url, key);
        if (!switched || switched.success !== true) {
            return { success: false, error: (switched && switched.error) || 'Failed to connect to server' };
        }
        return { success: true, serverName: test.serverName || url };
    },

    // A new key for the server this client already has; stored only once that server accepts
    // it, else rejects with the backend's text.
    saveKey(key) {
        return window.api.connection.setMode('client', null, key);
    },

    // Back to a terminal of its own on its own data; the server's address and key are forgotten.
    leave() {
        return window.api.connection.setMode('standalone');
    },

    // Every page starts again in the terminal's new role.
    restart() {
        location.reload();
    },
};

window.TerminalLink = TerminalLink;
