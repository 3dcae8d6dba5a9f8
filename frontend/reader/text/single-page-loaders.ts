import { invoke } from '../../bridge/invoke';
import { hideLoading, showLoading } from '../../shell/loading';
import { completionSteps } from '../completion';
import type { LoadRequest } from '../loaders';
import { showPagePosition, updateProgress } from '../navigation';
import { setBookTitle, showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { chapterEntries, type HtmlBookResult, type MarkdownResult } from './core-results';
import { showDocumentColumn } from './document-column';
import { reportLoadFailure } from './load-failure';
import { buildTxtTOC } from './text-toc';

export const HTML_ERROR_PREFIX = 'HTML error: ';
export const MARKDOWN_ERROR_PREFIX = 'Markdown error: ';

/** Opens an HTML book: its sanitised body in one column, its title when it has one. */
export async function loadHTMLBook({ bytes, isCurrent }: LoadRequest): Promise<void> {
  try {
    showLoading('Reading HTML…', 10);
    showReaderMode('txt');
    const book = await invoke<HtmlBookResult>('html_book_load', { blobId: bytes.blobId });
    if (!isCurrent()) return;
    if (book.title) setBookTitle(book.title);
    showDocumentColumn(book.html, 'html-book');
    await finishSinglePage(book.text, isCurrent);
  } catch (error) {
    reportLoadFailure(error, isCurrent, HTML_ERROR_PREFIX, { showDropZone: true });
  }
}

/**
 * Opens a Markdown document rendered by core (GitHub dialect), in a
 * `markdown-body` column; its headings are its chapters and contents. A file
 * opened from a path shows the pictures beside it.
 */
export async function loadMarkdown({ file, bytes, isCurrent }: LoadRequest): Promise<void> {
  try {
    showLoading('Reading Markdown…', 10);
    showReaderMode('txt');
    const args = file._shellPath ? { blobId: bytes.blobId, path: file._shellPath } : { blobId: bytes.blobId };
    const rendered = await invoke<MarkdownResult>('markdown_render', args);
    if (!isCurrent()) return;
    showDocumentColumn(rendered.html, 'markdown-body');
    state.chapterTexts = chapterEntries(rendered.chapters, rendered.text, true);
    buildTxtTOC(rendered.toc);
    await finishSinglePage(rendered.text, isCurrent);
  } catch (error) {
    reportLoadFailure(error, isCurrent, MARKDOWN_ERROR_PREFIX, { showDropZone: true });
  }
}

/** The single page is shown: text, page count, then the completion steps of a one-page document. */
async function finishSinglePage(text: string, isCurrent: () => boolean): Promise<void> {
  state.fullText = text;
  state.totalPages = 1;
  state.currentPage = 1;
  const steps = completionSteps(isCurrent);
  hideLoading();
  showPagePosition();
  updateProgress();
  await steps.status();
  steps.menu();
  await steps.analyse();
  if (!isCurrent()) return;
  steps.savePrompt();
  steps.resume();
}
