import { statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bookId } from '../../frontend/platform/book-keys';
import { PelioDriver, inPage } from './harness';

const driver = new PelioDriver();
beforeAll(() => driver.start());
afterAll(() => driver.stop());
driver.retryFromTheSameData();



const words = (count: number, word: string) => Array.from({ length: count }, (_, i) => `${word}${i}`).join(' ');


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
