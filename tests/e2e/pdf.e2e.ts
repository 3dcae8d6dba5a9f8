import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makePdf } from './fixture-files';
import { PelioDriver, toastText } from './harness';

const pageLines = (count: number) =>
  Array.from({ length: count }, (_, i) => [`Page ${i + 1} heading`, 'Quick brown fox jumps over the lazy dog']);

const driver = new PelioDriver();
const files = driver.files;

beforeAll(() => driver.start());
afterAll(() => driver.stop());
driver.retryFromTheSameData();


/** Page numbers of the page views shown, top to bottom, once the overlay is gone. */
const shownPages = (browser: Browser) =>
  browser.execute(() =>
    document.getElementById('loading-overlay')!.classList.contains('visible')
      ? null
      : [...document.querySelectorAll<HTMLElement>('#canvas-area .pdf-page-view')].map((view) => Number(view.dataset.page)),
  );

async function waitForPages(browser: Browser, expected: number[]): Promise<void> {
  await browser.waitUntil(async () => JSON.stringify(await shownPages(browser)) === JSON.stringify(expected), {
    timeout: 10_000,
    timeoutMsg: `expected pages ${expected.join(',')}, saw ${JSON.stringify(await shownPages(browser))}`,
  });
}

/** Types page numbers into the page field one after the other, without waiting in between. */
const enterPages = (browser: Browser, pages: number[]) =>
  browser.execute((list: number[]) => {
    const input = document.getElementById('page-input') as HTMLInputElement;
    for (const page of list) {
      input.value = String(page);
      input.dispatchEvent(new Event('change'));
    }
  }, pages);

/** Clicks "Next page" `count` times in one go, as fast as a page can take clicks. */
const clickNext = (browser: Browser, count: number) =>
  browser.execute((n: number) => {
    for (let i = 0; i < n; i++) document.getElementById('next-btn')!.click();
  }, count);

const pageField = (browser: Browser) => browser.execute(() => (document.getElementById('page-input') as HTMLInputElement).value);

