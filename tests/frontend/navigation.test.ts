import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerHooks } from '../../frontend/shared/hooks';
import {
  flushPositionSave,
  goToPage,
  nextPage,
  prevPage,
  registerNavigator,
  setZoom,
  updateProgress,
  zoomIn,
  zoomOut,
} from '../../frontend/reader/navigation';
import { setFontSize } from '../../frontend/reader/font-size/install';
import { onRelocated } from '../../frontend/reader/epub/relocation';
import { adjacentSection, turnToSection } from '../../frontend/reader/epub/section-turns';
import { startSession } from '../../frontend/reader/epub/session';
import { state } from '../../frontend/shared/state';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');
const shown: number[] = [];
const writes: { libraryId: string; page: number; location?: string }[] = [];

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  shown.length = 0;
  writes.length = 0;
  const show = (n: number) => {
    shown.push(n);
    state.currentPage = n;
  };
  registerNavigator('text', { show, reflowable: true });
  registerNavigator('comic', { show });
  registerNavigator('single', { show });
  registerHooks({
    setFontSize,
    updateLibraryProgress: async ({ libraryId, page: p, location }) =>
      void writes.push({ libraryId, page: p, ...(location ? { location } : {}) }),
  });
  Object.assign(state, { fileType: 'txt', currentPage: 1, totalPages: 7, zoom: 1, fontSize: 17, _libId: null, pageLocation: null });
});
afterEach(() => vi.useRealTimers());

describe('page moves', () => {
  it.each([
    ['txt', 1, 'prev', []],
    ['txt', 3, 'prev', [2]],
    ['txt', 7, 'next', []],
    ['txt', 3, 'goto 99', [7]],
    ['txt', 3, 'goto 0', [1]],
    ['cbz', 3, 'goto 9', []],
    ['cbz', 3, 'goto 4', [4]],
    ['md', 1, 'next', []],
  ] as const)('%s on page %i: %s shows %j', (type, from, move, expected) => {
    Object.assign(state, { fileType: type, currentPage: from });
    if (move === 'prev') prevPage();
    else if (move === 'next') nextPage();
    else goToPage(Number(move.split(' ')[1]));
    expect(shown).toEqual(expected);
  });
});

describe('zoom', () => {
  it('steps the PDF scale within 0.4 … 3.0 and the font size within 11 … 28', () => {
    Object.assign(state, { fileType: 'cbz', zoom: 0.5 });
    zoomOut();
    expect(state.zoom).toBe(0.4);
    setZoom(2.9);
    zoomIn();
    expect(state.zoom).toBe(3);
    expect(document.getElementById('zoom-val')!.textContent).toBe('300%');

    Object.assign(state, { fileType: 'txt', fontSize: 28 });
    zoomIn();
    expect(state.fontSize).toBe(28);
    zoomOut();
    expect(state.fontSize).toBe(27);
    expect(localStorage.getItem('pelio_font_size')).toBe('27');
  });
});

