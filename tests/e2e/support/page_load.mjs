// Page-test support: a page on a loaded machine, as a busy shop computer runs it.
//
//   PAGE_LOADS -> ['throttled', 'busy']
//   withPageLoad(page, load, body) -> Promise<body's value>
//     Runs body() with the page under LOAD, then takes the load off again (also when body
//     throws, so that the tab is handed on as it was found):
//       'throttled'  the browser's processor six times slower for the page (CDP's CPU throttling)
//       'busy'       the page's main thread blocked 150 ms at a time, every 5 ms, by a loop of
//                    its own, so that keys wait and arrive late and together
//     LOAD null runs body() as it is.
//   underLoad(load) -> text
//     The words a test name ends with for LOAD: '' for none.

export const PAGE_LOADS = ['throttled', 'busy'];

const THROTTLE_RATE = 6;
const BUSY_BLOCK_MS = 150;
const BUSY_EVERY_MS = 5;

async function throttle(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE_RATE });
  return async () => {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  };
}

async function keepBusy(page) {
  await page.evaluate(([block, every]) => {
    window.__busyLoop = setInterval(() => {
      const end = performance.now() + block;
      while (performance.now() < end);
    }, every);
  }, [BUSY_BLOCK_MS, BUSY_EVERY_MS]);
  return () => page.evaluate(() => clearInterval(window.__busyLoop));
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
