import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bookId } from '../../frontend/platform/book-keys';
import { makePdf } from './fixture-files';
import { PelioDriver, clickOn, inPage, toastText } from './harness';

const driver = new PelioDriver();
beforeAll(() => driver.start());
afterAll(() => driver.stop());
driver.retryFromTheSameData();



const words = (count: number, word: string) => Array.from({ length: count }, (_, i) => `${word}${i}`).join(' ');

const CONTROL = '\uE009';
const ENTER = '\uE007';

/** Presses the keys together, as a chord, and lets them go in reverse order. */
async function pressChord(browser: Browser, ...keys: string[]): Promise<void> {
  const down = keys.map((value) => ({ type: 'keyDown' as const, value }));
  const up = [...keys].reverse().map((value) => ({ type: 'keyUp' as const, value }));
  await browser.performActions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
  await browser.releaseActions();
}

async function typeKeys(browser: Browser, text: string): Promise<void> {
  for (const key of text) await pressChord(browser, key);
}

/** Runs a palette command the way a reader does: Ctrl+K, the words, Enter. */
async function paletteCommand(browser: Browser, words: string): Promise<void> {
  await pressChord(browser, CONTROL, 'k');
  await browser.waitUntil(() => browser.execute(() => document.activeElement?.id === 'palette-input'), { timeout: 5_000 });
  await typeKeys(browser, words);
  await pressChord(browser, ENTER);
}

const pageShown = (browser: Browser, page: number, total: number) =>
  browser.waitUntil(
    async () =>
      (await browser.$('#page-input').getValue()) === String(page) && (await browser.$('#page-total').getText()) === `/ ${total}`,
    { timeout: 15_000, timeoutMsg: `page ${page} of ${total} not shown` },
  );

const numberedPdf = (name: string, pages: number) =>
  makePdf({ pages: Array.from({ length: pages }, (_, i) => [`${name} page ${i + 1}`]) });

describe('first start', () => {
  it('offers a fresh profile the sample text, which opens as a plain text book', async () => {
    await driver.session([], async (browser) => {
      await browser.waitUntil(async () => (await browser.$('#sample-offer').isDisplayed()), { timeout: 10_000 });
      expect(await browser.$('#sample-offer').getText()).toBe('PDF · EPUB · TXT · DOCX · try a sample');
      await clickOn(browser, '#sample-offer .sample-link');
      // The title line names the book; each chapter opening starts a page.
      await browser.waitUntil(
        () => browser.execute(() => (document.getElementById('txt-viewer')?.textContent ?? '').includes('by Herman Melville')),
        { timeout: 10_000 },
      );
      expect(await browser.execute(() => document.getElementById('book-title')?.textContent)).toBe('MOBY-DICK');
      expect(await browser.$('#page-total').getText()).toBe('/ 4');
      expect(await browser.execute(() => localStorage.getItem('pelio_seen_sample'))).toBe('1');
    });
    await driver.session([], async (browser) => {
      await browser.waitUntil(() => browser.execute(() => localStorage.getItem('pelio_seen_sample') === '1'));
      await browser.pause(1000);
      expect(await browser.$('#sample-offer').isExisting()).toBe(false);
    });
  });
});


describe('reading position and settings across books and restarts', () => {
  it('keeps each book on its own page when books change within 3 s, and keeps settings after a restart', async () => {
    const first = join(driver.home, 'first-book.txt');
    const second = join(driver.home, 'second-book.txt');
    writeFileSync(first, words(3000, 'alpha'));
    writeFileSync(second, words(1500, 'beta'));
    const ids = {
      first: bookId('first-book.txt', statSync(first).size),
      second: bookId('second-book.txt', statSync(second).size),
    };

    await driver.session([], async (browser) => {
      await inPage(browser, async (p, books) => {
        await p.libPut({ id: books.first, name: 'first-book.txt', fileType: 'txt', lastPage: 1 });
        await p.libPut({ id: books.second, name: 'second-book.txt', fileType: 'txt', lastPage: 1 });
      }, ids);
    });

    const secondText = words(1500, 'beta');
    await driver.session([first], async (browser) => {
      await browser.waitUntil(async () => (await browser.$('#page-total').getText()) === '/ 5', { timeout: 10_000 });
      await browser.waitUntil(() => inPage(browser, (p) => p.state._libId), { timeout: 5_000 });
      await inPage(browser, (p) => {
        p.writeSetting('pelio_font_size', '19');
      });
      const pageInput = await browser.$('#page-input');
      await pageInput.setValue('5');
      await browser.keys('Enter');
      await browser.waitUntil(async () => (await browser.execute(() => document.getElementById('stat-pct')?.textContent)) === '100%');

      // The second book arrives within the 3 s of the first book's position save.
      await browser.executeAsync(
        (name: string, text: string, done: () => void) => {
          void fetch('pelio://app/blob/new', { method: 'POST', body: text })
            .then((r) => r.json())
            .then(({ blobId, size }: { blobId: string; size: number }) => {
              const bytes = { blobId, size, url: `pelio://app/blob/${blobId}` };
              void window.loadFile!({ name, size, read: async () => bytes as never });
              done();
            });
        },
        'second-book.txt',
        secondText,
      );
      await browser.waitUntil(async () => (await browser.$('#page-total').getText()) === '/ 3', { timeout: 10_000 });
      await browser.waitUntil(() => inPage(browser, (p) => p.state._libId), { timeout: 5_000 });
      await browser.waitUntil(() =>
        browser.execute(
          () =>
            !document.getElementById('loading-overlay')!.classList.contains('visible') &&
            (document.getElementById('txt-viewer')?.textContent ?? '').includes('Page 1 of 3'),
        ),
      );
      await browser.$('#next-btn').click();
      await browser.waitUntil(async () => (await browser.$('#page-input').getValue()) === '2');
      await browser.pause(3500);
      const pages = await inPage(browser, async (p, books) => {
        const a = await p.libGet(books.first);
        const b = await p.libGet(books.second);
        return [a?.lastPage, b?.lastPage];
      }, ids);
      expect(pages).toEqual([5, 2]);
    });

    await driver.session([], async (browser) => {
      expect(await browser.execute(() => localStorage.getItem('pelio_font_size'))).toBe('19');
      const lastPage = await inPage(browser, async (p, books) => (await p.libGet(books.first))?.lastPage, ids);
      expect(lastPage).toBe(5);
    });
  });
});

