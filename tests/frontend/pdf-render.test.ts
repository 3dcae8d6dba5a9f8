import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { nextPage, registerNavigator } from '../../frontend/reader/navigation';
import { MSG_PAGE_FAILED } from '../../frontend/reader/pdf/page-view';
import { adoptPdf } from '../../frontend/reader/pdf/pdf-document';
import { pdfNavigator } from '../../frontend/reader/pdf/pdf-navigator';
import { renderPDFPage } from '../../frontend/reader/pdf/render-page';
import { state } from '../../frontend/shared/state';

const markup = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');
const box = { x0: 0, y0: 0, width: 612, height: 792 };

/** Page images whose decoding the test finishes (or fails) page by page, in any order. */
const images = new Map<number, { done: () => void; fail: () => void }>();
const originalDecode = HTMLImageElement.prototype.decode;

function finishImage(page: number, outcome: 'done' | 'fail' = 'done'): void {
  const image = images.get(page);
  if (!image) throw new Error(`page ${page} was not requested`);
  images.delete(page);
  image[outcome]();
}

const wordRequests: number[] = [];
const settle = () => new Promise((resolveTimer) => setTimeout(resolveTimer, 0));
const shownPages = () =>
  [...document.querySelectorAll<HTMLElement>('#canvas-area .pdf-page-view')].map((view) => Number(view.dataset.page));

beforeEach(() => {
  document.documentElement.innerHTML = markup.replace(/<script[^>]*><\/script>/g, '');
  images.clear();
  HTMLImageElement.prototype.decode = function decode(this: HTMLImageElement) {
    const page = Number(/\/(\d+)\.png/.exec(this.src)?.[1]);
    return new Promise<void>((done, fail) => images.set(page, { done, fail: () => fail(new Error('EncodingError')) }));
  };
  // The host answers the word boxes of any page at once.
  wordRequests.length = 0;
  window.webkit = {
    messageHandlers: {
      pelio: {
        postMessage: async (message: string) => {
          const { args } = JSON.parse(message) as { args: { page: number } };
          wordRequests.push(args.page);
          const word = { text: `p${args.page}`, x0: 72, y0: 72, x1: 100, y1: 90 };
          return JSON.stringify({ page: args.page, bounds: { x0: 0, y0: 0, x1: 612, y1: 792 }, lines: [[word]] });
        },
      },
    },
  } as unknown as typeof window.webkit;
  adoptPdf({ docId: 'doc1', pageCount: 7, title: '', outline: [], pages: Array(7).fill(box) });
  state.fileType = 'pdf';
  state.totalPages = 7;
  state.currentPage = 1;
  state.spreadMode = false;
  state.zoom = 1;
});

afterEach(() => {
  HTMLImageElement.prototype.decode = originalDecode;
  delete window.webkit;
});

describe('renderPDFPage', () => {
  it('shows only the last of quick page turns, whatever order their images arrive in', async () => {
    const turns = [2, 6, 3, 7, 4].map((page) => renderPDFPage(page));
    await settle();
    for (const page of [4, 7, 2, 3, 6]) {
      finishImage(page);
      await settle();
    }
    await Promise.all(turns);
    expect(shownPages()).toEqual([4]);
    expect(state.currentPage).toBe(4);
    expect((document.getElementById('page-input') as HTMLInputElement).value).toBe('4');
    expect(document.querySelector('.pdf-text-layer')!.textContent).toBe('p4 ');
  });

  it('counts each of quick turns from the page asked for, and never turns past the last page', async () => {
    registerNavigator('pdf', pdfNavigator);
    const finishAll = async () => {
      for (let i = 0; i < 200 && images.size > 0; i++) {
        finishImage([...images.keys()][0]!);
        await settle();
      }
    };
    for (let i = 0; i < 5; i++) nextPage();
    expect(state.currentPage).toBe(6);
    await finishAll();
    expect(shownPages()).toEqual([6]);

    for (let i = 0; i < 50; i++) nextPage();
    await finishAll();
    expect(shownPages()).toEqual([7]);
    expect(state.currentPage).toBe(7);
    expect((document.getElementById('page-input') as HTMLInputElement).value).toBe('7');
  });

  it('shows a spread as the page and the next one, and only the last page at the end of an odd document', async () => {
    state.spreadMode = true;
    const spread = renderPDFPage(5);
    await settle();
    finishImage(5);
    await settle();
    finishImage(6);
    await spread;
    expect(shownPages()).toEqual([5, 6]);

    const last = renderPDFPage(7);
    await settle();
    finishImage(7);
    await last;
    expect(shownPages()).toEqual([7]);
    expect(images.size).toBe(0);
  });

  it('says so in the view of a page that cannot be drawn and still shows the other one', async () => {
    state.spreadMode = true;
    const spread = renderPDFPage(3);
    await settle();
    finishImage(3, 'fail');
    await settle();
    finishImage(4);
    await spread;
    expect(shownPages()).toEqual([3, 4]);
    const [failed, drawn] = [...document.querySelectorAll<HTMLElement>('#canvas-area .pdf-page-view')];
    expect(failed!.textContent).toBe(`${MSG_PAGE_FAILED}3`);
    expect(failed!.style.width).toBe('612px');
    expect(failed!.querySelector('img, .pdf-text-layer')).toBeNull();
    expect(drawn!.querySelector('img')).not.toBeNull();
    expect(state.currentPage).toBe(3);
  });

  it('sizes page view, image and text layer to the page bounds times the zoom', async () => {
    state.zoom = 1.5;
    const render = renderPDFPage(2);
    await settle();
    finishImage(2);
    await render;
    const view = document.querySelector<HTMLElement>('.pdf-page-view')!;
    const image = view.querySelector<HTMLImageElement>('img')!;
    expect([view.style.width, view.style.height, image.style.width, image.style.height]).toEqual([
      '918px',
      '1188px',
      '918px',
      '1188px',
    ]);
    expect(image.src).toBe('pelio://app/pdf/doc1/2.png?scale=1.5');
    expect(view.querySelector<HTMLElement>('.pdf-text-layer')!.dataset.page).toBe('2');
    expect(view.querySelector('.pdf-page-badge')!.textContent).toBe('2');
  });

  it('draws the next page ahead, so a turn to it shows it without asking the core again', async () => {
    adoptPdf({ docId: 'ahead', pageCount: 7, title: '', outline: [], pages: Array(7).fill(box) });
    const first = renderPDFPage(2);
    await settle();
    finishImage(2);
    await first;
    await new Promise((resolveTimer) => setTimeout(resolveTimer, 300));
    expect([...images.keys()]).toEqual([3]);
    finishImage(3);

    await renderPDFPage(3);
    expect(shownPages()).toEqual([3]);
    expect(images.size).toBe(0);
    expect(wordRequests.filter((page) => page === 3)).toHaveLength(1);
  });

  it('asks for the word boxes of a page once, whatever the zoom steps', async () => {
    adoptPdf({ docId: 'zooms', pageCount: 7, title: '', outline: [], pages: Array(7).fill(box) });
    for (const zoom of [1, 1.15, 1]) {
      state.zoom = zoom;
      const render = renderPDFPage(1);
      await settle();
      finishImage(1);
      await render;
      expect(document.querySelector('.pdf-text-layer')!.textContent).toBe('p1 ');
    }
    expect(wordRequests).toEqual([1]);
  });
});
