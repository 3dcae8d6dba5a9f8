import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentFile } from '../../frontend/platform/document-file';
import type { LibraryRecord } from '../../frontend/platform/library';
import { confirmSave, MSG_NOT_STORED, saveCurrentToLib, showSavePrompt, AUTO_SAVE_MS } from '../../frontend/library/save-prompt';
import { saveToLibrary } from '../../frontend/library/save-record';
import { toggleMenu } from '../../frontend/library/app-menu';
import { diagLibrary, FIX_DELAY_MS } from '../../frontend/library/storage-check';
import { libChangeStorage, MSG_OPEN_FIRST } from '../../frontend/library/storage-mode';
import { createReaderState, state } from '../../frontend/shared/state';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hostAnswering, type CommandHandler } from './host-channel';

/** Records as core's listing table: field names once, one row per record. */
function listingTable(list: LibraryRecord[]) {
  const columns = [...new Set(list.flatMap((record) => Object.keys(record)))];
  return { columns, rows: list.map((record) => columns.map((column) => (record as unknown as Record<string, unknown>)[column] ?? null)) };
}

/** The host's call channel over an in-memory library and book store. */
function fakeHost() {
  const records = new Map<string, LibraryRecord>();
  const stored = new Set<string>();
  const handlers: Record<string, CommandHandler> = {
    lib_get: (args) => records.get(args.id as string) ?? null,
    lib_find_by_hash: (args) => [...records.values()].find((record) => record.contentHash === args.hash)?.id ?? null,
    lib_put: (args) => void records.set((args.record as LibraryRecord).id, args.record as LibraryRecord),
    book_save: (args) => void stored.add(args.id as string),
    book_delete: (args) => void stored.delete(args.id as string),
    book_exists: (args) => stored.has(args.id as string),
    library_list: () => listingTable([...records.values()]),
    cover_make: () => ({ dataUrl: 'data:image/jpeg;base64,/9j/' }),
  };
  const calls = hostAnswering(handlers);
  return { calls, records, stored, handlers, count: (cmd: string) => calls.filter((call) => call.cmd === cmd).length };
}

function openBook(name: string, bytes: HostBytes): DocumentFile {
  const file: DocumentFile = { name, size: bytes.size, read: async () => bytes };
  Object.assign(state, createReaderState(), {
    fileName: name,
    fileType: 'pdf',
    bookTitle: 'A Book',
    currentFile: file,
    currentAB: bytes,
    _pendingLibrarySave: { file, bytes },
  });
  return file;
}

