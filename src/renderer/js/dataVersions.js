// What a page read last, kept with the change counters of the data it was read under, so that a
// page opened again reads its rows again only when they changed: on a large shop the product list
// takes longer to build and send than the page takes to draw it. The counters live in the
// database the terminal works on (the LAN server's, on a client terminal), so a change made at any
// terminal or by any path moves them.
// Defines: DataVersions.
// Uses:    window.api (data.versions).

'use strict';

const DataVersions = (() => {
    // A page that opens on one range and is then moved to another finds both on its next visit;
    // more are not kept, as a year of orders is large.
    const keptPerKey = 2;
    const kept = new Map(); // key -> [{ stamp, value }], the newest first

    // The counters named and what was asked, in one text; null when the counters cannot be read
    // (a LAN server of an older release), and then nothing is kept. Each read asks afresh: an
    // answer shared with a read begun before a write would hide that write.
    async function stampOf(counters, asked) {
        try {
            const answer = await window.api.data.versions();
            if (!answer || counters.some((name) => !Number.isSafeInteger(answer[name]))) return null;
            return [asked, ...counters.map((name) => `${name}:${answer[name]}`)].join(' ');
        } catch (error) {
            return null;
        }
    }

    return {
        // READ's answer, or an answer kept under KEY when READ asked for the same ASKED (a date
        // range, say) and none of COUNTERS ("catalogue", "stock", "orders", "customers") moved
        // since. A failed READ keeps nothing.
        async read(key, counters, read, asked = '') {
            const stamp = await stampOf(counters, asked);
            const entries = kept.get(key) || [];
            const entry = entries.find((candidate) => candidate.stamp === stamp);
            if (stamp !== null && entry) return entry.value;
            const value = await read();
            if (stamp !== null) {
                const others = entries.filter((candidate) => !candidate.stamp.startsWith(`${asked} `));
                kept.set(key, [{ stamp, value }, ...others].slice(0, keptPerKey));
            }
            return value;
        },

        // Drops everything kept, as at the program's start: the pages' speed bench times a first
        // visit after it.
        forget() {
            kept.clear();
        },
    };
})();
