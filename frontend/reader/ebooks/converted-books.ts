import { invoke } from '../../bridge/invoke';
import { showLoading } from '../../shell/loading';
import type { LoadRequest } from '../loaders';
import { showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { reportLoadFailure } from '../text/load-failure';
import { showPlainText, type LaidOutText } from '../text/plain-text-loader';

/** `mobi_load` / `fb2_load`: the book's text laid out as plain text, with what the book says about itself. */
export type ConvertedBook = LaidOutText & {
  bookTitle: string | null;
  author: string | null;
  /** The book's own cover picture as a 200 × 280 JPEG data URL. */
  cover: string | null;
  /** MOBI: how the text was read ("palmdoc", "uncompressed" or "kf8"). */
  textPath?: string;
};

interface BookFormat {
  type: 'mobi' | 'fb2';
  command: 'mobi_load' | 'fb2_load';
  message: string;
  errorPrefix: string;
}

export const MOBI_ERROR_PREFIX = 'MOBI error: ';
export const FB2_ERROR_PREFIX = 'FB2 error: ';

const MOBI: BookFormat = { type: 'mobi', command: 'mobi_load', message: 'Reading MOBI…', errorPrefix: MOBI_ERROR_PREFIX };
const FB2: BookFormat = { type: 'fb2', command: 'fb2_load', message: 'Reading FB2…', errorPrefix: FB2_ERROR_PREFIX };

/**
 * Core reduces the book to text and lays it out; it is then read exactly
 * like plain text, with the book's own title in place of a first-line one.
 */
async function openConvertedBook(format: BookFormat, { bytes, isCurrent }: LoadRequest): Promise<void> {
  try {
    showLoading(format.message, 10);
    showReaderMode('txt');
    state.fileType = format.type;
    const book = await invoke<ConvertedBook>(format.command, { blobId: bytes.blobId });
    if (!isCurrent()) return;
    state._bookCoverDataUrl = book.cover;
    state._bookAuthor = book.author;
    await showPlainText({ ...book, title: book.bookTitle ?? book.title }, isCurrent);
  } catch (error) {
    reportLoadFailure(error, isCurrent, format.errorPrefix, { showDropZone: true });
  }
}

export const loadMOBI = (request: LoadRequest) => openConvertedBook(MOBI, request);
export const loadFB2 = (request: LoadRequest) => openConvertedBook(FB2, request);
