// A barcode scanner that types like a keyboard, told from a person by its speed: at least four
// code keys less than 100 ms apart, ended by Enter within the 500 ms a burst is kept after its
// last key. No key is ever held back: each reaches the
// field it was typed in at once, whatever the speed or the machine's load. A burst found at its
// Enter to be a scan is taken back out of its field, which gets its value and caret from before
// the burst again, with an input event so that its listeners read that value; a burst that ends
// otherwise (it pauses, another key comes, another field) stays in its field as typed. The gaps
// are timed by the keys' own time stamps, when each was pressed: a busy page that handles a
// person's keys late and all together does not take them for a scan.
// Defines: ScanBurst, window.ScanBurst.
// Uses:    Utils (utils.js).

'use strict';

const SCAN_BURST_KEY_GAP_MS = 100;
const SCAN_BURST_MIN_CHARS = 4;
const SCAN_BURST_IDLE_MS = 500;

// Keys that type nothing and leave a burst as it is (a scanner presses Shift for capitals).
const SCAN_BURST_SILENT_KEYS = new Set(['Shift', 'CapsLock', 'Control', 'Alt', 'AltGraph', 'Meta', 'Dead', 'Process', 'Unidentified']);

// The field whose value a burst into TARGET changes, or null (a button, the page).
function scanBurstField(target) {
    return Boolean(target) && (Utils.isTextField(target) || target.tagName === 'SELECT') ? target : null;
}

// FIELD's value and caret, or null for no field.
function scanBurstState(field) {
    if (!field) return null;
    const caret = typeof field.selectionStart === 'number';
    return { value: field.value, start: caret ? field.selectionStart : null, end: caret ? field.selectionEnd : null };
}

// Sets FIELD to STATE (from scanBurstState) with the input event its listeners wait for. The
// value is written even when it reads the same: a number field holding letters reads as empty.
function scanBurstRestore(field, state) {
    if (!field || !field.isConnected) return;
    field.value = state.value;
    if (state.start !== null) field.setSelectionRange(state.start, state.end);
    field.dispatchEvent(new Event('input', { bubbles: true }));
}

class ScanBurst {
    // isCodeKey(key): whether a typed character can be part of a scanned code.
    // passesThrough(target): whether a scan into TARGET stays there (the barcode field, where a
    // scan is meant to land, and which its page empties itself).
    constructor({ isCodeKey, passesThrough = () => false }) {
        this.isCodeKey = isCodeKey;
        this.passesThrough = passesThrough;
        this.reset();
    }

    // Whether this Enter ends a scan: it follows the burst's keys in the same place, before the
    // burst is forgotten.
    isScanEnd(event) {
        return event.key === 'Enter' && this.code.length >= SCAN_BURST_MIN_CHARS && event.target === this.target &&
            event.timeStamp - this.lastKeyTime < SCAN_BURST_IDLE_MS;
    }

    // Watches one keydown other than a scan's Enter; the key goes on to its field as it is.
    onKey(event) {
        if (SCAN_BURST_SILENT_KEYS.has(event.key) || event.isComposing) return;
        const typesText = Array.from(event.key).length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
        // Any other key (Backspace, an arrow, a shortcut) or a key in another place ends the burst.
        if (!typesText || event.target !== this.target) this.reset();
        // A space or a sign among a scan's keys keeps the burst going but is no part of the code.
        if (!typesText || !this.isCodeKey(event.key)) return;
        if (this.code === '' || event.timeStamp - this.lastKeyTime >= SCAN_BURST_KEY_GAP_MS) this.start(event.target);
        this.code += event.key;
        this.lastKeyTime = event.timeStamp;
    }

    // A burst begins at a code key that has not reached its field yet: the field's state now is
    // its state from before the burst.
    start(target) {
        this.reset();
        this.target = target;
        this.field = this.passesThrough(target) ? null : scanBurstField(target);
        this.before = scanBurstState(this.field);
    }

    // The burst as a scan, taken back out of its field at once. Answers the code, and
    // keepTyped(), for a scan that named nothing, which puts the burst's keys back into the
    // field as they were typed, unless the field has changed since.
    takeScan() {
        const { code, field, before } = this;
        const typed = scanBurstState(field);
        this.reset();
        scanBurstRestore(field, before);
        return {
            code,
            keepTyped: () => { if (field && field.value === before.value) scanBurstRestore(field, typed); },
        };
    }

    // The burst forgotten, at its end or for a field that goes away.
    reset() {
        this.code = '';
        this.lastKeyTime = 0;
        this.target = null;
        this.field = null;
        this.before = null;
    }
}

window.ScanBurst = ScanBurst;
