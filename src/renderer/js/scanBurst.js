// A barcode scanner that types like a keyboard, told from a person by its speed: a burst of keys
// less than 100 ms apart, ending with Enter. From the burst's fourth code key on, the keys are
// held back from a field with a caret, so that a scan does not run the field's listeners. A burst
// that ends without a scan (it pauses, another key comes, or its scan finds nothing) gives the
// held keys back at the caret as if typed, so fast typing loses nothing; a scan puts the field
// back as it was before the burst. A field without a caret (a number, date or list field) is
// never held back from: a text given back to it could read otherwise than typed (a number field
// reads "12." as "12"), so it takes every key as typed and only a scan that is used puts it back.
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

// Whether keys held back from FIELD can be given back exactly: only at a caret.
function scanBurstHasCaret(field) {
    return typeof field.selectionStart === 'number';
}

// Types TEXT into FIELD, a field with a caret, as a person would: at the caret, over the
// selection, within its maxlength, with the input event that its listeners wait for.
function scanBurstType(field, text) {
    if (!field.isConnected || field.disabled || field.readOnly || text === '') return;
    const start = field.selectionStart;
    const end = field.selectionEnd;
    const room = field.maxLength >= 0 ? field.maxLength - (field.value.length - (end - start)) : text.length;
    const kept = text.slice(0, Math.max(0, room));
    if (kept === '') return;
    field.setRangeText(kept, start, end, 'end');
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: text }));
}

class ScanBurst {
    // isCodeKey(key): whether a typed character can be part of a scanned code.
    // passesThrough(target): whether the keys typed into TARGET are never held back nor put
    // back (the barcode field, where a scan is meant to land).
    constructor({ isCodeKey, passesThrough = () => false }) {
        this.isCodeKey = isCodeKey;
        this.passesThrough = passesThrough;
        this.timer = null;
        this.reset();
    }

    // Whether this Enter ends a scan.
    isScanEnd(event) {
        return event.key === 'Enter' && this.code.length >= SCAN_BURST_MIN_CHARS;
    }

    // Takes one keydown other than a scan's Enter. Answers whether the key belonged to a burst
    // already running, so that the page is to do nothing else with it.
    onKey(event) {
        if (SCAN_BURST_SILENT_KEYS.has(event.key) || event.isComposing) return false;
        const typesText = Array.from(event.key).length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
        // Any other key (Backspace, an arrow, a shortcut) or a key in another field ends the
        // burst before it acts.
        if (!typesText || event.target !== this.target) this.giveBack();
        if (!typesText) return false;
        if (!this.isCodeKey(event.key)) {
            // A space or a sign among a scan's keys keeps its place but is no part of the code.
            if (this.code === '') return false;
            this.takeKey(event);
            return true;
        }
        const now = Date.now();
        const continues = this.code !== '' && now - this.lastKeyTime < SCAN_BURST_KEY_GAP_MS;
        if (!continues) {
            this.giveBack();
            this.start(event.target);
        }
        this.code += event.key;
        this.lastKeyTime = now;
        clearTimeout(this.timer);
        this.timer = setTimeout(() => this.giveBack(), SCAN_BURST_IDLE_MS);
        this.takeKey(event);
        return continues;
    }

    // The key joins the burst's text, held back once the burst has enough code keys to be a scan.
    takeKey(event) {
        this.typed += event.key;
        if (this.holds && this.code.length >= SCAN_BURST_MIN_CHARS) event.preventDefault();
        else this.passed = this.typed.length;
    }

    start(target) {
        this.target = target;
        this.field = this.passesThrough(target) ? null : scanBurstField(target);
        this.holds = !this.passesThrough(target) && (!this.field || scanBurstHasCaret(this.field));
        this.before = this.field
            ? { value: this.field.value, start: this.field.selectionStart, end: this.field.selectionEnd } : null;
    }

    // The burst as a scan. A field with a caret is put back at once as it was before the burst.
    // Answers the code; putBack(), for a scan that was used, which puts back a field that took
    // every key; and giveBack(), for a scan that named nothing, which leaves every key of the
    // burst in the field after all.
    takeScan() {
        const { code, typed, field, before, holds } = this;
        this.reset();
        if (field && holds) {
            field.value = before.value;
            field.setSelectionRange(before.start, before.end);
        }
        return {
            code,
            // Written even when the value reads the same: a number field holding letters of a
            // payload reads as empty.
            putBack: () => {
                if (!field || holds || !field.isConnected) return;
                field.value = before.value;
                field.dispatchEvent(new Event('input', { bubbles: true }));
            },
            giveBack: () => { if (field && holds) scanBurstType(field, typed); },
        };
    }

    // The burst ends without a scan: the keys held back are typed into their field.
    giveBack() {
        const held = this.typed.slice(this.passed);
        const field = this.field;
        this.reset();
        if (field) scanBurstType(field, held);
    }

    // The burst forgotten with its held keys, for a field that goes away.
    reset() {
        clearTimeout(this.timer);
        this.timer = null;
        this.code = '';
        this.typed = '';
        this.passed = 0;
        this.lastKeyTime = 0;
        this.target = null;
        this.holds = false;
        this.field = null;
        this.before = null;
    }
}

window.ScanBurst = ScanBurst;
