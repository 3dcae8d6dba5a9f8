import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makePdf } from './fixture-files';
import { PelioDriver } from './harness';

const driver = new PelioDriver();
let pdfPath: string;
const pdfBytes = makePdf({ title: 'First Book', pages: Array.from({ length: 6 }, (_, i) => [`Page ${i + 1} of the first book`]) });
const secondText = Array.from({ length: 1500 }, (_, i) => `word${i % 50}`).join(' ');

/** About 650,000 characters in paragraphs; "Galatz" is only in one sentence at 95 % of the text. */
function longChronicle(): string {
  const paragraphs = Array.from({ length: 2600 }, (_, i) =>
    [
      `Entry ${i} of the chronicle: the travellers rode on through the valley while the weather held fair.`,
      'The horses were tired, the inn was still far away, and nobody spoke of the river or the mountains.',
      i === 2470 ? 'At last the party came down the river to Galatz by night.' : 'They counted the milestones and wrote down every one of them.',
    ].join(' '),
  );
  return paragraphs.join('\n\n') + '\n';
}

beforeAll(async () => {
  await driver.start();
  pdfPath = join(driver.files, 'first_book.pdf');
  writeFileSync(pdfPath, pdfBytes);
});
afterAll(() => driver.stop());
driver.retryFromTheSameData();

const overlayGone = (browser: Browser) =>
  browser.waitUntil(() => browser.execute(() => !document.getElementById('loading-overlay')!.classList.contains('visible')), {
    timeout: 10_000,
  });

/** Goes to a page through the page field, as a reader typing it would. */
async function goTo(browser: Browser, page: string): Promise<void> {
  const field = await browser.$('#page-input');
  await field.setValue(page);
  await browser.keys('Enter');
  await pageShown(browser, page);
}

const pageShown = (browser: Browser, page: string) =>
  browser.waitUntil(async () => (await browser.$('#page-input').getValue()) === page, { timeout: 10_000 });

const shownFile = (browser: Browser) => browser.execute(() => window.__pelioPlatform!.state.currentFile?.name ?? '');

/** The "Recent sessions" list as text: "# title" rows and "date | duration" rows. */
const sessionRows = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('#session-list > *')].map((row) =>
      row.classList.contains('session-row')
        ? `${row.querySelector('.session-date')!.textContent} | ${row.querySelector('.session-meta')!.textContent}`
        : `# ${row.textContent}`,
    ),
  );

/** Opens a text the page hands to the host, as a file chosen in the open dialog would be. */
const openText = (browser: Browser, name: string, text: string) =>
  browser.executeAsync(
    (fileName: string, body: string, done: () => void) => {
      void fetch('pelio://app/blob/new', { method: 'POST', body })
        .then((r) => r.json())
        .then(({ blobId, size }: { blobId: string; size: number }) => {
          const bytes = { blobId, size, url: `pelio://app/blob/${blobId}` };
          void window.loadFile!({ name: fileName, size, read: async () => bytes as never });
          done();
        });
    },
    name,
    text,
  );

