import type { LibraryMatch } from '../shared/hooks';
import { state } from '../shared/state';
import { cleanFileName } from '../reader/titles';
import type { HostBytes } from '../bridge/host-bytes';
import { libFindByContentHash, libGet, libPut, type LibraryRecord, type ReadStatus } from './library';
import { PelioStorage } from './storage';

const matchOf = (
  record: { id: string; lastPage?: number; lastLocation?: string | null } | null | undefined,
): LibraryMatch | null =>
  record ? { id: record.id, lastPage: record.lastPage ?? null, lastLocation: record.lastLocation ?? null } : null;

/** The record stored under this key, if any. */
export async function findLibraryBookByKey(key: string): Promise<LibraryMatch | null> {
  return matchOf(await libGet(key));
}

/** A record with this content fingerprint, if any. */
export async function findLibraryBookByContentHash(hash: string): Promise<LibraryMatch | null> {
  const id = await libFindByContentHash(hash);
  return id ? matchOf((await libGet(id)) ?? { id }) : null;
}

/** Stores freshly read bytes for a library record whose stored copy was missing. */
export async function restoreStoredBytes(libraryId: string, bytes: HostBytes): Promise<void> {
  const record = await libGet(libraryId);
  if (!record) throw new Error(`Library record ${libraryId} not found`);
  const stored = await PelioStorage.saveFile(record, bytes, 'local');
  if (!stored._shellFs) throw new Error('No bytes to store');
  await libPut(stored);
}

export interface ReadingPosition {
  libraryId: string;
  page: number;
  totalPages: number;
  /** The place inside the page (an EPUB CFI); none for formats whose page is the whole place. */
  location?: string | null;
}

/**
 * The status a record gets when a reading position is written: the step onto
 * the last page makes a book without a status "read". A status the user chose
 * stays, and so does "No tag" chosen after finishing (only the step onto the
 * last page sets it, not every later visit there).
 */
export function statusAfterReading(
  record: Pick<LibraryRecord, 'readStatus' | 'lastPage' | 'totalPages'>,
  page: number,
  totalPages: number,
): ReadStatus | null {
  const status = record.readStatus ?? null;
  const finished = totalPages > 0 && page >= totalPages;
  const wasFinished = (record.totalPages ?? 0) > 0 && (record.lastPage ?? 0) >= (record.totalPages ?? 0);
  return status === null && finished && !wasFinished ? 'read' : status;
}

/**
 * Writes a reading position into its book's record (re-read by id, written
 * back whole). A record that is gone stays gone. Title and fingerprint of
 * the open book are taken over only while that book is still the one the
 * position belongs to.
 */
export async function updateLibraryProgress(position: ReadingPosition): Promise<void> {
  const openBook =
    state._libId === position.libraryId
      ? { title: state.bookTitle, fileName: state.fileName, contentHash: state._contentHash }
      : null;
  const record = await libGet(position.libraryId);
  if (!record) return;
  const lastPage = position.page || 1;
  const totalPages = position.totalPages || record.totalPages || 0;
  const updated = {
    ...record,
    lastPage,
    lastLocation: position.location ?? null,
    totalPages,
    lastOpened: Date.now(),
    readStatus: statusAfterReading(record, lastPage, totalPages),
  };
  if (openBook?.title && openBook.title !== cleanFileName(openBook.fileName)) updated.title = openBook.title;
  if (openBook?.contentHash && !record.contentHash) updated.contentHash = openBook.contentHash;
  await libPut(updated);
}
