// Page-test support: where a test file's time goes, for finding what makes the suite slow.
//
//   timed(phase, work) -> Promise    awaits WORK (a promise) and, when TILLORA_E2E_TIMINGS is
//                                     set, adds its duration to PHASE's total
//   With TILLORA_E2E_TIMINGS=1 the file prints, when its last test has ended, one line to
//   stderr:
//     e2e-timings FILE total=S host-start=S/N database=S/N page-load=S/N start-up=S/N ...
//   S the seconds spent in the phase, N how often it ran; what the totals leave over is the
//   tests' own work and waits.

import { after } from 'node:test';
import { basename } from 'node:path';
import { performance } from 'node:perf_hooks';

const enabled = Boolean(process.env.TILLORA_E2E_TIMINGS);
const phases = new Map();
const fileStarted = performance.now();

if (enabled) {
  after(() => {
    const seconds = (ms) => (ms / 1000).toFixed(1);
    const total = performance.now() - fileStarted;
    const parts = [...phases].map(([phase, { ms, count }]) => `${phase}=${seconds(ms)}/${count}`);
    process.stderr.write(`e2e-timings ${basename(process.argv[1] ?? '?')} total=${seconds(total)} ${parts.join(' ')}\n`);
  });
}

export async function timed(phase, work) {
  if (!enabled) return work;
  const started = performance.now();
  try {
    return await work;
  } finally {
    const entry = phases.get(phase) ?? { ms: 0, count: 0 };
    entry.ms += performance.now() - started;
    entry.count += 1;
    phases.set(phase, entry);
  }
}
