import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { install as installAnnotations } from '../../frontend/annotations/install';
import { EMPTY_NOTES } from '../../frontend/annotations/notes-panel';
import { completionSteps } from '../../frontend/reader/completion';
import { nextPage, registerNavigator, updateProgress } from '../../frontend/reader/navigation';
import { EMPTY_TITLE } from '../../frontend/reader/reader-view';
import type { DocumentFile } from '../../frontend/platform/document-file';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hooks, registerHooks } from '../../frontend/shared/hooks';
import { EmptyDocumentError, registerLoader } from '../../frontend/reader/loaders';
import { bookId } from '../../frontend/platform/book-keys';
import {
  cancelOpen,
  loadFile,
  MSG_EMPTY,
  MSG_TOO_LARGE,
  MSG_UNREADABLE,
  MSG_UNSUPPORTED,
} from '../../frontend/reader/open-pipeline';
import { _sessionFileCache, state } from '../../frontend/shared/state';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

function file(name: string, size: number, read: () => Promise<HostBytes>): DocumentFile {
  return { name, size, read };
}
const bytes = (size: number) => Promise.resolve(new HostBytes(`b${size}`, size));
const toast = () => document.getElementById('toast')!.textContent;
const title = () => document.getElementById('book-title')!.textContent;
const dropZoneShown = () => !document.getElementById('drop-zone')!.classList.contains('hidden');

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  state.fileName = '';
});

