import { invoke } from '../bridge/invoke';

export type ReadStatus = 'want' | 'reading' | 'read';

/**
 * A book in the library. Core maps it to and from its database row; the
 * page never builds SQL. Book bytes are never part of a record (`data` is
 * always null): they live in the book file store under `id`.
 */
export interface LibraryRecord {
  id: string;
  name: string;
  title?: string | null;
  author?: string | null;
  fileType?: string | null;
  size?: number;
  addedAt?: number;
  lastOpened?: number;
  lastPage?: number;
  /** The place inside `lastPage` as the book's renderer addresses it (an EPUB CFI). */
  lastLocation?: string | null;
  totalPages?: number;
  wordCount?: number;
  cover?: string | null;
  folder?: string | null;
  subjects?: string[];
  contentHash?: string | null;
  needsReopen?: boolean;
  _shellFs?: boolean;
  _fromPel?: boolean;
  _pelSource?: string | null;
  gutId?: number | null;
  readStatus?: ReadStatus | null;
  customCover?: string | null;
  data?: null;
  /** Where the user keeps the file; not stored in the database. */
  filePath?: string;
}

/** The record with that id, or null. */
export function libGet(id: string): Promise<LibraryRecord | null> {
  return invoke<LibraryRecord | null>('lib_get', { id });
}

/** Every record, most recently opened first. */
export function libGetAll(): Promise<LibraryRecord[]> {
  return invoke<LibraryRecord[]>('lib_get_all');
}

/**
 * Inserts the record or replaces the whole stored one with the same id: a
 * field missing here is stored empty, so callers read, change and write
 * whole records. Rejects with the database's message (a record without a
 * name, for example).
 */
export async function libPut(record: LibraryRecord): Promise<void> {
  await invoke('lib_put', { record: { ...record, data: null } });
}

/** Removes the record (nothing to remove is fine). Its stored bytes stay: see `PelioStorage.deleteFile`. */
export async function libDelete(id: string): Promise<void> {
  await invoke('lib_delete', { id });
}

/** Removes every record. */
export async function libClear(): Promise<void> {
  await invoke('lib_clear');
}

/** Library id of the most recently opened record with this content fingerprint, if any. */
export function libFindByContentHash(hash: string): Promise<string | null> {
  return invoke<string | null>('lib_find_by_hash', { hash });
}

/** Reads every record in core without shipping them to the page; answers how many there are. */
export function libCheck(): Promise<number> {
  return invoke<number>('lib_check');
}

/**
 * Titles for session book keys, looked up in core: a key matches a record's
 * id, else its file name, and gives its title (else its file name). Keys
 * matching nothing are absent from the answer.
 */
export function libTitles(keys: string[]): Promise<Record<string, string>> {
  return invoke<Record<string, string>>('lib_titles', { keys });
}
