import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LibraryRecord } from '../../frontend/platform/library';
import { libPut } from '../../frontend/platform/library';
import { restoreStoredBytes, updateLibraryProgress } from '../../frontend/platform/library-hooks';
import { moveFullTextsOutOfSettings } from '../../frontend/platform/persistence';
import { PelioFiles } from '../../frontend/platform/files';
import { PelioSettings } from '../../frontend/platform/settings';
import { PelioStorage } from '../../frontend/platform/storage';
import { state } from '../../frontend/shared/state';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hostAnswering, type CommandHandler } from './host-channel';

/** A stand-in for the host's call channel with an in-memory library, book store and text store. */
function fakeHost() {
  const records = new Map<string, LibraryRecord>();
  const texts = new Map<string, string>();
  const failing = new Set<string>();
  const answers: Record<string, CommandHandler> = {
    lib_get: (args) => records.get(args.id as string) ?? null,
    lib_get_all: () => [...records.values()],
    lib_put: (args) => void records.set((args.record as LibraryRecord).id, args.record as LibraryRecord),
    book_save: () => null,
    book_load: (args) => ({ blobId: `book-${args.id as string}`, size: 42 }),
    book_delete: () => null,
    ft_get: (args) => texts.get(args.id as string) ?? null,
    ft_put: (args) => void texts.set(args.id as string, args.text as string),
    ft_delete: (args) => void texts.delete(args.id as string),
    file_read: () => ({ blobId: 'file-1', size: 5 }),
    open_dialog: () => null,
  };
  const calls = hostAnswering(
    Object.fromEntries(
      Object.entries(answers).map(([cmd, answer]): [string, CommandHandler] => [
        cmd,
        (args) => {
          if (failing.has(cmd)) throw new Error(`${cmd}: No such file or directory`);
          return answer(args);
        },
      ]),
    ),
  );
  return { calls, records, texts, failing, commands: () => calls.map((call) => call.cmd) };
}

let host: ReturnType<typeof fakeHost>;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const record = (fields: Partial<LibraryRecord> = {}): LibraryRecord => ({ id: 'book_pdf_9', name: 'Book.pdf', ...fields });

beforeEach(() => {
  host = fakeHost();
  localStorage.clear();
  state._libId = null;
  state._contentHash = null;
  state.bookTitle = '';
  state.fileName = '';
});
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe('PelioStorage', () => {
  it.each([
    ['local with bytes stores them', 'local', new HostBytes('blob-1', 10), ['book_save'], { needsReopen: false, _shellFs: true, data: null }],
    ['local without bytes changes nothing', 'local', new HostBytes('blob-0', 0), [], {}],
    ['locate keeps only the location', 'locate', new HostBytes('blob-1', 10), [], { needsReopen: true, _shellFs: false, data: null }],
    ['another mode changes nothing', 'cloud', new HostBytes('blob-1', 10), [], {}],
  ])('saveFile: %s', async (_case, mode, bytes, commands, changes) => {
    const before = record({ needsReopen: true, _shellFs: false });
    const after = await PelioStorage.saveFile(before, bytes, mode);
    expect(after).toEqual({ ...before, ...changes });
    expect(host.commands()).toEqual(commands);
    if (commands.length) expect(host.calls[0]!.args).toEqual({ id: 'book_pdf_9', blobId: 'blob-1' });
  });

  it('saveFile rejects with the host text and leaves the record as it was', async () => {
    host.failing.add('book_save');
    const before = record({ needsReopen: true });
    await expect(PelioStorage.saveFile(before, new HostBytes('b', 3), 'local')).rejects.toThrow('No such file');
    expect(before).toEqual(record({ needsReopen: true }));
  });

  it('loads stored bytes as a blob only for books in the store; deleting a missing file is fine', async () => {
    expect(await PelioStorage.loadFile(record({ _shellFs: false }))).toBeNull();
    expect(await PelioStorage.loadFile(record({ _shellFs: true }))).toEqual(new HostBytes('book-book_pdf_9', 42));
    host.failing.add('book_delete');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(PelioStorage.deleteFile(record({ _shellFs: true }))).resolves.toBeUndefined();
    await PelioStorage.deleteFile(record({ _shellFs: false }));
    await PelioStorage.deleteFile(null);
    expect(host.commands()).toEqual(['book_load', 'book_delete']);
  });
});

describe('PelioFiles.openForBook', () => {
  it('reads the path the record carries, named by the record', async () => {
    const file = await PelioFiles.openForBook(record({ filePath: '/books/renamed.pdf' }));
    expect([file?.name, file?.size, file?._shellPath]).toEqual(['Book.pdf', 5, '/books/renamed.pdf']);
    expect(await file?.read()).toEqual(new HostBytes('file-1', 5));
  });

  it('falls back to the dialog without a path, or when the host will not read it', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await PelioFiles.openForBook(record())).toBeNull();
    host.failing.add('file_read');
    expect(await PelioFiles.openForBook(record({ filePath: '/elsewhere/Book.pdf' }))).toBeNull();
    expect(host.commands()).toEqual(['open_dialog', 'file_read', 'open_dialog']);
  });
});

describe('library record handling', () => {
  it('never sends book bytes inside a record', async () => {
    await libPut({ ...record(), data: new HostBytes('b', 3) as unknown as null });
    expect((host.calls[0]!.args.record as LibraryRecord).data).toBeNull();
  });

  it('restores missing bytes into the store and marks the record stored; a vanished record is a failure', async () => {
    host.records.set('book_pdf_9', record({ needsReopen: true, _shellFs: false, folder: 'Essays' }));
    await restoreStoredBytes('book_pdf_9', new HostBytes('blob-2', 9));
    expect(host.records.get('book_pdf_9')).toMatchObject({ needsReopen: false, _shellFs: true, folder: 'Essays' });
    await expect(restoreStoredBytes('gone', new HostBytes('blob-2', 9))).rejects.toThrow('not found');
  });
});

