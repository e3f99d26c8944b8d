// Page-test support: a page on a loaded machine, as a busy shop computer runs it.
//
//   PAGE_LOADS -> ['throttled', 'busy']
//   withPageLoad(page, load, body) -> Promise<body's value>
//     Runs body() with the page under LOAD, then takes the load off again (also when body
//     throws, so that the tab is handed on as it was found):
//       'throttled'  the browser's processor six times slower for the page (CDP's CPU throttling)
//       'busy'       the page's main thread blocked 150 ms at a time, every 5 ms, so that keys
//                    wait and arrive late and together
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
