// Page-test support: a page on a loaded machine, as a busy shop computer runs it.
//
//   PAGE_LOADS -> ['throttled', 'busy']
//   withPageLoad(page, load, body) -> Promise<body's value>
//     Runs body() with the page under LOAD, then takes the load off again (also when body
//     throws, so that the tab is handed on as it was found):
//       'throttled'  the processor six times slower for the page: its renderer process is let run
//                    one part of the time and stopped the other five
//       'busy'       the page's main thread blocked 150 ms at a time, every 5 ms, so that keys
//                    wait and arrive late and together
//     LOAD null runs body() as it is.
//   underLoad(load) -> text
//     The words a test name ends with for LOAD: '' for none.

import { Worker } from 'node:worker_threads';

export const PAGE_LOADS = ['throttled', 'busy'];

const THROTTLE_RATE = 6;
const THROTTLE_RUN_MS = 4;
const BUSY_BLOCK_MS = 150;
const BUSY_EVERY_MS = 5;

// Chromium's own throttle (CDP's Emulation.setCPUThrottlingRate) holds the renderer's main thread
// by spinning in it, so a throttled page kept a core busy for as long as its test ran, idle or not:
// the throttled files cost the suite more processor time than any others. Stopping the whole
// renderer process and letting it go again slows the page as much and costs no processor while
// it is stopped. A worker thread keeps the beat, so that the test's own work cannot stretch it.
const DUTY_CYCLE = `
const { parentPort, workerData } = require('node:worker_threads');
const { pid, runMs, stopMs, ended } = workerData;
const flag = new Int32Array(ended);
let told = false;
const signal = (name) => { try { process.kill(pid, name); return true; } catch { return false; } };
while (Atomics.load(flag, 0) === 0 && signal('SIGCONT')) {
  Atomics.wait(flag, 0, 0, runMs);
  if (Atomics.load(flag, 0) !== 0 || !signal('SIGSTOP')) break;
  if (!told) {
    parentPort.postMessage('stopped');
    told = true;
  }
  Atomics.wait(flag, 0, 0, stopMs);
}
signal('SIGCONT');
`;

// The process id of the renderer that runs PAGE: the browser names its renderers and the processor
// time each has used, and the one whose time grows while the page spins is the page's. The other
// tabs of a test file's browser are idle, so one spin tells; a loaded machine may need another.
const SPIN_MS = 200;
const SPINS = 10;

async function rendererOf(page) {
  const cdp = await page.context().browser().newBrowserCDPSession();
  try {
    const cpuTimes = async () => new Map((await cdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((process) => process.type === 'renderer').map((process) => [process.id, process.cpuTime]));
    for (let spin = 0; spin < SPINS; spin++) {
      const before = await cpuTimes();
      await page.evaluate((ms) => { const end = performance.now() + ms; while (performance.now() < end); }, SPIN_MS);
      const grown = [...await cpuTimes()].map(([pid, time]) => [pid, time - (before.get(pid) ?? 0)])
        .sort((a, b) => b[1] - a[1]);
      const [[pid, most], [, next] = [0, 0]] = grown;
      if (most >= 0.05 && next <= most / 4) return pid;
    }
    throw new Error('the page\'s renderer process was not told apart from the others');
  } finally {
    await cdp.detach();
  }
}

async function throttle(page) {
  const ended = new SharedArrayBuffer(4);
  const beat = new Worker(DUTY_CYCLE, {
    eval: true,
    workerData: { pid: await rendererOf(page), runMs: THROTTLE_RUN_MS, stopMs: THROTTLE_RUN_MS * (THROTTLE_RATE - 1), ended },
  });
  let failure = null;
  beat.once('error', (error) => { failure = error; });
  const exited = new Promise((resolve) => beat.once('exit', resolve));
  // The page is slow from the first time it is stopped, not from when the worker was asked for;
  // a beat that ended before it (the renderer gone, no right to stop it) would leave the test
  // running on a page that is not slowed at all.
  const stopped = await Promise.race([new Promise((resolve) => beat.once('message', () => resolve(true))), exited.then(() => false)]);
  if (!stopped) throw new Error(`the page's renderer process could not be stopped to slow it${failure ? `: ${failure.message}` : ''}`);
  return async () => {
    const flag = new Int32Array(ended);
    Atomics.store(flag, 0, 1);
    Atomics.notify(flag, 0);
    await exited;
  };
}

// The main thread is blocked by a synchronous request that the test answers only after the block:
// to the page it is the same as long work of its own, yet no processor spins while it waits. A
// loop spinning on the clock would keep a core busy for as long as a busy test runs, which cost
// the suite more processor time than any other part of it.
const BUSY_PATH = '/busy-page-block';

async function keepBusy(page) {
  const hold = (route) => {
    setTimeout(() => route.fulfill({ contentType: 'text/plain', body: '' }).catch(() => {}), BUSY_BLOCK_MS);
  };
  await page.route(`**${BUSY_PATH}`, hold);
  await page.evaluate(([path, every]) => {
    window.__busyLoop = setInterval(() => {
      const block = new XMLHttpRequest();
      block.open('GET', path, false);
      block.send();
    }, every);
  }, [BUSY_PATH, BUSY_EVERY_MS]);
  return async () => {
    await page.evaluate(() => clearInterval(window.__busyLoop));
    await page.unroute(`**${BUSY_PATH}`, hold);
  };
}

const LOADS = { throttled: throttle, busy: keepBusy };

const LOAD_NAMES = { throttled: ', on a processor six times slower', busy: ', on a page whose main thread is busy' };

export function underLoad(load) {
  return load ? LOAD_NAMES[load] : '';
}

export async function withPageLoad(page, load, body) {
  if (!load) return body();
  const takeOff = await LOADS[load](page);
  try {
    return await body();
  } finally {
    await takeOff();
  }
}