describe('PDF documents', () => {
  it('opens fitted to width, selects words, follows the outline, turns pages and shows spreads', async () => {
    const path = join(files, 'seven_pages.pdf');
    writeFileSync(
      path,
      makePdf({
        title: '  Seven Page Sample ',
        pages: pageLines(7),
        outline: [
          { title: 'Opening', page: 1 },
          { title: 'Middle part', page: 3, children: [{ title: 'Deep section', page: 5 }] },
          { title: 'Ending', page: 7 },
        ],
      }),
    );
    await driver.session([path], async (browser) => {
      await waitForPages(browser, [1]);
      expect(await browser.execute(() => document.getElementById('book-title')!.textContent)).toBe('Seven Page Sample');
      expect(await browser.execute(() => document.getElementById('page-total')!.textContent)).toBe('/ 7');

      // Fit to width at open: (area width − 64) ÷ 612, and the page shown at 612 × 792 times that.
      const fit = await browser.execute(() => {
        const area = document.getElementById('canvas-area')!;
        const view = area.querySelector('.pdf-page-view')!.getBoundingClientRect();
        return { area: area.clientWidth, label: document.getElementById('zoom-val')!.textContent, width: view.width, height: view.height };
      });
      const zoom = Math.min(2.5, Math.max(0.4, (fit.area - 64) / 612));
      expect(fit.label).toBe(`${Math.round(zoom * 100)}%`);
      expect(fit.width).toBeCloseTo(612 * zoom, 0);
      expect(fit.height).toBeCloseTo(792 * zoom, 0);

      // Each word's span covers the word's box as the core reports it.
      const geometry = await browser.executeAsync((done: (v: unknown) => void) => {
        const view = document.querySelector<HTMLElement>('.pdf-page-view')!;
        const layer = view.querySelector<HTMLElement>('.pdf-text-layer')!;
        const docId = decodeURIComponent(view.querySelector('img')!.src.split('/pdf/')[1]!.split('/')[0]!);
        const span = [...layer.querySelectorAll('span')].find((s) => s.textContent === 'brown ')!;
        window
          .PelioNative!.invoke('pdf_words', { docId, page: 1 })
          .then((words) => {
            const word = (words as { lines: { text: string; x0: number; y0: number; x1: number; y1: number }[][] }).lines
              .flat()
              .find((w) => w.text === 'brown ')!;
            const at = layer.getBoundingClientRect();
            const glyphs = document.createRange();
            glyphs.setStart(span.firstChild!, 0);
            glyphs.setEnd(span.firstChild!, 'brown'.length);
            // Across: the characters without the trailing blank; down: the span's line box.
            const across = glyphs.getBoundingClientRect();
            const down = span.getBoundingClientRect();
            done({
              layerPage: layer.dataset.page,
              span: [across.left - at.left, down.top - at.top, across.width, down.height],
              word: [word.x0, word.y0, word.x1 - word.x0, word.y1 - word.y0],
              gapBetweenLines: layer.textContent!.includes('heading Quick'),
            });
          })
          .catch((error: Error) => done(error.message));
      });
      const { layerPage, span, word, gapBetweenLines } = geometry as {
        layerPage: string;
        span: number[];
        word: number[];
        gapBetweenLines: boolean;
      };
      expect(layerPage).toBe('1');
      expect(gapBetweenLines).toBe(true);
      // The word's characters (without the trailing blank) cover its box on the page image.
      span.forEach((value, i) => expect(Math.abs(value - word[i]! * zoom)).toBeLessThan(0.5));

      // The user selects a word on the page by double-clicking it.
      const brown = await browser.$(() =>
        [...document.querySelectorAll<HTMLElement>('.pdf-text-layer span')].find((s) => s.textContent === 'brown ')!,
      );
      await brown.doubleClick();
      expect((await browser.execute(() => window.getSelection()!.toString())).trim()).toBe('brown');

      // The contents list holds the outline, nested entries indented, and goes to the entry's page.
      const entries = await browser.execute(() =>
        [...document.querySelectorAll<HTMLElement>('#toc-list .toc-item')].map((e) => `${e.className}|${e.textContent}`),
      );
      expect(entries).toEqual(['toc-item|Opening', 'toc-item|Middle part', 'toc-item lvl2|Deep section', 'toc-item|Ending']);
      await (await browser.$('#toc-list button.toc-item[data-page="5"]')).click();
      await waitForPages(browser, [5]);
      expect(await pageField(browser)).toBe('5');

      // Five quick page turns: one page view, the last page asked for.
      await enterPages(browser, [2, 6, 3, 7, 4]);
      await waitForPages(browser, [4]);
      await browser.pause(800);
      expect(await shownPages(browser)).toEqual([4]);
      expect(await pageField(browser)).toBe('4');

      // Spread mode: the page and the next one above each other; on the last page of an odd document only that page.
      await enterPages(browser, [7]);
      await waitForPages(browser, [7]);
      await (await browser.$('#spread-btn')).click();
      await browser.pause(500);
      await waitForPages(browser, [7]);
      await enterPages(browser, [6]);
      await waitForPages(browser, [6, 7]);
      const stacked = await browser.execute(() => {
        const [upper, lower] = [...document.querySelectorAll('.pdf-page-view')].map((v) => v.getBoundingClientRect());
        return lower!.top - upper!.bottom;
      });
      expect(stacked).toBeCloseTo(12, 0);
      await (await browser.$('#prev-btn')).click();
      await waitForPages(browser, [4, 5]);
    });
  });

  it('reports a file that is no PDF with the sanitised reason and the drop zone', async () => {
    const broken = join(files, 'broken.pdf');
    writeFileSync(broken, 'These bytes are plain text, not a PDF at all.\n');
    await driver.session([broken], async (browser) => {
      const toast = () => browser.execute(() => document.getElementById('toast')!.textContent ?? '');
      await browser.waitUntil(async () => (await toast()).startsWith('Error opening PDF: '), { timeout: 10_000 });
      expect(await toast()).not.toContain(files);
      expect(await browser.$('#drop-zone').isDisplayed()).toBe(true);
      expect(await browser.execute(() => document.getElementById('loading-overlay')!.classList.contains('visible'))).toBe(false);
    });
  });

  it('gives up on a page that never finishes: Cancel stops the open, or it opens with that page saying so', async () => {
    const path = join(files, 'endless_first_page.pdf');
    writeFileSync(path, makePdf({ pages: pageLines(2), endlessPage: 1 }));
    const overlayShown = (browser: Browser) =>
      browser.execute(() => document.getElementById('loading-overlay')!.classList.contains('visible'));

    await driver.session([path], async (browser) => {
      await browser.waitUntil(async () => (await browser.$('#loading-msg').getText()) === 'Extracting text…', {
        timeout: 10_000,
      });
      await (await browser.$('#loading-cancel')).click();
      expect(await overlayShown(browser)).toBe(false);
      expect(await browser.$('#drop-zone').isDisplayed()).toBe(true);
      expect(await browser.execute(() => document.getElementById('book-title')!.textContent)).toBe('Drop a book to begin');
    });

    await driver.session([path], async (browser) => {
      // Past the per-page limit the text of page 1 is a gap and its drawing is given up.
      await browser.waitUntil(async () => JSON.stringify(await shownPages(browser)) === '[1]', { timeout: 40_000 });
      const first = await browser.execute(() => {
        const view = document.querySelector<HTMLElement>('#canvas-area .pdf-page-view')!;
        return { text: view.querySelector('.pdf-page-error')?.textContent, image: view.querySelector('img') !== null };
      });
      expect(first).toEqual({ text: 'This page could not be displayed', image: false });
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'pdf-endless-page.png'));
      await enterPages(browser, [2]);
      await waitForPages(browser, [2]);
      expect(await browser.execute(() => document.querySelector('#canvas-area .pdf-page-view img') !== null)).toBe(true);
    });
  });

  it('asks for the password of a locked PDF, lets the user try again and keeps the password nowhere', async () => {
    const plain = join(files, 'plain.pdf');
    const locked = join(files, 'locked_notes.pdf');
    writeFileSync(plain, makePdf({ pages: pageLines(2) }));
    execFileSync('mutool', ['clean', '-E', 'aes-128', '-U', 'opal-sesame', '-O', 'owner-key', plain, locked]);

    await driver.session([locked], async (browser) => {
      const answer = async (password: string) => {
        const field = await browser.$('#input-layer-field');
        await field.waitForDisplayed({ timeout: 10_000 });
        expect(await field.getAttribute('type')).toBe('password');
        await field.setValue(password);
        await browser.keys('Enter');
      };
      await answer('guess');
      await browser.waitUntil(async () => (await browser.$('.input-prompt').getText()).startsWith('That password'), {
        timeout: 10_000,
      });
      await answer('opal-sesame');
      await waitForPages(browser, [1]);
      expect(await browser.execute(() => document.getElementById('page-total')!.textContent)).toBe('/ 2');
    });

    // Nothing the reader wrote (settings, library, logs) holds the password.
    const written = (folder: string): string[] =>
      readdirSync(folder).flatMap((name) => {
        const path = join(folder, name);
        return statSync(path).isDirectory() ? written(path) : [path];
      });
    const holders = written(driver.home).filter((path) => readFileSync(path).includes('opal-sesame'));
    expect(holders).toEqual([]);
  });

  it('ends the password prompt with its open: Cancel behind it closes it, its own Cancel leaves the empty header', async () => {
    const plain = join(files, 'plain_for_cancel.pdf');
    const locked = join(files, 'locked_cancelled.pdf');
    writeFileSync(plain, makePdf({ pages: pageLines(1) }));
    execFileSync('mutool', ['clean', '-E', 'aes-128', '-U', 'opal-sesame', '-O', 'owner-key', plain, locked]);
    const emptyReader = (browser: Browser) =>
      browser.execute(() => ({
        prompt: document.getElementById('input-layer-field') !== null,
        dropZone: !document.getElementById('drop-zone')!.classList.contains('hidden'),
        title: document.getElementById('book-title')!.textContent,
      }));
    const promptShown = async (browser: Browser) => (await browser.$('#input-layer-field')).waitForDisplayed({ timeout: 10_000 });

    // The overlay's "Cancel", reached from the prompt with the keyboard.
    await driver.session([locked], async (browser) => {
      await promptShown(browser);
      for (let i = 0; i < 40; i++) {
        if (await browser.execute(() => document.activeElement?.id === 'loading-cancel')) break;
        await browser.keys('Tab');
      }
      await browser.keys('Enter');
      await browser.waitUntil(async () => !(await emptyReader(browser)).prompt, { timeout: 10_000 });
      expect(await emptyReader(browser)).toEqual({ prompt: false, dropZone: true, title: 'Drop a book to begin' });
    });

    // The prompt's own "Cancel": the file is refused and nothing of it stays in the header.
    await driver.session([locked], async (browser) => {
      await promptShown(browser);
      await (await browser.$('.input-box .dialog-actions .dialog-btn:not(.dialog-btn-primary)')).click();
      expect(await toastText(browser, 'Error opening PDF: The PDF is password-protected')).toBe(
        'Error opening PDF: The PDF is password-protected',
      );
      expect(await emptyReader(browser)).toEqual({ prompt: false, dropZone: true, title: 'Drop a book to begin' });
    });
  });

  it('lists every few pages of a PDF without an outline and keeps the file-name title over a short one', async () => {
    const thirty = join(files, 'thirty_pages.pdf');
    writeFileSync(thirty, makePdf({ title: 'AB', pages: pageLines(30) }));
    await driver.session([thirty], async (browser) => {
      await waitForPages(browser, [1]);
      expect(await browser.execute(() => document.getElementById('book-title')!.textContent)).toBe('Thirty Pages');
      const entries = await browser.execute(() =>
        [...document.querySelectorAll<HTMLElement>('#toc-list .toc-item .toc-label')].map((e) => e.textContent),
      );
      expect(entries).toEqual(Array.from({ length: 15 }, (_, i) => `Page ${2 * i + 1}`));

      // Five clicks on "Next page" with no wait between them move five pages.
      await clickNext(browser, 5);
      await waitForPages(browser, [6]);
      expect(await pageField(browser)).toBe('6');

      await (await browser.$('#toc-list button.toc-item[data-page="29"]')).click();
      await waitForPages(browser, [29]);
      // Fifty clicks near the end stop on the last page, shown alone.
      await clickNext(browser, 50);
      await waitForPages(browser, [30]);
      await browser.pause(300);
      expect(await shownPages(browser)).toEqual([30]);
      expect(await pageField(browser)).toBe('30');

      // Zoomed wider than the area, the page scrolls over its whole width.
      await browser.execute(() => {
        for (let i = 0; i < 20; i++) document.getElementById('zoom-in-btn')!.click();
      });
      await browser.waitUntil(async () => (await browser.execute(() => document.getElementById('zoom-val')!.textContent)) === '300%');
      await waitForPages(browser, [30]);
      const reach = await browser.execute(() => {
        const area = document.getElementById('canvas-area')!;
        const view = () => area.querySelector('.pdf-page-view')!.getBoundingClientRect();
        const box = area.getBoundingClientRect();
        area.scrollLeft = 0;
        const leftEdge = view().left - box.left;
        area.scrollLeft = area.scrollWidth;
        const rightEdge = box.left + area.clientWidth - view().right;
        return { wider: view().width > area.clientWidth, leftEdge, rightEdge };
      });
      expect(reach.wider).toBe(true);
      expect(reach.leftEdge).toBeGreaterThanOrEqual(0);
      expect(reach.rightEdge).toBeGreaterThanOrEqual(0);
    });
  });
});