describe('loadFile', () => {
  it.each([
    ['too large', file('big.pdf', 200 * 1024 * 1024 + 1, () => bytes(1)), MSG_TOO_LARGE],
    ['unsupported', file('archive.tar.gz', 10, () => bytes(10)), MSG_UNSUPPORTED],
  ])('refuses a %s file before touching the open document', async (_case, refused, message) => {
    state.fileName = 'open.pdf';
    await loadFile(refused);
    expect(toast()).toBe(message);
    expect(state.fileName).toBe('open.pdf');
  });

  it('accepts a file of exactly 200 MiB', async () => {
    await loadFile(file('exact.cbz', 200 * 1024 * 1024, () => bytes(200 * 1024 * 1024)));
    expect(toast()).not.toBe(MSG_TOO_LARGE);
  });

  it.each([
    ['cannot be read', () => Promise.reject(new Error('EACCES')), MSG_UNREADABLE],
    ['is empty', () => bytes(0), MSG_EMPTY],
  ])('shows the drop zone again when the file %s', async (_case, read, message) => {
    await loadFile(file('my_great-bookTitle.pdf', 5, read));
    expect(toast()).toBe(message);
    expect(title()).toBe(EMPTY_TITLE);
    expect(dropZoneShown()).toBe(true);
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(false);
  });

  it('leaves nothing of a blank text file to save or to offer as the open book', async () => {
    registerLoader('txt', async () => {
      throw new EmptyDocumentError();
    });
    await loadFile(file('blank.txt', 7, () => bytes(7)));
    expect(toast()).toBe(MSG_EMPTY);
    expect(state._pendingLibrarySave).toBeNull();
    expect(state.currentAB).toBeNull();
    expect(state.currentFile).toBeNull();
    expect(_sessionFileCache.has(bookId('blank.txt', 7))).toBe(false);
  });

  it('says clearly when a format cannot be opened yet instead of hanging', async () => {
    await loadFile(file('comic.cbz', 5, () => bytes(5)));
    expect(toast()).toBe('Opening comic book files is not available in this version yet.');
    expect(dropZoneShown()).toBe(true);
  });

  it('drops every late result of an open that a newer open overtook', async () => {
    const written: string[] = [];
    registerLoader('fb2', async ({ file: opened, isCurrent }) => {
      await new Promise((resolve) => setTimeout(resolve, 20));
      if (isCurrent()) written.push(opened.name);
    });
    let finishSlowRead: (value: HostBytes) => void = () => undefined;
    registerHooks({
      findLibraryBookByKey: async (key: string) => (key.startsWith('first') ? { id: 'lib-first', lastPage: 4 } : null),
    });

    const first = loadFile(file('first.fb2', 5, () => new Promise((resolve) => (finishSlowRead = resolve))));
    const second = loadFile(file('second.fb2', 6, () => bytes(6)));
    finishSlowRead(new HostBytes('late', 5));
    await Promise.all([first, second]);
    await new Promise((resolve) => setTimeout(resolve, 30));

    expect(written).toEqual(['second.fb2']);
    expect(state.fileName).toBe('second.fb2');
    expect(state.currentAB?.blobId).toBe('b6');
    expect(state._libId).toBeNull();
  });

  it('cancels a long open: the drop zone is back, the loader stops, its engine is released', async () => {
    let finish: () => void = () => undefined;
    const written: string[] = [];
    let released = 0;
    registerHooks({ destroyEngines: () => (released += 1) });
    registerLoader('docx', async ({ isCurrent }) => {
      await new Promise<void>((resolve) => (finish = resolve));
      if (isCurrent()) written.push('text');
    });
    const open = loadFile(file('slow.docx', 5, () => bytes(5)), { _resumePage: 4 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(true);
    const releasedBefore = released;

    cancelOpen();
    finish();
    await open;
    expect(written).toEqual([]);
    expect(released).toBe(releasedBefore + 1);
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(false);
    expect(dropZoneShown()).toBe(true);
    expect(title()).toBe(EMPTY_TITLE);
    expect(state.fileName).toBe('');
    expect(state._resumePage).toBeNull();
  });

  it('passes hand-over values to their own open only', async () => {
    registerLoader('md', async () => undefined);
    await loadFile(file('a.md', 3, () => bytes(3)), { _pendingLibraryId: 'lib-7', _resumePage: 7 });
    expect(state._libId).toBe('lib-7');
    expect(state._resumePage).toBe(7);
    await loadFile(file('b.md', 4, () => bytes(4)));
    expect(state._libId).toBeNull();
    expect(state._resumePage).toBeNull();
  });
});

describe('after a reset, until the new document arrives', () => {
  beforeAll(() => installAnnotations());

  it('shows no trace of the previous book, also when the new file is refused', async () => {
    document.getElementById('book-title')!.textContent = 'Previous Book';
    Object.assign(state, { fileName: 'previous.pdf', _contentHash: 'prev' });
    state.highlights = [{ id: 1, bookKey: 'prev', text: 'an old note', color: 'yellow', page: 1 }];
    state.bookmarks = [{ id: 2, bookKey: 'prev', label: 'old mark', page: 3, fileType: 'pdf' }];
    hooks.run('restoreHighlights');
    expect(document.getElementById('notes-list')!.textContent).toContain('an old note');

    await loadFile(file('refused.cbz', 5, () => bytes(5)));
    expect(title()).toBe(EMPTY_TITLE);
    expect(document.getElementById('notes-list')!.textContent).toBe(EMPTY_NOTES);
    expect(document.getElementById('bm-list')!.children).toHaveLength(0);
    expect(document.getElementById('bm-section-title')!.classList.contains('hidden')).toBe(true);
  });
});

describe('opening a book of the library by its file', () => {
  const shown: number[] = [];
  const writes: number[] = [];
  let finishLookup: (page: number) => void = () => undefined;

  beforeEach(() => {
    vi.useFakeTimers();
    shown.length = 0;
    writes.length = 0;
    registerNavigator('text', {
      show: (n) => {
        shown.push(n);
        state.currentPage = n;
        updateProgress();
      },
    });
    // Shows page 1 of 10, then runs the resume step, as every loader does.
    registerLoader('fb2', async ({ isCurrent }) => {
      state.totalPages = 10;
      state.currentPage = 1;
      updateProgress();
      completionSteps(isCurrent).resume();
    });
    registerHooks({ updateLibraryProgress: async ({ page: p }) => void writes.push(p) });
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    { found: 'at once', saved: 7, handed: null, moved: false, shows: [7], writes: [7] },
    { found: 'after the book is shown', saved: 7, handed: null, moved: false, shows: [7], writes: [7] },
    { found: 'after the reader moved', saved: 7, handed: null, moved: true, shows: [2], writes: [2] },
    { found: 'at once', saved: 1, handed: null, moved: false, shows: [], writes: [1] },
    { found: 'at once', saved: 3, handed: 7, moved: false, shows: [7], writes: [7] },
  ])('record at page $saved found $found (handed $handed, moved $moved)', async (c) => {
    registerHooks({
      findLibraryBookByKey: (key: string) =>
        c.found === 'at once'
          ? Promise.resolve({ id: key, lastPage: c.saved })
          : new Promise((resolve) => (finishLookup = (page) => resolve({ id: key, lastPage: page }))),
    });
    await loadFile(file('saved.fb2', 9, () => bytes(9)), c.handed ? { _resumePage: c.handed } : {});
    await vi.advanceTimersByTimeAsync(500);
    if (c.moved) nextPage();
    if (c.found !== 'at once') finishLookup(c.saved);
    await vi.advanceTimersByTimeAsync(500);
    expect(shown).toEqual(c.shows);
    await vi.advanceTimersByTimeAsync(10_000);
    // The page the open showed first is never written over the saved one.
    expect(writes).toEqual(c.writes);
  });
});
