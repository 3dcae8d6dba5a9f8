import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { median, pageReady, startDriver, timeUntil } from './webdriver-session.mjs';

const home = mkdtempSync(join(tmpdir(), 'pelio-bench-reader-'));
const seconds = (ms) => ms / 1000;
const OPENS_AGAIN = 9;
const QUIET_AFTER_ANALYSIS_MS = 3500;
let driver;
const launch = (args) => driver.session(args);

/** Start of an empty reader, to take away from the timings of a start with a file. */
async function baseline() {
  const t0 = performance.now();
  const browser = await launch([]);
  const ms = await timeUntil(browser, pageReady, t0);
  await browser.deleteSession();
  return ms;
}

async function pdfPageShown() {
  const browser = await launch([process.env.BENCH_PDF]);
  await browser.waitUntil(() => browser.execute(() => !!document.querySelector('.pdf-page-view[data-page="1"] img')?.complete), { timeout: 180_000, interval: 20 });
  // The open ends with the word count of the whole text; zoom steps are timed after it, on their own.
  await browser.waitUntil(() => browser.execute(() => (document.getElementById('stat-words')?.textContent ?? '—') !== '—'), { timeout: 180_000, interval: 20 });
  const times = [];
  for (let i = 0; i < 4; i++) {
    // One zoom step re-draws page 1: from the click to the decoded image on screen.
    const ms = await browser.executeAsync((button, done) => {
      const old = document.querySelector('.pdf-page-view img');
      const t = performance.now();
      document.getElementById(button).click();
      const watch = () => {
        const image = document.querySelector('.pdf-page-view[data-page="1"] img');
        if (image && image !== old && image.complete && image.naturalWidth > 0) done(performance.now() - t);
        else requestAnimationFrame(watch);
      };
      watch();
    }, i % 2 ? 'zoom-out-btn' : 'zoom-in-btn');
    times.push(ms);
  }
  await browser.deleteSession();
  return median(times);
}

/**
 * Waits until the last open's completion work is over: its analysis
 * published and shown, so that the next open is timed alone and not
 * alongside the previous book's analysis.
 */
async function quietReader(browser) {
  await browser.waitUntil(() => browser.execute(() => window.__pelioPlatform?.state.nlp != null), { timeout: 120_000, interval: 50 });
  await new Promise((r) => setTimeout(r, QUIET_AFTER_ANALYSIS_MS));
}

