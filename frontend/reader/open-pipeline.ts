import { bookId } from '../platform/book-keys';
import type { DocumentFile } from '../platform/document-file';
import type { HostBytes } from '../bridge/host-bytes';
import { byId, setShown } from '../shell/dom';
import { hideLoading, isLoadingShown, showLoading } from '../shell/loading';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { FORMAT_NAMES, getFileType, type FileType } from '../shared/file-types';
import { hooks, type LibraryMatch } from '../shared/hooks';
import { EmptyDocumentError, loaderFor } from './loaders';
import { flushPositionSave, holdOpeningPage } from './navigation';
import { beginResume, resumeAtSavedPage } from './open-resume';
import {
  EMPTY_TITLE,
  resetReaderControls,
  restoreDefaultLayout,
  removePdfPageViews,
  setBookTitle,
  showDropZone,
} from './reader-view';
import { HAND_OVER_KEYS, _sessionFileCache, state, type HandOver } from '../shared/state';
import { cleanFileName } from './titles';

export const MAX_FILE_BYTES = 200 * 1024 * 1024;
export const MSG_TOO_LARGE = 'File too large (>200MB). Try a smaller file.';
export const MSG_UNSUPPORTED = 'Unsupported file type. Please use PDF, EPUB, TXT or DOCX.';
export const MSG_UNREADABLE = 'Could not read file — it may be locked or corrupted.';
export const MSG_EMPTY = 'File appears to be empty.';
export const MSG_BYTES_RESTORED = 'Bytes restored to disk — future opens will skip the picker';

/**
 * Every open gets a generation; a step that resumes after an await checks
 * it, so an open that has been overtaken by a newer one leaves no trace.
 */
let openGeneration = 0;

export function currentOpenGeneration(): number {
  return openGeneration;
}

/** Clears the previous document. Hand-over values in `keep` belong to the open in progress. */
export function resetReader(keep: HandOver = {}): void {
  flushPositionSave();
  holdOpeningPage();
  hooks.run('ttsStop');
  hooks.run('endSession');
  state._pendingLibrarySave = null;
  state._lastPendingSave = null;
  state._libId = null;
  state.currentFile = null;
  state.currentAB = null;
  state._contentHash = null;
  for (const key of HAND_OVER_KEYS) (state as HandOver)[key] = null;
  Object.assign(state, keep);
  hooks.run('disarmAnnotationModes');
  hooks.run('closeSearch');
  hooks.run('dismissSavePrompt');
  hooks.run('destroyEngines');
  state.pdfDoc = null;
  state.epubBook = null;
  state.epubRendition = null;
  state.currentPage = 1;
  state.totalPages = 0;
  state.pageLocation = null;
  state.fullText = '';
  state._cachedWordCount = null;
  state.bookTitle = '';
  state.chapterTexts = [];
  state._cbzFiles = null;
  state._cbzTooLarge = [];
  state._cbzZip = null;
  state._cbzCoverDataUrl = null;
  state._bookCoverDataUrl = null;
  state._bookAuthor = null;
  hooks.run('dropBundleSandbox');
  state.nlp = null;
  state.searchResults = [];
  state._tocLabelMap = new Map();
  removePdfPageViews();
  const epub = byId('epub-container');
  epub.replaceChildren();
  setShown(epub, false);
  const txt = byId('txt-viewer');
  txt.replaceChildren();
  setShown(txt, false);
  state.txtPages = [];
  state.txtCurrentPage = 1;
  state._docxHtml = null;
  resetReaderControls();
  byId('book-title').textContent = EMPTY_TITLE;
  hooks.run('resetPanels');
  hooks.run('emptyAnnotationLists');
  restoreDefaultLayout();
}

/**
 * Abandons the open in progress: its late steps find themselves overtaken
 * and stop, the engines it started are released, and the reader is empty
 * again with the drop zone shown.
 */
export function cancelOpen(): void {
  if (!isLoadingShown()) return;
  ++openGeneration;
  resetReader();
  state.fileName = '';
  state.fileType = null;
  setBookTitle(null);
  hideLoading();
  showDropZone(true);
}

/** An open that cannot go on leaves the reader empty: nothing of the refused file stays on show. */
function failOpen(message: string): void {
  hideLoading();
  state.fileName = '';
  state.fileType = null;
  setBookTitle('');
  showDropZone(true);
  hooks.run('updateMenuState');
  notify(message);
}