let host: ReturnType<typeof fakeHost>;
beforeEach(() => {
  document.body.innerHTML = '<div id="toast"></div><button id="btn-add-lib" class="hidden"></button><div id="app-menu" class="hidden"></div><button id="menu-btn"></button>';
  host = fakeHost();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('saving to the library', () => {
  it('stores the bytes and the record for a local save', async () => {
    const file = openBook('Book.pdf', new HostBytes('b1', 10));
    const result = await saveToLibrary(file, state.currentAB, 'local');
    expect(result).toEqual({ id: 'book_pdf_10', stored: true });
    expect(host.count('book_save')).toBe(1);
    expect(host.records.get('book_pdf_10')).toMatchObject({ needsReopen: false, _shellFs: true, cover: 'data:image/jpeg;base64,/9j/', title: 'A Book' });
  });

  it("records the whole book's word count from core, not the analysis sample's, and keeps a known count", async () => {
    const file = openBook('Novel.pdf', new HostBytes('b5', 10));
    state.fullText = 'שלום עולם '.repeat(3);
    state.nlp = { totalTokens: 0 };
    const counted: string[] = [];
    hostAnswering({ ...host.handlers, word_count: (args) => (counted.push(args.text as string), 6) });
    await saveToLibrary(file, state.currentAB, 'locate');
    expect(counted).toEqual([state.fullText]);
    expect(host.records.get('novel_pdf_10')?.wordCount).toBe(6);

    // Saved again before the text of a reopened book is known: the count stays.
    state.fullText = '';
    state._cachedWordCount = null;
    await saveToLibrary(file, state.currentAB, 'locate');
    expect(host.records.get('novel_pdf_10')?.wordCount).toBe(6);
  });

  it('a local save without bytes keeps a location and does not claim the file was stored', async () => {
    openBook('Empty.pdf', new HostBytes('b0', 0));
    await confirmSave('local');
    expect(host.count('book_save')).toBe(0);
    expect(host.records.get('empty_pdf_0')).toMatchObject({ needsReopen: true, _shellFs: false });
    expect(document.getElementById('toast')!.textContent).toBe(MSG_NOT_STORED);
  });

  it("the menu's Save file closes the menu once saved, and stays open when there is nothing to save", async () => {
    Object.assign(state, createReaderState(), { fileName: 'Gone.pdf' });
    toggleMenu();
    const menu = document.getElementById('app-menu')!;
    document.getElementById('menu-save-file')!.click();
    await vi.waitFor(() =>
      expect(document.getElementById('toast')!.textContent).toBe('Cannot save — please re-open the file'),
    );
    expect(menu.classList.contains('hidden')).toBe(false);

    openBook('Menu.pdf', new HostBytes('b6', 10));
    document.getElementById('menu-save-file')!.click();
    await vi.waitFor(() => expect(menu.classList.contains('hidden')).toBe(true));
    expect(host.records.get('menu_pdf_10')).toMatchObject({ _shellFs: true });
    expect(document.getElementById('toast')!.textContent).toBe('File saved to library ✓');
  });

  it('the same book under another name updates its record instead of adding a second one', async () => {
    host.records.set('old_pdf_10', { id: 'old_pdf_10', name: 'old.pdf', contentHash: 'h1', readStatus: 'want', addedAt: 5 });
    openBook('renamed.pdf', new HostBytes('b2', 10));
    state._contentHash = 'h1';
    await confirmSave('locate');
    expect([...host.records.keys()]).toEqual(['old_pdf_10']);
    expect(host.records.get('old_pdf_10')).toMatchObject({ name: 'renamed.pdf', readStatus: 'want', addedAt: 5, needsReopen: true });
    expect(state._libId).toBe('old_pdf_10');
  });

  it('the automatic save after 30 s does not save a book saved meanwhile', async () => {
    vi.useFakeTimers();
    openBook('Book.pdf', new HostBytes('b3', 10));
    showSavePrompt();
    expect(document.getElementById('save-prompt')).not.toBeNull();
    await saveCurrentToLib();
    expect(host.count('lib_put')).toBe(1);
    await vi.advanceTimersByTimeAsync(AUTO_SAVE_MS + 500);
    expect(host.count('lib_put')).toBe(1);
    expect(document.getElementById('save-prompt')).toBeNull();
  });

  it('the automatic save uses the default mode when nothing else saved the book', async () => {
    vi.useFakeTimers();
    localStorage.setItem('pelio_default_storage', 'locate');
    openBook('Book.pdf', new HostBytes('b4', 10));
    showSavePrompt();
    await vi.advanceTimersByTimeAsync(AUTO_SAVE_MS + 500);
    localStorage.removeItem('pelio_default_storage');
    expect(host.count('book_save')).toBe(0);
    expect(host.records.get('book_pdf_10')).toMatchObject({ needsReopen: true });
    expect(state._libId).toBe('book_pdf_10');
  });
});

describe('changing how a book is stored', () => {
  const toast = () => document.getElementById('toast')!.textContent;

  it('a stored book switched to Location loses its file; switched back while open, it stores its own bytes again', async () => {
    const file = openBook('Book.pdf', new HostBytes('b5', 10));
    await saveToLibrary(file, state.currentAB, 'local');
    state._libId = 'book_pdf_10';
    await libChangeStorage('book_pdf_10', 'locate');
    expect(host.stored.has('book_pdf_10')).toBe(false);
    expect(host.records.get('book_pdf_10')).toMatchObject({ needsReopen: true, _shellFs: false });
    expect(toast()).toBe('File data removed — location saved');

    await libChangeStorage(null, 'local');
    expect(host.calls.filter((call) => call.cmd === 'book_save').at(-1)!.args).toEqual({ id: 'book_pdf_10', blobId: 'b5' });
    expect(host.records.get('book_pdf_10')).toMatchObject({ needsReopen: false, _shellFs: true });
    expect(toast()).toBe('File stored locally ✓');
  });

  it.each([
    ['flag unset but the file is in the store', { _shellFs: false }, true, 'locate', 'File data removed — location saved', false],
    ['flag set but the stored file is gone', { _shellFs: true }, false, 'local', 'File stored locally ✓', true],
  ] as const)('asks the book file store, not the flag, whether a book is stored (%s)', async (_case, flag, inStore, mode, message, storedAfter) => {
    openBook('Book.pdf', new HostBytes('b7', 10));
    state._libId = 'book_pdf_10';
    host.records.set('book_pdf_10', { id: 'book_pdf_10', name: 'Book.pdf', needsReopen: false, ...flag });
    if (inStore) host.stored.add('book_pdf_10');
    await libChangeStorage('book_pdf_10', mode);
    expect(toast()).toBe(message);
    expect(host.stored.has('book_pdf_10')).toBe(storedAfter);
    expect(host.records.get('book_pdf_10')).toMatchObject({ needsReopen: !storedAfter, _shellFs: storedAfter });
  });

  it("never stores the open document's bytes under another book that merely shares its file name", async () => {
    host.records.set('book_pdf_99', { id: 'book_pdf_99', name: 'Book.pdf', needsReopen: true, contentHash: 'other' });
    openBook('Book.pdf', new HostBytes('b6', 10));
    state._contentHash = 'mine';
    state._libId = 'book_pdf_10';
    await libChangeStorage('book_pdf_99', 'local');
    expect(host.count('book_save')).toBe(0);
    expect(host.records.get('book_pdf_99')).toMatchObject({ needsReopen: true });
    expect(toast()).toBe(MSG_OPEN_FIRST);
  });

  it('the storage check counts books and resets the ones marked stored without a file', async () => {
    vi.useFakeTimers();
    host.records.set('a', { id: 'a', name: 'a.pdf', needsReopen: false, _shellFs: true });
    host.records.set('b', { id: 'b', name: 'b.pdf', needsReopen: false, _shellFs: true });
    host.records.set('c', { id: 'c', name: 'c.pdf', needsReopen: true });
    host.stored.add('a');
    await diagLibrary();
    expect(toast()).toBe('Library: 3 books — 1 stored in browser, 1 location-only, 1 corrupt');
    await vi.advanceTimersByTimeAsync(FIX_DELAY_MS);
    expect(document.querySelector('.confirm-msg')!.textContent).toBe(
      '1 book(s) are marked as "stored" but have no data. Reset them to location-mode?',
    );
    document.querySelector<HTMLButtonElement>('.confirm-box .dialog-btn-primary')!.click();
    await vi.waitFor(() => expect(host.records.get('b')).toMatchObject({ needsReopen: true, _shellFs: false }));
    expect(host.records.get('a')).toMatchObject({ needsReopen: false, _shellFs: true });
  });
});
