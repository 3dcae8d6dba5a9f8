import type { HostBytes } from '../bridge/host-bytes';
import type { DocumentFile } from '../platform/document-file';
import type { FileType } from './file-types';

/** An element of `chapterTexts`. */
export interface ChapterEntry {
  title: string;
  text: string;
  /** Offset in `fullText`, in UTF-16 code units (JavaScript string index). */
  pos?: number;
  /** EPUB content-document path. */
  href?: string;
}

/** A document's file with its bytes, as kept for saving and reopening. */
export interface FileWithBytes {
  file: DocumentFile;
  bytes: HostBytes;
}

/** A search hit to mark on the page that holds it: the words searched for and that page. */
export interface HitMark {
  query: string;
  page: number;
}

/** Values a caller of `loadFile` sets immediately before calling it; they belong to that one open. */
export interface HandOver {
  _pendingLibraryId?: string | null;
  _resumePage?: number | null;
  /** The place inside `_resumePage` to resume at, as the renderer addresses it (an EPUB CFI). */
  _resumeLocation?: string | null;
  _pendingResumePage?: number | null;
  _needsAutoSaveToDisk?: string | null;
  _autoSaveLocal?: boolean | null;
  _pendingGbMeta?: Record<string, unknown> | null;
  _pendingPelSource?: string | null;
  _hitMark?: HitMark | null;
}
export const HAND_OVER_KEYS = [
  '_pendingLibraryId',
  '_resumePage',
  '_resumeLocation',
  '_pendingResumePage',
  '_needsAutoSaveToDisk',
  '_autoSaveLocal',
  '_pendingGbMeta',
  '_pendingPelSource',
  '_hitMark',
] as const satisfies readonly (keyof HandOver)[];

export type Theme = 'light' | 'sepia' | 'dark';

/** The one record of the open document, shared by every part of the reader. Never replaced. */
export interface ReaderState extends HandOver {
  fileType: FileType | null;
  fileName: string;
  bookTitle: string;
  currentFile: DocumentFile | null;
  currentAB: HostBytes | null;
  _contentHash: string | null;
  _libId: string | null;

  pdfDoc: unknown;
  pdfPageOffsets: number[] | null;
  epubBook: unknown;
  epubRendition: unknown;
  _tocLabelMap: Map<string, string>;
  txtPages: string[];
  txtCurrentPage: number;
  _docxHtml: string | null;
  /** Comic pages (archive entry names) in reading order. */
  _cbzFiles: string[] | null;
  /** Numbers of the comic pages too large to show. */
  _cbzTooLarge: number[];
  /** The open comic archive, by its id in core. */
  _cbzZip: string | null;
  _cbzCoverDataUrl: string | null;
  /** MOBI / FictionBook: the cover picture and author the book carries, for its library record. */
  _bookCoverDataUrl: string | null;
  _bookAuthor: string | null;

  currentPage: number;
  totalPages: number;
  /** The place inside the current page as the renderer addresses it (an EPUB CFI), when it has one. */
  pageLocation: string | null;
  zoom: number;
  spreadMode: boolean;
  readingMode: boolean;
  sidebarOpen: boolean;
  panelOpen: boolean;
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  maxWidth: number;
  theme: Theme;

  fullText: string;
  chapterTexts: ChapterEntry[];
  _cachedWordCount: number | null;
  nlp: unknown;
  wordFreqMap: Map<string, { count: number; pos: string }>;
  wordRankMap: Map<string, number>;

  highlights: unknown[];
  bookmarks: unknown[];
  noteFilter: string;
  searchResults: unknown[];
  _lastSearch: string | null;

  _pendingLibrarySave: FileWithBytes | null;
  _lastPendingSave: FileWithBytes | null;
}

export function createReaderState(): ReaderState {
  return {
    fileType: null,
    fileName: '',
    bookTitle: '',
    currentFile: null,
    currentAB: null,
    _contentHash: null,
    _libId: null,
    pdfDoc: null,
    pdfPageOffsets: null,
    epubBook: null,
    epubRendition: null,
    _tocLabelMap: new Map(),
    txtPages: [],
    txtCurrentPage: 1,
    _docxHtml: null,
    _cbzFiles: null,
    _cbzTooLarge: [],
    _cbzZip: null,
    _cbzCoverDataUrl: null,
    _bookCoverDataUrl: null,
    _bookAuthor: null,
    currentPage: 1,
    totalPages: 0,
    pageLocation: null,
    zoom: 1.0,
    spreadMode: false,
    readingMode: false,
    sidebarOpen: true,
    panelOpen: true,
    fontFamily: 'Lora',
    fontSize: 17,
    lineHeight: 1.7,
    maxWidth: 680,
    theme: 'light',
    fullText: '',
    chapterTexts: [],
    _cachedWordCount: null,
    nlp: null,
    wordFreqMap: new Map(),
    wordRankMap: new Map(),
    highlights: [],
    bookmarks: [],
    noteFilter: 'all',
    searchResults: [],
    _lastSearch: null,
    _pendingLibrarySave: null,
    _lastPendingSave: null,
  };
}

/** The reader state of this page. */
export const state: ReaderState = createReaderState();

/** Bytes of every document opened in this run, by library id or file-name-and-size key. */
export const _sessionFileCache = new Map<string, FileWithBytes>();