describe('progress and the delayed position save', () => {
  it('shows the percentage read', () => {
    Object.assign(state, { currentPage: 3, totalPages: 7 });
    updateProgress();
    expect(document.getElementById('stat-pct')!.textContent).toBe('43%');
    expect(document.getElementById('progress-bar')!.style.width).toBe('43%');
  });

  it('writes once, 3 s after the last of a fast series of turns', async () => {
    vi.useFakeTimers();
    state._libId = 'book-a';
    for (let n = 1; n <= 10; n++) {
      state.currentPage = n;
      updateProgress();
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(writes).toEqual([{ libraryId: 'book-a', page: 10 }]);
  });

  it("never writes one book's page onto the next book", async () => {
    vi.useFakeTimers();
    Object.assign(state, { _libId: 'book-a', currentPage: 5 });
    updateProgress();
    await vi.advanceTimersByTimeAsync(1000);
    flushPositionSave(); // the reader leaves book A
    Object.assign(state, { _libId: 'book-b', currentPage: 2 });
    updateProgress();
    await vi.advanceTimersByTimeAsync(3000);
    expect(writes).toEqual([
      { libraryId: 'book-a', page: 5 },
      { libraryId: 'book-b', page: 2 },
    ]);
  });
});

describe('the place inside an EPUB section', () => {
  it('is written with its page: the last place the renderer reported, scrolling within the section included', async () => {
    vi.useFakeTimers();
    const spine = [0, 1, 2].map((i) => ({ href: `s${i}.xhtml`, idref: `s${i}`, mediaType: '', linear: true, index: i }));
    const session = startSession({ bookId: 'b', title: null, metadata: {}, spine, toc: [], entries: {}, cover: null, packagePath: 'OEBPS/content.opf' }, () => true);
    session.book = { sections: spine.map((item) => ({ id: item.href })), destroy: () => {} } as never;
    Object.assign(state, { fileType: 'epub', _libId: 'book-e', currentPage: 1, totalPages: 3 });

    onRelocated(session, { section: { current: 1, total: 3 }, cfi: 'epubcfi(/6/4!/4/2/1:0)' });
    await vi.advanceTimersByTimeAsync(1000);
    onRelocated(session, { section: { current: 1, total: 3 }, cfi: 'epubcfi(/6/4!/4/40/1:12)' });
    await vi.advanceTimersByTimeAsync(3000);
    expect(writes).toEqual([{ libraryId: 'book-e', page: 2, location: 'epubcfi(/6/4!/4/40/1:12)' }]);

    // A book of another format has no place inside its page: none is written for it.
    Object.assign(state, { fileType: 'txt', _libId: 'book-t', currentPage: 4, totalPages: 7, pageLocation: null });
    updateProgress();
    await vi.advanceTimersByTimeAsync(3000);
    expect(writes.at(-1)).toEqual({ libraryId: 'book-t', page: 4 });
  });
});

describe('EPUB section turns', () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const SECTIONS = 12;

  it('moves one section per quick turn, shows one section at a time and never passes the last', async () => {
    const displays: number[] = [];
    const finish: (() => void)[] = [];
    let running = 0;
    let overlapped = false;
    const spine = Array.from({ length: SECTIONS }, (_, i) => ({ href: `s${i}.xhtml`, idref: `s${i}`, mediaType: '', linear: true, index: i }));
    const session = startSession({ bookId: 'b', title: null, metadata: {}, spine, toc: [], entries: {}, cover: null, packagePath: 'OEBPS/content.opf' }, () => true);
    session.book = { sections: spine.map((item) => ({ id: item.href })), destroy: () => {} } as never;
    session.view = {
      close: () => {},
      remove: () => {},
      renderer: {
        goTo: ({ index }: { index: number }) => {
          displays.push(index);
          overlapped ||= ++running > 1;
          return new Promise<void>((resolve) =>
            finish.push(() => {
              running--;
              // The renderer reports every section it shows, also one passed through.
              onRelocated(session, { section: { current: index, total: SECTIONS } });
              resolve();
            }),
          );
        },
      },
    } as never;
    Object.assign(state, { fileType: 'epub', currentPage: 1, totalPages: SECTIONS });
    const next = () => {
      const index = adjacentSection(session, 1);
      if (index !== null) void turnToSection(session, index);
    };
    const finishAll = async () => {
      while (finish.length > 0) {
        finish.shift()!();
        await settle();
      }
    };

    for (let i = 0; i < 5; i++) next();
    expect(state.currentPage).toBe(6);
    // The first display ends (reporting section 2) while the reader is on the way to 6.
    finish.shift()!();
    await settle();
    next();
    expect(state.currentPage).toBe(7);
    await finishAll();
    expect(displays).toEqual([1, 5, 6]);
    expect(state.currentPage).toBe(7);

    for (let i = 0; i < 50; i++) next();
    await finishAll();
    expect(displays.at(-1)).toBe(SECTIONS - 1);
    expect(state.currentPage).toBe(SECTIONS);
    expect((document.getElementById('page-input') as HTMLInputElement).value).toBe(String(SECTIONS));
    expect(overlapped).toBe(false);
  });
});

describe('EPUB of one section', () => {
  it('shows "1 / 1" and marks one contents entry, the one of the reading position', async () => {
    const { buildEpubTOC } = await import('../../frontend/reader/epub/toc');
    const spine = [{ href: 'OEBPS/book.xhtml', idref: 'book', mediaType: '', linear: true, index: 0 }];
    const toc = ['one', 'two', 'three'].map((id) => ({ label: id, href: `OEBPS/book.xhtml#${id}`, children: [] }));
    const session = startSession({ bookId: 'b', title: null, metadata: {}, spine, toc, entries: {}, cover: null, packagePath: 'OEBPS/content.opf' }, () => true);
    session.book = { sections: [{ id: 'OEBPS/book.xhtml' }] } as never;
    buildEpubTOC(toc, {} as never);
    Object.assign(state, { fileType: 'epub', currentPage: 1, totalPages: 0 });
    const active = () => [...document.querySelectorAll<HTMLElement>('#toc-list .toc-item.active')].map((item) => item.dataset.href);

    onRelocated(session, { section: { current: 0, total: 1 } });
    expect(document.getElementById('page-total')?.textContent).toBe('/ 1');
    expect(active()).toEqual(['OEBPS/book.xhtml#one']);

    onRelocated(session, { section: { current: 0, total: 1 }, tocItem: { href: 'OEBPS/book.xhtml#two' } });
    expect(active()).toEqual(['OEBPS/book.xhtml#two']);
  });
});
