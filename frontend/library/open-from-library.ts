import { libClear, libDelete, libGet, libPut } from '../platform/library';
import { listLibrary } from './listing';
import { PelioFiles } from '../platform/files';
import { PelioStorage } from '../platform/storage';
import { loadFile } from '../reader/open-pipeline';
import { _sessionFileCache, type HitMark } from '../shared/state';
import { showConfirm } from '../shell/dialogs';
import { hideLoading, showLoading } from '../shell/loading';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { closeLibrary } from './close-library';
import { refreshLibraryViews } from './library-refresh';

export const PICKER_DELAY_MS = 50;

/**
 * Opens a library book: from the book file store, else this run's cache, else the file the user picks.
 * `page` replaces the page the reader left off at (a search hit's page); `mark` is a search hit marked on its page.
 */
export async function openFromLibrary(id: string, { page, mark }: { page?: number; mark?: HitMark } = {}): Promise<void> {
  try {
    const record = await libGet(id);
    if (!record) return notify('Book not found in library');
    const resumePage = page ?? (record.lastPage || 1);
    // A search hit's page is shown from its top; the reader's own page at the place left.
    const resumeLocation = page === undefined ? (record.lastLocation ?? null) : null;
    const hitMark = mark ?? null;

    if (record._shellFs) {
      closeLibrary();
      showLoading('Opening from library…', 10);
      const bytes = await PelioStorage.loadFile(record).catch((error) => {
        console.warn('stored file could not be read:', error);
        return null;
      });
      if (bytes && bytes.size > 0) {
        const file = { name: record.name, size: bytes.size, read: async () => bytes };
        await loadFile(file, { _resumePage: resumePage, _resumeLocation: resumeLocation, _pendingLibraryId: id, _hitMark: hitMark });
        return;
      }
      await libPut({ ...record, _shellFs: false, needsReopen: true });
      hideLoading();
      notify('Stored file missing — please re-select it');
      record._shellFs = false;
      record.needsReopen = true;
    }

    let needsAutoSaveToDisk: string | null = null;
    if (!record.needsReopen) {
      await libPut({ ...record, needsReopen: true });
      needsAutoSaveToDisk = id;
    }

    const cached = _sessionFileCache.get(id);
    if (cached) {
      closeLibrary();
      showLoading('Reopening…', 10);
      await libPut({ ...record, needsReopen: true, lastOpened: Date.now() });
      await loadFile(cached.file, {
        _resumePage: resumePage, _resumeLocation: resumeLocation,
        _pendingLibraryId: id,
        _needsAutoSaveToDisk: needsAutoSaveToDisk,
        _hitMark: hitMark,
      });
      return;
    }

    closeLibrary();
    notify(`📂 Select "${record.title || record.name}" from your device to open it`);
    await new Promise((resolve) => setTimeout(resolve, PICKER_DELAY_MS));
    const file = await PelioFiles.openForBook(record);
    if (file) {
      await loadFile(file, { _resumePage: resumePage, _resumeLocation: resumeLocation, _pendingLibraryId: id, _needsAutoSaveToDisk: needsAutoSaveToDisk, _hitMark: hitMark });
    }
  } catch (error) {
    hideLoading();
    notify(`Could not open: ${sanitizeErrMsg(error)}`);
  }
}

/** Removes one book after asking; its annotations, sessions and full text stay. */
export function deleteFromLibrary(id: string): void {
  showConfirm(
    'Remove this book from your library?',
    () =>
      void (async () => {
        await PelioStorage.deleteFile(await libGet(id));
        await libDelete(id);
        refreshLibraryViews();
      })().catch((error) => notify(`Could not remove: ${sanitizeErrMsg(error)}`)),
    { confirmLabel: 'Remove', destructive: true },
  );
}

export const booksWord = (count: number) => (count === 1 ? '1 book' : `${count} books`);

/** Removes every book after asking. */
export async function clearLibrary(): Promise<void> {
  const records = await listLibrary();
  if (records.length === 0) return notify('Library is already empty');
  const what = booksWord(records.length);
  showConfirm(
    `Remove ${what} from your library? This cannot be undone.\n\nTip: export a .pelio backup first to keep your data.`,
    () =>
      void (async () => {
        for (const record of records) await PelioStorage.deleteFile(record);
        await libClear();
        refreshLibraryViews();
        notify(`Library cleared — ${what} removed`);
      })().catch((error) => notify(`Could not clear: ${sanitizeErrMsg(error)}`)),
    { confirmLabel: 'Clear all', destructive: true },
  );
}
