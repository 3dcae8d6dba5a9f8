// The library view in the real window: time from the library button to the
// first painted cards, for a small and a large library made by
// bench/library.sh, and the memory of the web process once it shows.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { median, pageReady, startDriver } from './webdriver-session.mjs';

const RUNS = 3;

/** Resident memory (MiB) of the web processes of the Pelio using this data folder. */
function webProcessMemory(home) {
  const pids = execFileSync('pgrep', ['-f', 'WebKitWebProcess'], { encoding: 'utf8' }).trim().split('\n').filter(Boolean);
  let kib = 0;
  for (const pid of pids) {
    let environ = '';
    try {
      environ = readFileSync(`/proc/${pid}/environ`, 'latin1');
    } catch {
      continue;
    }
    if (!environ.split('\0').includes(`PELIO_HOME=${home}`)) continue;
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    kib += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  }
  return kib / 1024;
}

async function firstPaint(home, expected) {
  const driver = await startDriver(home);
  const times = [];
  let memory = 0;
  let cards = 0;
  try {
    for (let run = 0; run < RUNS; run++) {
      const browser = await driver.session([]);
      await browser.waitUntil(() => browser.execute(pageReady), { timeout: 30_000, interval: 10 });
      // The user opens the library once the window has settled: wait for the
      // start-up work to finish (ten frames in a row without a long gap).
      await browser.executeAsync((done) => {
        let last = performance.now();
        let calm = 0;
        const frame = (now) => {
          calm = now - last < 50 ? calm + 1 : 0;
          last = now;
          if (calm >= 10) done();
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      });
      // From the click to the frame after the first cards are in the page.
      const result = await browser.executeAsync((done) => {
        const t = performance.now();
        document.getElementById('library-btn').click();
        const watch = () => {
          if (document.querySelector('.lib-card')) requestAnimationFrame(() => done(performance.now() - t));
          else requestAnimationFrame(watch);
        };
        watch();
      });
      times.push(result);
      // Later cards are built as the user scrolls; the view must hold at
      // least the first slice, or every book of a small library.
      await new Promise((r) => setTimeout(r, 1000));
      cards = await browser.execute(() => document.querySelectorAll('.lib-card').length);
      if (cards < Math.min(expected, 60)) throw new Error(`only ${cards} cards were shown`);
      if (run === RUNS - 1) {
        await new Promise((r) => setTimeout(r, 1000));
        memory = webProcessMemory(home);
      }
      await browser.deleteSession();
    }
  } finally {
    driver.stop();
  }
  return { ms: median(times), memory, cards };
}

const small = await firstPaint(process.env.SMALL_HOME, Number(process.env.SMALL_COUNT));
const large = await firstPaint(process.env.LARGE_HOME, Number(process.env.LARGE_COUNT));
console.log(
  `library view first paint: ${process.env.LARGE_COUNT} books ${large.ms.toFixed(0)} ms, ` +
    `${process.env.SMALL_COUNT} books ${small.ms.toFixed(0)} ms, ratio ${(large.ms / small.ms).toFixed(2)} (goal <= 2)`,
);
console.log(
  `web process memory with the library shown: ${process.env.LARGE_COUNT} books ${large.memory.toFixed(0)} MiB (${large.cards} cards built), ` +
    `${process.env.SMALL_COUNT} books ${small.memory.toFixed(0)} MiB (${small.cards} cards built)`,
);