async function epubTimes(start) {
  const t0 = performance.now();
  const browser = await launch([process.env.BENCH_EPUB]);
  const firstDisplay = await timeUntil(browser, () => {
    const s = window.__pelioPlatform?.state;
    return !!s && s.fileType === 'epub' && s.totalPages === 50 && s.currentPage === 1 && !!document.querySelector('#epub-container *');
  }, t0);
  // Display, contents list and the book's text ready in the reader (the
  // analysis that follows is measured by bench/analysis.sh).
  const wholeOpen = await timeUntil(browser, () => {
    const s = window.__pelioPlatform?.state;
    return !!s && s.fileType === 'epub' && s.fullText.length > 500_000 && document.querySelectorAll('#toc-list .toc-item').length > 0;
  }, t0);
  const next = [];
  // In the running reader, the same book opened again from its file: the
  // open as a user makes it once the window is up (no first frame of a
  // fresh web view to wait for). It ends where the open marks its text step
  // done (display and contents come before it); the page is watched only to
  // check that state, so the watch's frame timing does not count.
  const again = [];
  for (let i = 0; i < OPENS_AGAIN; i++) {
    await quietReader(browser);
    again.push(await browser.executeAsync((done) => {
      const file = window.__pelioPlatform.state.currentFile;
      performance.clearMarks();
      const t = performance.now();
      void window.loadFile(file);
      const watch = () => {
        const s = window.__pelioPlatform.state;
        const [textDone] = performance.getEntriesByName('epub:text');
        const whole = !!textDone && s.fullText.length > 500_000 && document.querySelectorAll('#toc-list .toc-item').length > 0;
        if (whole) done(textDone.startTime - t);
        else requestAnimationFrame(watch);
      };
      watch();
    }));
  }
  for (let i = 0; i < 5; i++) {
    const ms = await browser.executeAsync((done) => {
      const s = window.__pelioPlatform.state;
      const target = s.currentPage + 1;
      const t = performance.now();
      document.getElementById('next-btn').click();
      const watch = () => (s.currentPage === target ? done(performance.now() - t) : requestAnimationFrame(watch));
      watch();
    });
    next.push(ms);
  }
  // Five font-size changes in a row, as a slider drag makes them: time until
  // the section on screen shows the last size, against one section display.
  const sizes = [];
  const sectionShown = [];
  for (let i = 0; i < 3; i++) {
    sectionShown.push(await browser.executeAsync((done) => {
      const view = document.querySelector('foliate-view');
      const shown = () => view?.renderer?.getContents()[0];
      const from = shown()?.index;
      const t = performance.now();
      document.getElementById('next-btn').click();
      const watch = () => {
        const now = shown();
        if (now && now.index !== from && now.doc.body?.getBoundingClientRect().height > 0) done(performance.now() - t);
        else requestAnimationFrame(watch);
      };
      watch();
    }));
  }
  for (let i = 0; i < 3; i++) {
    sizes.push(await browser.executeAsync((last, done) => {
      const slider = () => document.getElementById('font-size-slider');
      if (!slider()) document.getElementById('type-drawer-btn').click();
      const shownSize = () => {
        const view = document.querySelector('foliate-view');
        const doc = view?.renderer?.getContents()[0]?.doc;
        return doc ? doc.defaultView.getComputedStyle(doc.body).fontSize : '';
      };
      const t = performance.now();
      for (let size = last - 4; size <= last; size++) {
        slider().value = String(size);
        slider().dispatchEvent(new Event('input'));
      }
      const watch = () => (shownSize() === `${last}px` ? done(performance.now() - t) : requestAnimationFrame(watch));
      watch();
    }, i % 2 === 0 ? 22 : 17));
  }
  const steps = await browser.execute(() =>
    performance.getEntriesByType('mark').filter((mark) => mark.name.startsWith('epub:')).map((mark) => [mark.name, mark.startTime]));
  await browser.deleteSession();
  if (process.env.BENCH_EPUB_STEPS) console.log(`epub open steps (ms since the page started): ${steps.map(([name, at]) => `${name.slice(5)} ${at.toFixed(0)}`).join(', ')}`);
  return { firstDisplay: firstDisplay - start, wholeOpen: wholeOpen - start, next: median(next), openAgain: median(again), fontSizes: median(sizes), sectionShown: median(sectionShown) };
}

try {
  driver = await startDriver(home);
  const start = median([await baseline(), await baseline(), await baseline()]);
  // BENCH_PDF unset: the EPUB part alone.
  const page = process.env.BENCH_PDF ? await pdfPageShown() : null;
  const epub = await epubTimes(start);
  const mutool = Number(process.env.MUTOOL_PAGE);
  const pandoc = Number(process.env.PANDOC_EPUB);
  if (page !== null) console.log(`pdf page 1 re-drawn after a zoom step and shown in the window: ours ${seconds(page).toFixed(3)} s, peer mutool draw ${mutool.toFixed(3)} s, ratio ${(seconds(page) / mutool).toFixed(2)} (goal <= 1.5)`);
  console.log(`epub (50 sections of 20 KB) open to first display: ${seconds(epub.firstDisplay).toFixed(3)} s after the reader's own start`);
  console.log(`epub next section shown: ${epub.next.toFixed(0)} ms (median of 5)`);
  console.log(`epub font size changed five times: last size shown after ${epub.fontSizes.toFixed(0)} ms (median of 3), ratio to one section display (${epub.sectionShown.toFixed(0)} ms) ${(epub.fontSizes / epub.sectionShown).toFixed(2)} (goal <= 2)`);
  console.log(`epub whole open (display, contents, text) in the running reader: ours ${seconds(epub.openAgain).toFixed(3)} s (median of ${OPENS_AGAIN}), peer pandoc -t plain ${pandoc.toFixed(3)} s, ratio ${(seconds(epub.openAgain) / pandoc).toFixed(3)} (goal <= 0.1)`);
  console.log(`epub whole open from the command line, after the reader's own start: ours ${seconds(epub.wholeOpen).toFixed(3)} s, ratio ${(seconds(epub.wholeOpen) / pandoc).toFixed(3)}`);
} finally {
  driver?.stop();
  rmSync(home, { recursive: true, force: true });
}
