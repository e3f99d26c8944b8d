// A barcode scanner that types like a keyboard, told from a person by its speed: a burst of keys
// less than 100 ms apart, ending with Enter. From the burst's fourth code key on, the keys are
// held back from the field, so that a scan does not run the field's listeners. A burst that ends
// without a scan (it pauses, another key comes, or its scan finds nothing) gives the held keys
// back to the field as if typed, so fast typing loses nothing; a scan puts the field back as it
// was before the burst.
// Defines: ScanBurst, window.ScanBurst.
// Uses:    Utils (utils.js).

'use strict';

const SCAN_BURST_KEY_GAP_MS = 100;
const SCAN_BURST_MIN_CHARS = 4;
const SCAN_BURST_IDLE_MS = 500;

// Keys that type nothing and leave a burst as it is (a scanner presses Shift for capitals).
const SCAN_BURST_SILENT_KEYS = new Set(['Shift', 'CapsLock', 'Control', 'Alt', 'AltGraph', 'Meta', 'Dead', 'Process', 'Unidentified']);

// Types TEXT into FIELD as a person would: at the caret, over the selection, within its
// maxlength, with the input event that its listeners wait for. A field without a caret (a number
// field) takes the text at its end, or not at all when the text would not be a number.
function scanBurstType(field, text) {
    if (!field.isConnected || field.disabled || field.readOnly || text === '') return;
    const previous = field.value;
    const start = field.selectionStart;
    if (start === null) {
        field.value = previous + text;
        if (field.value !== previous + text) {
            field.value = previous;
            return;
        }
    } else {
        const end = field.selectionEnd;
        const room = field.maxLength >= 0 ? field.maxLength - (previous.length - (end - start)) : text.length;
        const kept = text.slice(0, Math.max(0, room));
        if (kept === '') return;
        field.setRangeText(kept, start, end, 'end');
    }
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
        this.holds = !this.passesThrough(target);
        this.field = this.holds && Utils.isTextField(target) ? target : null;
        this.before = this.field
            ? { value: this.field.value, start: this.field.selectionStart, end: this.field.selectionEnd } : null;
    }

    // The burst as a scan: its field is put back as it was before the burst. Answers the code
    // and giveBack(), which types the whole burst into the field after all, for a scan that
    // turned out to name nothing.
    takeScan() {
        const { code, typed, field, before } = this;
        this.reset();
        if (field) {
            field.value = before.value;
            if (before.start !== null) field.setSelectionRange(before.start, before.end);
        }
        return { code, giveBack: () => { if (field) scanBurstType(field, typed); } };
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
