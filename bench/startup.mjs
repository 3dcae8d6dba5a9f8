import { existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { median, pageReady, startDriver } from './webdriver-session.mjs';

const RUNS = 5;
const ROUND_TRIPS = 1000;
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const home = mkdtempSync(join(tmpdir(), 'pelio-bench-'));

let driver;
const session = (browserName, binary, args) => driver.session(args, binary, browserName);

async function pelioStart() {
  const t0 = performance.now();
  const browser = await session('Pelio', process.env.PELIO_BINARY, []);
  await browser.waitUntil(() => browser.execute(pageReady), { interval: 10 });
  const elapsed = performance.now() - t0;
  return { browser, elapsed };
}

// A highlight list of 4.5 MB (the web view's settings map refuses a single
// value of 5 million characters): the page's share of a write is the
// synchronous map write; the file is written by the host off the page's thread.
async function measureSettingsSave(browser) {
  const file = join(home, 'data', 'pelio-settings.json');
  const size = 4.5 * 1024 * 1024;
  const pageMs = await browser.execute((length) => {
    const value = JSON.stringify([{ id: 'h', text: 'x'.repeat(length - 40) }]);
    const t = performance.now();
    localStorage.setItem('pelio_highlights', value);
    return performance.now() - t;
  }, size);
  const t0 = performance.now();
  while (!(existsSync(file) && statSync(file).size > size - 100)) {
    if (performance.now() - t0 > 30000) throw new Error('settings file never written');
    await new Promise((r) => setTimeout(r, 5));
  }
  return { pageMs, fileMs: performance.now() - t0 };
}

async function miniBrowserStart() {
  const t0 = performance.now();
  const browser = await session('MiniBrowser', MINIBROWSER, ['about:blank']);
  await browser.url('about:blank');
  await browser.waitUntil(() => browser.execute(() => document.readyState === 'complete'), { interval: 10 });
  const elapsed = performance.now() - t0;
  await browser.deleteSession();
  return elapsed;
}

try {
  driver = await startDriver(home);
  const ours = [];
  const peer = [];
  let roundTrip = 0;
  let settingsSave = null;
  for (let i = 0; i < RUNS; i++) {
    peer.push(await miniBrowserStart());
    const { browser, elapsed } = await pelioStart();
    ours.push(elapsed);
    if (i === RUNS - 1) {
      // The page's clock is coarse, so calls are timed in batches of 50 and
      // the median batch gives the per-call figure.
      roundTrip = await browser.executeAsync((count, done) => {
        const batches = [];
        const batch = async () => {
          const t = Date.now();
          for (let i = 0; i < 50; i++) await window.PelioNative.invoke('blob_release', { blobId: 'none' });
          batches.push((Date.now() - t) / 50);
        };
        (async () => {
          for (let n = 0; n < count / 50; n++) await batch();
          done(batches.sort((a, b) => a - b)[Math.floor(batches.length / 2)]);
        })();
      }, ROUND_TRIPS);
    }
    if (i === RUNS - 1) settingsSave = await measureSettingsSave(browser);
    await browser.deleteSession();
  }
  const o = median(ours) / 1000;
  const p = median(peer) / 1000;
  console.log(`cold start to first command: ours ${o.toFixed(2)} s, peer MiniBrowser blank page ${p.toFixed(2)} s, ratio ${(o / p).toFixed(2)} (goal <= 1.5)`);
  console.log(`settings map with a 4.5 MB highlight list: page thread ${settingsSave.pageMs.toFixed(1)} ms (map write), file on disk ${settingsSave.fileMs.toFixed(0)} ms later (host, off the page's thread)`);
  console.log(`bridge command round trip (worker pool, median per call over ${ROUND_TRIPS} calls): ${roundTrip.toFixed(3)} ms`);
} finally {
  driver?.stop();
  rmSync(home, { recursive: true, force: true });
}