describe('command palette', () => {
  it('Ctrl+K, "12", Enter goes to page 12', async () => {
    const path = join(driver.files, 'twenty-pages.pdf');
    writeFileSync(path, numberedPdf('Twenty', 20));
    await driver.session([path], async (browser) => {
      await pageShown(browser, 1, 20);
      await paletteCommand(browser, '12');
      await pageShown(browser, 12, 20);
      expect(await browser.$('#palette-backdrop').isDisplayed()).toBe(false);
    });
  });
});

describe('open-book tabs', () => {
  /** The open tabs as the settings file keeps them: what a restart reads. */
  const storedTabIds = (): string[] => {
    const file = join(driver.home, 'data', 'pelio-settings.json');
    if (!existsSync(file)) return [];
    const stored = (JSON.parse(readFileSync(file, 'utf8')) as Record<string, unknown>).pelio_open_tabs;
    const list = typeof stored === 'string' ? (JSON.parse(stored) as unknown) : stored;
    return Array.isArray(list) ? (list as { id: string }[]).map((tab) => tab.id) : [];
  };

  it('two saved books come back as tabs after a restart, and each tab reopens its book at its page', async () => {
    const books = [
      { path: join(driver.files, 'atlas-of-rivers.pdf'), pages: 12, readTo: 7 },
      { path: join(driver.files, 'book-of-hours.pdf'), pages: 9, readTo: 4 },
    ];
    const ids: string[] = [];
    for (const book of books) {
      writeFileSync(book.path, numberedPdf('Tabbed', book.pages));
      await driver.session([book.path], async (browser) => {
        await pageShown(browser, 1, book.pages);
        await paletteCommand(browser, 'save to library');
        expect(await toastText(browser, 'Saved to library ✓')).toBe('Saved to library ✓');
        const id = (await inPage(browser, (p) => p.state._libId))!;
        ids.push(id);
        // Where the reader left off, as the library keeps it.
        await inPage(browser, async (p, at) => {
          const record = (await p.libGet(at.id))!;
          await p.libPut({ ...record, lastPage: at.page });
        }, { id, page: book.readTo });
        // The session ends without the window's own close, so the tab list must have reached the file.
        await browser.waitUntil(async () => storedTabIds().includes(id), { timeout: 10_000, timeoutMsg: 'the tab never reached the settings file' });
      });
    }

    await driver.session([], async (browser) => {
      const tab = (id: string) => `#tab-strip .book-tab[data-tab-id="${id}"]`;
      await browser.waitUntil(async () => (await browser.$(tab(ids[0]!)).isExisting()) && (await browser.$(tab(ids[1]!)).isExisting()), {
        timeout: 10_000,
        timeoutMsg: 'the tabs did not come back',
      });
      expect(await browser.$(tab(ids[0]!)).getAttribute('title')).toBe('Atlas Of Rivers');
      expect(await browser.$(tab(ids[1]!)).getAttribute('title')).toBe('Book Of Hours');
      await clickOn(browser, tab(ids[0]!));
      await pageShown(browser, 7, 12);
      await clickOn(browser, tab(ids[1]!));
      await pageShown(browser, 4, 9);
      expect(await browser.$(tab(ids[1]!)).getAttribute('aria-selected')).toBe('true');
      // The keys as the X server sends them: Ctrl+Shift+Tab arrives as ISO_Left_Tab, which the page never sees itself.
      execFileSync('xdotool', ['key', 'ctrl+shift+Tab']);
      await pageShown(browser, 7, 12);
      execFileSync('xdotool', ['key', 'ctrl+Tab']);
      await pageShown(browser, 4, 9);
    });
  });
});
