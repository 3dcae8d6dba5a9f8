import { bookId } from '../platform/book-keys';
import type { DocumentFile } from '../platform/document-file';
import { libFindByContentHash, libGet, libPut, type LibraryRecord } from '../platform/library';
import { PelioStorage, type StorageMode } from '../platform/storage';
import { state, _sessionFileCache } from '../shared/state';
import { cleanFileName } from '../reader/titles';
import { getCachedWordCount } from '../reader/word-count';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import type { HostBytes } from '../bridge/host-bytes';
import { invoke } from '../bridge/invoke';
import { generateColorCover } from './cover-art';
import { refreshLibraryViews } from './library-refresh';

export const MSG_STORAGE_FULL = 'Browser storage full — free up space or use Location mode';

export interface SaveResult {
  id: string;
  /** Whether the book's bytes are now in the book file store. */
  stored: boolean;
}

/**
 * The record a save writes to: the one under the file's name-and-size key,
 * else one that already holds a book with the same content (the same book
 * under another name is not added twice), else a new one under that key.
 */
export async function resolveLibraryId(file: Pick<DocumentFile, 'name' | 'size'>, contentHash: string | null): Promise<string> {
  const id = bookId(file.name, file.size);
  if (!contentHash || (await libGet(id))) return id;
  return (await libFindByContentHash(contentHash)) ?? id;
}

/**
 * The cover of the open document: PDF page 1 or the EPUB's image from core,
 * the comic's first page, the picture a MOBI or FictionBook carries, else a
 * generated one.
 */
export async function extractCover(fileType: string | null, bytes: HostBytes | null): Promise<string | null> {
  try {
    if ((fileType === 'pdf' || fileType === 'epub') && bytes) {
      const made = await invoke<{ dataUrl: string } | null>('cover_make', { blobId: bytes.blobId, kind: fileType });
      return made?.dataUrl ?? null;
    }
    if (fileType === 'epub' || fileType === 'pdf') return null;
    if (fileType === 'cbz' && state._cbzCoverDataUrl) return state._cbzCoverDataUrl;
    if ((fileType === 'mobi' || fileType === 'fb2') && state._bookCoverDataUrl) return state._bookCoverDataUrl;
    return generateColorCover({
      id: state._libId || state.fileName,
      name: state.fileName,
      title: state.bookTitle,
      fileType,
    });
  } catch (error) {
    console.error('Cover extract failed:', error);
    return null;
  }
}

function buildRecord(
  id: string,
  file: DocumentFile,
  existing: LibraryRecord | null,
  cover: string | null,
  wordCount: number,
): LibraryRecord {
  const now = Date.now();
  const fromBundle = Boolean(state._pendingPelSource);
  return {
    ...existing,
    id,
    name: file.name,
    title: state.bookTitle || cleanFileName(file.name),
    author: existing?.author || state._bookAuthor || null,
    folder: existing?.folder ?? null,
    subjects: existing?.subjects ?? [],
    _fromPel: existing ? Boolean(existing._fromPel) : fromBundle,
    _pelSource: existing ? (existing._pelSource ?? null) : (state._pendingPelSource ?? null),
    contentHash: state._contentHash ?? existing?.contentHash ?? null,
    fileType: state.fileType,
    size: file.size,
    addedAt: existing?.addedAt ?? now,
    lastOpened: now,
    lastPage: state.currentPage || 1,
    totalPages: state.totalPages || 0,
    // Words of the whole text in any script; a save made before the text is known keeps the old count.
    wordCount: wordCount || existing?.wordCount || 0,
    cover,
    data: null,
  };
}

/**
 * Builds and writes the record of the open document. `local` stores the
 * bytes in the book file store; without bytes to store the record is kept
 * as a location, and the result says so. A failure is notified and raised.
 */
export async function saveToLibrary(file: DocumentFile, bytes: HostBytes | null, mode: StorageMode = 'local'): Promise<SaveResult> {
  try {
    const id = await resolveLibraryId(file, state._contentHash);
    const existing = await libGet(id);
    const cover = existing?.cover || (await extractCover(state.fileType, bytes));
    const words = await getCachedWordCount().catch(() => 0);
    let record = buildRecord(id, file, existing, cover, words);
    const hasBytes = mode === 'local' && bytes !== null && bytes.size > 0;
    if (hasBytes) record = await PelioStorage.saveFile(record, bytes, 'local');
    else record = { ...record, needsReopen: true, _shellFs: false };
    await libPut(record);
    if (bytes) _sessionFileCache.set(id, { file, bytes });
    refreshLibraryViews();
    return { id, stored: hasBytes };
  } catch (error) {
    console.error('Save to library failed:', error);
    notify(/quota|full|no space/i.test(String(error)) ? MSG_STORAGE_FULL : `Save failed: ${sanitizeErrMsg(error)}`);
    throw error;
  }
}
