import { listen } from '../bridge/events';
import { HostBytes } from '../bridge/host-bytes';
import { invoke } from '../bridge/invoke';
import { getHlLabels, getHlStyle } from '../annotations/hl-look';
import { allBookmarks, allHighlights, getCurrentBookKey } from '../annotations/records';
import { bookId } from '../platform/book-keys';
import type { DocumentFile } from '../platform/document-file';
import { libGet } from '../platform/library';
import { PelioStorage } from '../platform/storage';
import type { LoadRequest } from '../reader/loaders';
import { loadFile } from '../reader/open-pipeline';
import { cleanFileName } from '../reader/titles';
import { state } from '../shared/state';
import { hideLoading, setLoadMsg, showLoading } from '../shell/loading';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { handSandboxToNextOpen, type PelSandbox } from './sandbox';

export const MSG_OPEN_A_BOOK = 'Open a book first';
export const MSG_NO_FILE_DATA = 'File data not available — re-open the book to export';
export const MSG_BOOK_NOT_AVAILABLE = 'Book file not available — use "Save file" storage mode, or re-open the book before exporting';
const BUILDING = 'Building .pel bundle…';
const OPENING = 'Opening .pel bundle…';

/** What core answers for an opened bundle: the inner book as a blob, and the checked sandbox. */
interface OpenedBundle {
  blobId: string;
  size: number;
  name: string;
  fileType: string;
  sandbox: PelSandbox;
  skipped: number;
}

/** The open book's bytes: those in memory, else the library's stored copy. */
async function bookBytes(): Promise<{ bytes: HostBytes; stored: boolean }> {
  if (state.currentAB && state.currentAB.size > 0) return { bytes: state.currentAB, stored: false };
  const record = state._libId ? await libGet(state._libId).catch(() => null) : null;
  const stored = record ? await PelioStorage.loadFile(record).catch(() => null) : null;
  if (!stored || stored.size === 0) throw new Error(MSG_BOOK_NOT_AVAILABLE);
  return { bytes: stored, stored: true };
}

/** The keys under which this book's records may have been made. */
function bookKeys(size: number): Set<string> {
  const keys = [getCurrentBookKey(), state._libId, state._contentHash, state.fileName ? bookId(state.fileName, size) : null];
  return new Set(keys.filter((key): key is string => Boolean(key)));
}

async function bundleArgs(bytes: HostBytes): Promise<Record<string, unknown>> {
  const keys = bookKeys(bytes.size);
  const ofThisBook = (record: { bookKey?: string | null }) => !record.bookKey || keys.has(record.bookKey);
  const record = state._libId ? await libGet(state._libId).catch(() => null) : null;
  const chapters = state.chapterTexts.map((c) => ({ title: c.title, href: c.href ?? null }));
  return {
    blobId: bytes.blobId,
    fileType: state.fileType ?? 'epub',
    fileName: state.fileName,
    title: state.bookTitle || cleanFileName(state.fileName),
    highlights: allHighlights().filter(ofThisBook),
    bookmarks: allBookmarks().filter(ofThisBook),
    hlLabels: getHlLabels(),
    hlStyle: getHlStyle(),
    nlp: state.nlp ?? null,
    chapterTexts: chapters,
    subjects: record?.subjects ?? [],
    contentHash: state._contentHash,
    totalPages: state.totalPages,
    lastPage: state.currentPage || 1,
  };
}

/** Builds the open book's bundle in core, with the overlay showing how far it is, into the downloads folder. */
export async function exportPelBundle(): Promise<void> {
  if (!state.fileName) return notify(MSG_OPEN_A_BOOK);
  if (!state.currentAB && !state.currentFile) return notify(MSG_NO_FILE_DATA);
  notify(BUILDING);
  let unlisten: (() => void) | null = null;
  let stored: HostBytes | null = null;
  try {
    const book = await bookBytes();
    if (book.stored) stored = book.bytes;
    showLoading(BUILDING, 0);
    unlisten = await listen<{ percent: number }>('bundle-progress', ({ payload }) => setLoadMsg(BUILDING, payload.percent));
    const written = await invoke<{ name: string; size: number }>('bundle_export', await bundleArgs(book.bytes));
    notify(`Exported ${written.name} (${Math.round(written.size / 1024)}KB) ✓`);
  } catch (error) {
    notify(`Export failed: ${sanitizeErrMsg(error)}`);
  } finally {
    unlisten?.();
    hideLoading();
    if (stored) void stored.release().catch(() => undefined);
  }
}

/** The bundle's book as a file the open pipeline takes; its bytes are already in a host blob. */
function innerBook(opened: OpenedBundle): DocumentFile {
  const bytes = new HostBytes(opened.blobId, opened.size);
  return { name: opened.name, size: opened.size, read: () => Promise.resolve(bytes) };
}

/**
 * The open pipeline's loader for a bundle: core takes it apart, the
 * sender's annotations wait in the sandbox, and the inner book is opened
 * like any file, carrying the sandbox and its source along. Failures reach
 * the pipeline, which shows ".pel error: " and the reason.
 */
export async function loadPelBundle({ bytes, isCurrent }: LoadRequest): Promise<void> {
  showLoading(OPENING, 10);
  const opened = await invoke<OpenedBundle>('bundle_open', { blobId: bytes.blobId });
  if (!isCurrent()) {
    void new HostBytes(opened.blobId, opened.size).release().catch(() => undefined);
    return;
  }
  if (opened.skipped > 0) console.warn(`.pel bundle: ${opened.skipped} malformed annotation records left out`);
  handSandboxToNextOpen(opened.sandbox);
  hideLoading();
  await loadFile(innerBook(opened), { _pendingPelSource: opened.sandbox.source });
}