describe('reading sessions and downloads', () => {
  it('lists both books read after a restart, stores the session running at close, downloads a book', async () => {
    const settingsFile = join(driver.home, 'data', 'pelio-settings.json');
    const browser = await driver.launch([pdfPath], undefined, { keepSavePrompt: true });
    try {
      const save = await browser.$('.save-prompt .dialog-btn-primary');
      await save.waitForDisplayed({ timeout: 30_000 });
      await save.click();
      await browser.waitUntil(() => browser.execute(() => Boolean(window.__pelioPlatform!.state._libId)), { timeout: 10_000 });
      await overlayGone(browser);
      await goTo(browser, '3');

      await openText(browser, 'second-book.txt', secondText);
      await browser.waitUntil(async () => (await browser.$('#page-total').getText()) === '/ 3', { timeout: 10_000 });
      await browser.waitUntil(() => browser.execute(() => (document.getElementById('txt-viewer')?.textContent ?? '').includes('word1')));
      await overlayGone(browser);
      await goTo(browser, '2');
      await browser.waitUntil(async () => (await sessionRows(browser))[1] === 'Now | 1 min', { timeout: 5_000 });
      const live = await sessionRows(browser);
      expect(live.slice(0, 3)).toEqual(['# Second Book', 'Now | 1 min', '# First Book']);
      expect(live[3]).toMatch(/^Today \S.* \| 0 min · p\.3$/);

      // The window is closed while the second book's session runs.
      // Straight through the protocol: the client's own command goes on to look for another window.
      const { hostname, port } = browser.options;
      await fetch(`http://${hostname}:${port}/session/${browser.sessionId}/window`, { method: 'DELETE' });
      await browser.waitUntil(() => existsSync(settingsFile) && readFileSync(settingsFile, 'utf8').includes('pelio_sess_second-book.txt'), {
        timeout: 10_000,
        timeoutMsg: 'the session running at close never reached the settings file',
      });
    } finally {
      await browser.deleteSession().catch(() => undefined);
    }

    await driver.session([], async (again) => {
      await again.waitUntil(async () => (await sessionRows(again)).length === 4, { timeout: 10_000 });
      const rows = await sessionRows(again);
      expect(rows[0]).toBe('# Second Book');
      expect(rows[1]).toMatch(/^Today \S.* \| 0 min · p\.2$/);
      expect(rows[2]).toBe('# First Book');
      expect(rows[3]).toMatch(/^Today \S.* \| 0 min · p\.3$/);

      // The first book's row opens it from the library; its file is handed back twice.
      await again.$('button.session-book=First Book').click();
      await pageShown(again, '3');
      await overlayGone(again);
      const downloads = join(driver.home, 'downloads');
      for (const expected of ['first_book.pdf', 'first_book (1).pdf']) {
        await again.$('#menu-btn').click();
        const item = await again.$('#menu-download-file');
        await item.waitForClickable({ timeout: 5_000 });
        await item.click();
        await again.waitUntil(
          () => again.execute(() => document.querySelector('#download-notice.visible .download-notice-text')?.textContent ?? ''),
          { timeout: 10_000 },
        );
        expect(await again.execute(() => document.querySelector('#download-notice .download-notice-text')!.textContent)).toBe(
          `Downloaded ${expected}`,
        );
        expect(await again.$('#download-notice .download-notice-btn').getText()).toBe('Show in folder');
        expect(readFileSync(join(downloads, expected)).equals(pdfBytes)).toBe(true);
        await again.execute(() => document.getElementById('download-notice')!.classList.remove('visible'));
      }
      expect(readdirSync(downloads).sort()).toEqual(['first_book (1).pdf', 'first_book.pdf']);
    });
  });
  it("finds a word in the last tenth of a long library book, opens the page holding it with it marked, and lists each book's sessions under its own title", async () => {
    const chronicle = longChronicle();
    expect(chronicle.length).toBeGreaterThan(600_000);
    expect(chronicle.indexOf('Galatz') / chronicle.length).toBeGreaterThan(0.9);
    expect(chronicle.indexOf('Galatz')).toBe(chronicle.lastIndexOf('Galatz'));
    const chroniclePath = join(driver.files, 'long_chronicle.txt');
    writeFileSync(chroniclePath, chronicle);

    const browser = await driver.launch([chroniclePath], undefined, { keepSavePrompt: true });
    try {
      // The long book is saved to the library, its whole text with it.
      const save = await browser.$('.save-prompt .dialog-btn-primary');
      await save.waitForDisplayed({ timeout: 30_000 });
      await save.click();
      await browser.waitUntil(() => browser.execute(() => Boolean(window.__pelioPlatform!.state._libId)), { timeout: 10_000 });
      const chronicleId = await browser.execute(() => window.__pelioPlatform!.state._libId!);
      const chronicleTitle = await browser.execute(() => window.__pelioPlatform!.state.bookTitle);
      await browser.waitUntil(
        async () =>
          (await browser.execute((id: string) => window.__pelioPlatform!.readFullText(id).then((text) => text?.length ?? 0), chronicleId)) ===
          chronicle.length,
        { timeout: 15_000, timeoutMsg: 'the whole text was never stored' },
      );
      await overlayGone(browser);

      // Another book is open, not saved; the search across the library finds the word in the long book.
      await openText(browser, 'notes.txt', secondText);
      const skip = await browser.$('.save-prompt-layer .save-prompt-skip');
      await skip.waitForDisplayed({ timeout: 30_000 });
      await skip.click();
      await browser.waitUntil(() => browser.execute(() => (document.getElementById('txt-viewer')?.textContent ?? '').includes('word1')));
      await overlayGone(browser);
      await browser.keys(['Control', 'Shift', 'f']);
      await (await browser.$('#xsearch-modal')).waitForDisplayed({ timeout: 5_000 });
      await (await browser.$('#xsearch-input')).setValue('galatz');
      await browser.waitUntil(
        async () => (await browser.execute(() => document.getElementById('xs-status')!.textContent)) === '1 result in 1 book',
        { timeout: 15_000, timeoutMsg: 'the word in the last tenth was not found' },
      );
      const place = await browser.execute(() => document.querySelector('#xs-results .xs-hit-loc')!.textContent ?? '');
      expect(place).toMatch(/^p\. \d+$/);
      const page = place.slice('p. '.length);
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'long-search.png'));

      // The hit opens the long book at the page that holds the word, the word marked there.
      await (await browser.$('#xs-results .xs-hit')).click();
      await browser.waitUntil(async () => (await shownFile(browser)) === 'long_chronicle.txt', { timeout: 15_000 });
      await pageShown(browser, page);
      await browser.waitUntil(
        () => browser.execute(() => [...document.querySelectorAll('#txt-viewer mark.pelio-search')].map((mark) => mark.textContent).join()),
        { timeout: 10_000, timeoutMsg: 'the word was not marked on the page that opened' },
      );
      const landed = await browser.execute(() => ({
        marks: [...document.querySelectorAll('#txt-viewer mark.pelio-search')].map((mark) => mark.textContent),
        pageHolding: window.__pelioPlatform!.state.txtPages.findIndex((text) => text.includes('Galatz')) + 1,
      }));
      expect(landed).toEqual({ marks: ['Galatz'], pageHolding: Number(page) });
      // The page is scrolled to the hit: its mark is on screen.
      await browser.waitUntil(
        () =>
          browser.execute(() => {
            const mark = document.querySelector('#txt-viewer mark.pelio-search')!.getBoundingClientRect();
            const area = document.getElementById('canvas-area')!.getBoundingClientRect();
            return mark.top >= area.top && mark.bottom <= Math.min(area.bottom, window.innerHeight);
          }),
        { timeout: 5_000, timeoutMsg: 'the marked word is off screen' },
      );
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'long-search-landed.png'));

      // Long book, second book, long book again: each session is listed under its own book.
      await browser.waitUntil(async () => (await sessionRows(browser))[1] === 'Now | 1 min', { timeout: 10_000 });
      const rows = await sessionRows(browser);
      expect(rows.slice(0, 2)).toEqual([`# ${chronicleTitle}`, 'Now | 1 min']);
      expect(rows[2]).toMatch(/^Today \S.* \| 0 min$/);
      expect(rows[3]).toBe('# Notes');
      expect(rows[4]).toMatch(/^Today \S.* \| 0 min$/);
      const titles = rows.filter((row) => row.startsWith('# '));
      expect(new Set(titles).size).toBe(titles.length);
    } finally {
      await browser.deleteSession().catch(() => undefined);
    }
  });
});
