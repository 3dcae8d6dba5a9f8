import { libGet, libPut } from '../platform/library';
import { showConfirm } from '../shell/dialogs';
import { notify } from '../shell/notify';
import { invoke } from '../bridge/invoke';
import { refreshLibraryViews } from './library-refresh';
import { listLibrary, type ListedBook } from './listing';

export type StorageHealth = 'stored' | 'damaged' | 'location';
export const FIX_DELAY_MS = 500;

async function fileExists(id: string): Promise<boolean> {
  return invoke<boolean>('book_exists', { id }).catch(() => false);
}

/**
 * A book marked as stored whose file is missing from the book file store is
 * damaged; one that needs reopening keeps only its location.
 */
export async function classifyBook(book: Pick<ListedBook, 'id' | 'needsReopen' | '_shellFs'>): Promise<StorageHealth> {
  if (book.needsReopen) return 'location';
  return book._shellFs && (await fileExists(book.id)) ? 'stored' : 'damaged';
}

export function storageSummary(total: number, stored: number, location: number, damaged: number): string {
  const text = `Library: ${total} books — ${stored} stored in browser, ${location} location-only`;
  return damaged > 0 ? `${text}, ${damaged} corrupt` : text;
}

async function resetToLocation(ids: readonly string[]): Promise<void> {
  for (const id of ids) {
    const record = await libGet(id);
    if (record) await libPut({ ...record, needsReopen: true, _shellFs: false });
  }
  refreshLibraryViews();
  notify('Fixed — books reset to location mode');
}

/** Checks that every book marked as stored has its file, and offers to repair those that do not. */
export async function diagLibrary(): Promise<void> {
  let books: ListedBook[];
  try {
    books = await listLibrary();
  } catch (error) {
    return notify(`Cannot read library: ${String(error)}`);
  }
  if (books.length === 0) return notify('Library is empty — no books saved yet');
  const health = await Promise.all(books.map(classifyBook));
  const damaged: string[] = [];
  books.forEach((book, i) => {
    console.info(`library check: ${(book.title || book.name).slice(0, 30)} — ${health[i]}`);
    if (health[i] === 'damaged') damaged.push(book.id);
  });
  const count = (kind: StorageHealth) => health.filter((value) => value === kind).length;
  notify(storageSummary(books.length, count('stored'), count('location'), damaged.length));
  if (damaged.length === 0) return;
  setTimeout(
    () =>
      showConfirm(
        `${damaged.length} book(s) are marked as "stored" but have no data. Reset them to location-mode?`,
        () => void resetToLocation(damaged).catch((error) => notify(`Could not fix: ${String(error)}`)),
        { confirmLabel: 'Fix now' },
      ),
    FIX_DELAY_MS,
  );
}
