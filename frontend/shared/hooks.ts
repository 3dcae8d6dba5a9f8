import type { DocumentFile } from '../platform/document-file';
import type { HostBytes } from '../bridge/host-bytes';

/** A library record that an opened file belongs to, and the page its reader was on (and the place inside it). */
export interface LibraryMatch {
  id: string;
  lastPage: number | null;
  lastLocation?: string | null;
}

/** A selection made inside a book section, in window coordinates (the top middle of the selection). */
export interface BookFrameSelection {
  text: string;
  page: number;
  x: number;
  y: number;
}

/**
 * Operations of other parts of the reader that the open pipeline calls.
 * Each feature registers its own when it is built; a hook nobody registered
 * does nothing.
 */
export interface ReaderHooks {
  ttsStop(): void;
  endSession(): void;
  disarmAnnotationModes(): void;
  closeSearch(): void;
  dismissSavePrompt(): void;
  destroyEngines(): void;
  dropBundleSandbox(): void;
  resetPanels(): void;
  /** The Notes and bookmark lists show that there is nothing, until a document's own arrive. */
  emptyAnnotationLists(): void;
  updateMenuState(): void;
  /** The record stored under the file-name-and-size key, if any. */
  findLibraryBookByKey(key: string): Promise<LibraryMatch | null>;
  /** The record with this content fingerprint, if any. */
  findLibraryBookByContentHash(hash: string): Promise<LibraryMatch | null>;
  computeContentHash(bytes: HostBytes): Promise<string | null>;
  /** Stores freshly read bytes for a library record whose stored copy was missing. */
  restoreStoredBytes(libraryId: string, bytes: HostBytes): Promise<void>;

  // Completion steps of an open.
  runNLP(): Promise<void>;
  restoreHighlights(): void;
  loadSessions(): void;
  showSavePrompt(): void;

  // Marking searched words on a freshly drawn PDF page.
  paintPDFSearchHighlights(query: string): void;

  // Navigation and status.
  setFontSize(size: number): void;
  openTypographyDrawer(): void;
  updateLibraryProgress(position: {
    libraryId: string;
    page: number;
    totalPages: number;
    location?: string | null;
  }): Promise<void>;
  updateReadingStripActive(): void;
  startSession(): void;
  showBundleBanner(): void;
  applyGutenbergMeta(): void;
  registerOpenTab(): void;
  /** The open document has just got its library id (found in the library or saved there). */
  rekeyOpenTab(): void;
  /** Keeps the open library book's text for the search across the library. */
  storeFullText(): void;

  // EPUB: forced book styles after a typography or theme change, and the
  // highlight repaint after a section is laid out.
  applyEpubStyles(): void;
  /** Lays the open book out again in the stored layout (scroll or pages). */
  applyEpubLayout(): void;
  reapplyEpubHighlights(): void;
  // EPUB: the section documents on screen and the href of the section at the
  // current location (the EPUB reader's), and what a selection or a click in
  // a book frame does (the annotations'). A taken selection answers true.
  epubSectionDocuments(): Document[];
  currentEpubHref(): string | null;
  takeBookSelection(selection: BookFrameSelection): boolean;
  dropBookSelection(): void;

  // Analysis panel and word tools, and what they call in other features.
  updateAnalysisPanel(): void;
  renderThemesPanel(): void;
  searchForWord(word: string): void;
  renderNotesPanel(): void;
  hideSelToolbar(): void;

  // Marks on a freshly drawn text page.
  applyTxtHighlights(container: HTMLElement, page: number): void;
  highlightSearchInTxt(query: string): void;
  renderMarginMarks(): void;
  showTagPrompt(hlId: number): void;

  /** A backup file handed to the reader: imported after the user confirms. */
  importBackupFile(file: DocumentFile): void;
  // Backup and cloud sync: the page's merge of the settings-map parts of a
  // pulled backup (books are merged by core), and the backup view's guard
  // that keeps an import from running during a sync.
  applyPelioData(parts: Record<string, unknown>, books: number): unknown;
  setCloudSyncRunning(running: boolean): void;
}

const registered: Partial<ReaderHooks> = {};

export function registerHooks(hooks: Partial<ReaderHooks>): void {
  Object.assign(registered, hooks);
}

export const hooks = {
  run<K extends keyof ReaderHooks>(name: K, ...args: Parameters<ReaderHooks[K]>): ReturnType<ReaderHooks[K]> | undefined {
    const hook = registered[name] as ((...a: Parameters<ReaderHooks[K]>) => ReturnType<ReaderHooks[K]>) | undefined;
    return hook?.(...args);
  },
  has(name: keyof ReaderHooks): boolean {
    return name in registered;
  },
};
