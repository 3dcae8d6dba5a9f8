import { statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bookId } from '../../frontend/platform/book-keys';
import { PelioDriver } from './harness';

const driver = new PelioDriver();
beforeAll(() => driver.start());
afterAll(() => driver.stop());

type Platform = NonNullable<Window['__pelioPlatform']>;

/** Runs a step in the page with its storage layer (sent as the driver's script). */
async function inPage<T, A = null>(browser: Browser, step: (p: Platform, arg: A) => T | Promise<T>, arg?: A): Promise<T> {
  const script = `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (${step.toString()})(window.__pelioPlatform, arguments[0]))
      .then((ok) => done({ ok: ok === undefined ? null : ok }), (error) => done({ error: String(error && error.message || error) }));`;
  const answer = (await browser.executeAsync(script, arg ?? null)) as { ok: T } | { error: string };
  if ('error' in answer) throw new Error(answer.error);
  return answer.ok;
}

const words = (count: number, word: string) => Array.from({ length: count }, (_, i) => `${word}${i}`).join(' ');

async function withPelio(args: string[], run: (browser: Browser) => Promise<void>) {
  const browser = await driver.launch(args);
  try {
    await run(browser);
  } finally {
    await browser.deleteSession().catch((error: unknown) => console.error('ending the session failed:', error));
  }
}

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

    await withPelio([], async (browser) => {
      await inPage(browser, async (p, books) => {
        await p.libPut({ id: books.first, name: 'first-book.txt', fileType: 'txt', lastPage: 1 });
        await p.libPut({ id: books.second, name: 'second-book.txt', fileType: 'txt', lastPage: 1 });
      }, ids);
    });

    const secondText = words(1500, 'beta');
    await withPelio([first], async (browser) => {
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

    await withPelio([], async (browser) => {
      expect(await browser.execute(() => localStorage.getItem('pelio_font_size'))).toBe('19');
      const lastPage = await inPage(browser, async (p, books) => (await p.libGet(books.first))?.lastPage, ids);
      expect(lastPage).toBe(5);
    });
  });
});