/** Opens a document; every way of opening ends here. */
export async function loadFile(file: DocumentFile, handOver: HandOver = {}): Promise<void> {
  if (file.name.toLowerCase().endsWith('.pelio') && hooks.has('importBackupFile')) {
    hooks.run('importBackupFile', file);
    return;
  }
  if (file.size > MAX_FILE_BYTES) {
    notify(MSG_TOO_LARGE);
    return;
  }
  const type = getFileType(file.name);
  if (!type) {
    notify(MSG_UNSUPPORTED);
    return;
  }
  const generation = ++openGeneration;
  const isCurrent = () => generation === openGeneration;

  resetReader(handOver);
  beginResume(state._resumePage != null);
  state.fileName = file.name;
  state.fileType = type;
  const handedLibraryId = state._pendingLibraryId ?? null;
  if (handedLibraryId) {
    state._libId = handedLibraryId;
    state._pendingLibraryId = null;
  }
  setBookTitle(cleanFileName(file.name));
  showDropZone(false);
  showLoading('Opening file…', 0);
  lookUpLibraryRecord(file, isCurrent);

  let bytes: HostBytes;
  try {
    bytes = await file.read();
  } catch {
    if (isCurrent()) failOpen(MSG_UNREADABLE);
    return;
  }
  if (!isCurrent()) return;
  if (bytes.size === 0) {
    failOpen(MSG_EMPTY);
    return;
  }
  if (type === 'pel') {
    await runLoader(type, file, bytes, isCurrent, (reason) => `.pel error: ${reason}`);
    return;
  }

  const entry = { file, bytes };
  state._pendingLibrarySave = entry;
  state.currentFile = file;
  state.currentAB = bytes;
  state._contentHash = null;
  _sessionFileCache.set(bookId(file.name, file.size), entry);
  if (handedLibraryId) _sessionFileCache.set(handedLibraryId, entry);
  repairStoredBytes(bytes);
  if (type !== 'txt') fingerprint(bytes, isCurrent);
  await runLoader(type, file, bytes, isCurrent, (reason) => `Could not open ${FORMAT_NAMES[type]} file: ${reason}`);
}

async function runLoader(
  type: FileType,
  file: DocumentFile,
  bytes: HostBytes,
  isCurrent: () => boolean,
  failureMessage: (reason: string) => string,
): Promise<void> {
  const loader = loaderFor(type);
  if (!loader) {
    failOpen(`Opening ${FORMAT_NAMES[type]} files is not available in this version yet.`);
    return;
  }
  try {
    await loader({ file, bytes, isCurrent });
  } catch (error) {
    if (!isCurrent()) return;
    if (error instanceof EmptyDocumentError) forgetBlankFile(file);
    failOpen(error instanceof EmptyDocumentError ? MSG_EMPTY : failureMessage(sanitizeErrMsg(error)));
  }
}

/** The file belongs to this library record: the open is tied to it and resumes where its reader was. */
function attachLibraryRecord(match: LibraryMatch, isCurrent: () => boolean): void {
  state._libId = match.id;
  hooks.run('rekeyOpenTab');
  hooks.run('updateMenuState');
  resumeAtSavedPage(match.lastPage, isCurrent, match.lastLocation);
}

/** A file with nothing to read is no document: nothing of it may be offered for saving or reopened from the cache. */
function forgetBlankFile(file: DocumentFile): void {
  state._pendingLibrarySave = null;
  state._lastPendingSave = null;
  state.currentFile = null;
  state.currentAB = null;
  _sessionFileCache.delete(bookId(file.name, file.size));
  hooks.run('updateMenuState');
}

/** Finds the library record saved under this file's name and size. */
function lookUpLibraryRecord(file: DocumentFile, isCurrent: () => boolean): void {
  void hooks
    .run('findLibraryBookByKey', bookId(file.name, file.size))
    ?.then((match) => {
      if (match && isCurrent()) attachLibraryRecord(match, isCurrent);
    })
    .catch((error) => console.error('library lookup failed:', error));
}

/** Writes the bytes back for a library record whose stored copy was missing. */
function repairStoredBytes(bytes: HostBytes): void {
  const libraryId = state._needsAutoSaveToDisk;
  if (!libraryId) return;
  state._needsAutoSaveToDisk = null;
  void hooks
    .run('restoreStoredBytes', libraryId, bytes)
    ?.then(() => notify(MSG_BYTES_RESTORED))
    .catch((error) => console.error('record repair failed:', error));
}

/** Content fingerprint in the background; finds a saved book again under another name. */
function fingerprint(bytes: HostBytes, isCurrent: () => boolean): void {
  void hooks
    .run('computeContentHash', bytes)
    ?.then(async (hash) => {
      if (!hash || !isCurrent()) return;
      state._contentHash = hash;
      if (state._libId) return;
      const match = await hooks.run('findLibraryBookByContentHash', hash);
      if (match && isCurrent() && !state._libId) attachLibraryRecord(match, isCurrent);
    })
    .catch((error) => console.error('fingerprint failed:', error));
}