describe('updateLibraryProgress', () => {
  const position = { libraryId: 'book_pdf_9', page: 5, totalPages: 12 };

  it('writes the position into the whole record and keeps every other field', async () => {
    const stored = record({ title: 'Old', lastPage: 1, totalPages: 10, folder: 'Essays', subjects: ['History'], readStatus: 'reading' });
    host.records.set('book_pdf_9', stored);
    await updateLibraryProgress(position);
    const written = host.records.get('book_pdf_9')!;
    expect(written).toMatchObject({ ...stored, lastPage: 5, totalPages: 12 });
    expect(Date.now() - written.lastOpened!).toBeLessThan(5000);
  });

  it('stores the place inside the page beside it, and drops a stored place when the position has none', async () => {
    host.records.set('book_pdf_9', record({ lastPage: 1, lastLocation: 'epubcfi(/6/2!/4/2/1:0)' }));
    await updateLibraryProgress({ ...position, location: 'epubcfi(/6/10!/4/60/1:7)' });
    expect(host.records.get('book_pdf_9')).toMatchObject({ lastPage: 5, lastLocation: 'epubcfi(/6/10!/4/60/1:7)' });
    await updateLibraryProgress({ ...position, page: 6 });
    expect(host.records.get('book_pdf_9')).toMatchObject({ lastPage: 6, lastLocation: null });
  });

  it('keeps the stored page count when the reader has none', async () => {
    host.records.set('book_pdf_9', record({ totalPages: 10 }));
    await updateLibraryProgress({ ...position, page: 0, totalPages: 0 });
    expect(host.records.get('book_pdf_9')).toMatchObject({ lastPage: 1, totalPages: 10 });
  });

  it.each([
    ['a book without a status read onto its last page', { lastPage: 11, totalPages: 12 }, 12, 'read'],
    ['a book first counted at its last page', { lastPage: 1, totalPages: 0 }, 12, 'read'],
    ['a book not yet at its last page', { lastPage: 3, totalPages: 12 }, 11, null],
    ['a finished book whose tag the user removed, visited again at its end', { lastPage: 12, totalPages: 12 }, 12, null],
    ['a status the user chose ("To read")', { lastPage: 11, totalPages: 12, readStatus: 'want' }, 12, 'want'],
    ['a status the user chose ("Reading")', { lastPage: 11, totalPages: 12, readStatus: 'reading' }, 12, 'reading'],
  ] as const)('status after reading: %s', async (_case, fields, page, status) => {
    host.records.set('book_pdf_9', record(fields));
    await updateLibraryProgress({ libraryId: 'book_pdf_9', page, totalPages: 12 });
    expect(host.records.get('book_pdf_9')!.readStatus ?? null).toBe(status);
  });

  it('does nothing for a record that no longer exists', async () => {
    await updateLibraryProgress(position);
    expect(host.commands()).toEqual(['lib_get']);
  });

  it('takes over title and fingerprint only from the book the position belongs to', async () => {
    Object.assign(state, { bookTitle: 'Real Title', fileName: 'Book.pdf', _contentHash: 'abcd' });
    host.records.set('book_pdf_9', record({ title: 'Book' }));
    state._libId = 'other_book';
    await updateLibraryProgress(position);
    expect(host.records.get('book_pdf_9')).toMatchObject({ title: 'Book' });
    expect(host.records.get('book_pdf_9')!.contentHash).toBeUndefined();

    state._libId = 'book_pdf_9';
    await updateLibraryProgress(position);
    expect(host.records.get('book_pdf_9')).toMatchObject({ title: 'Real Title', contentHash: 'abcd' });
  });
});

describe('book texts (pelio_ft_ keys)', () => {
  it('go to the full-text store and never into the settings map', async () => {
    PelioSettings.set('pelio_ft_book_pdf_9', 'the whole text');
    PelioSettings.set('pelio_theme', 'dark');
    await flush();
    expect(host.calls).toEqual([{ cmd: 'ft_put', args: { id: 'book_pdf_9', text: 'the whole text' } }]);
    expect(Object.keys(localStorage)).toEqual(['pelio_theme']);
    expect(await PelioSettings.read('pelio_ft_book_pdf_9')).toBe('the whole text');
    expect(await PelioSettings.read('pelio_ft_unknown', 'none')).toBe('none');
    expect(() => PelioSettings.get('pelio_ft_book_pdf_9')).toThrow('PelioSettings.read');
    PelioSettings.remove('pelio_ft_book_pdf_9');
    await flush();
    expect(host.texts.size).toBe(0);
  });

  it('found in the settings map at start move to the store, and stay in the map when the move fails', async () => {
    localStorage.setItem('pelio_ft_a', 'text a');
    localStorage.setItem('pelio_theme', 'sepia');
    await moveFullTextsOutOfSettings();
    expect(host.texts.get('a')).toBe('text a');
    expect(Object.keys(localStorage)).toEqual(['pelio_theme']);

    host.failing.add('ft_put');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem('pelio_ft_b', 'text b');
    await moveFullTextsOutOfSettings();
    expect(localStorage.getItem('pelio_ft_b')).toBe('text b');
  });
});
