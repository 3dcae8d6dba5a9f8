import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { forgetPagesAhead } from '../../frontend/reader/comic/comic-pages';
import { advanceComicToken, renderCBZPage } from '../../frontend/reader/comic/render-comic-page';
import { nextPage, prevPage, registerNavigator } from '../../frontend/reader/navigation';
import { state } from '../../frontend/shared/state';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

/** Image decodes the test finishes by hand, by page URL. */
const decodes = new Map<string, () => void>();
const finish = async (n: number) => {
  decodes.get(`pelio://app/comic/comic7/${n}`)!();
  await new Promise((r) => setTimeout(r, 0));
};
const shownPage = () => document.querySelector<HTMLImageElement>('#txt-viewer .comic-page img')?.src ?? null;

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  decodes.clear();
  forgetPagesAhead();
  // jsdom decodes no images: each decode waits until the test finishes it.
  Object.defineProperty(HTMLImageElement.prototype, 'decode', {
    configurable: true,
    value(this: HTMLImageElement) {
      return new Promise<void>((done) => decodes.set(this.src, done));
    },
  });
  registerNavigator('comic', { show: renderCBZPage });
  Object.assign(state, {
    fileType: 'cbz',
    currentPage: 1,
    totalPages: 4,
    _cbzFiles: ['1.png', '2.png', '10.png', '11.png'],
    _cbzZip: 'comic7',
    _cbzTooLarge: [],
    _libId: null,
  });
});
afterEach(() => {
  advanceComicToken();
  delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
});

describe('comic pages', () => {
  it('moves one page per quick turn and never lets a late image replace a newer page', async () => {
    nextPage();
    nextPage();
    nextPage();
    expect(state.currentPage).toBe(4);
    expect((document.getElementById('page-input') as HTMLInputElement).value).toBe('4');

    await finish(4);
    expect(shownPage()).toBe('pelio://app/comic/comic7/4');
    await finish(2);
    await finish(3);
    expect(shownPage()).toBe('pelio://app/comic/comic7/4');

    prevPage();
    expect(state.currentPage).toBe(3);
    await finish(3);
    expect(shownPage()).toBe('pelio://app/comic/comic7/3');
  });

  it('fetches the next page ahead and shows it without waiting again', async () => {
    void renderCBZPage(1);
    await finish(1);
    expect(decodes.has('pelio://app/comic/comic7/2')).toBe(true);
    await finish(2);
    await renderCBZPage(2);
    expect(shownPage()).toBe('pelio://app/comic/comic7/2');
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(false);
  });

  it('says a page is too large to show instead of fetching it', async () => {
    state._cbzTooLarge = [3];
    void renderCBZPage(1);
    await finish(1);
    await renderCBZPage(3);
    expect(state.currentPage).toBe(3);
    expect(decodes.has('pelio://app/comic/comic7/3')).toBe(false);
    expect(shownPage()).toBeNull();
    expect(document.querySelector('#txt-viewer')!.textContent).toBe('page 3 is too large to show');
    expect(document.getElementById('toast')!.textContent).toBe('page 3 is too large to show');
    // The page fetched ahead of the message does not replace it.
    await finish(2);
    expect(shownPage()).toBeNull();
  });

  it('ignores pages outside the book and a book without an archive', async () => {
    await renderCBZPage(5);
    await renderCBZPage(0);
    state._cbzZip = null;
    await renderCBZPage(2);
    expect(state.currentPage).toBe(1);
    expect(decodes.size).toBe(0);
  });
});
