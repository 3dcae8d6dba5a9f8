import { byId } from '../../shell/dom';
import { hideLoading, setLoadMsg } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { sanitizeErrMsg } from '../../shell/sanitize-error';
import { completionSteps } from '../completion';
import type { LoadRequest } from '../loaders';
import { showPagePosition } from '../navigation';
import { setBookTitle, showDropZone, showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { OPEN_FIT_MARGIN, fitZoom, readingAreaWidth, zoomLabel } from './fit-zoom';
import { adoptPdf, closePdf, type PdfDocumentInfo } from './pdf-document';
import { openPdfUnlocked } from './pdf-password';
import { extractPDFText, MSG_EXTRACTING } from './pdf-text';
import { buildPDFTOC } from './pdf-toc';
import { renderPDFPage } from './render-page';
import { renderingPages, renderToken } from './render-token';

export const MSG_OPEN_FAILED = 'Error opening PDF: ';
/** A metadata title this short is no better than the file name. */
const MIN_TITLE_LENGTH = 3;

/** Opens a PDF: text, contents, analysis, then page 1 fitted to the reading area's width. */
export async function loadPDF({ bytes, isCurrent }: LoadRequest): Promise<void> {
  try {
    setLoadMsg('Parsing PDF…', 20);
    showReaderMode('pdf');
    renderingPages.clear();
    renderToken.advance();

    const doc = await openPdfUnlocked(bytes.blobId, isCurrent);
    if (!doc) return;
    if (!isCurrent()) {
      closePdf(doc.docId);
      return;
    }
    adoptPdf(doc);
    state.totalPages = doc.pageCount;
    state.currentPage = 1;
    showPagePosition();

    setLoadMsg(MSG_EXTRACTING, 40);
    await extractPDFText(doc, isCurrent);
    if (!isCurrent()) return;
    applyMetadataTitle(doc.title);

    setLoadMsg('Building contents…', 60);
    buildPDFTOC(doc);

    const steps = completionSteps(isCurrent);
    setLoadMsg('Running analysis…', 75);
    await steps.analyse();
    if (!isCurrent()) return;
    setLoadMsg('Rendering page…', 88);
    await steps.reveal();
    if (!isCurrent()) return;
    fitToWidthAtOpen(doc);
    await renderPDFPage(1);
    if (!isCurrent()) return;
    await steps.status();
    steps.menu();
    steps.highlights();
    steps.sessions();
    steps.savePrompt();
    steps.resume();
  } catch (error) {
    if (!isCurrent()) return;
    hideLoading();
    // Nothing of the refused file stays on show, its title included.
    state.fileName = '';
    state.fileType = null;
    setBookTitle('');
    showDropZone(true);
    notify(MSG_OPEN_FAILED + sanitizeErrMsg(error));
  }
}

function applyMetadataTitle(title: string | null | undefined): void {
  const trimmed = (title ?? '').trim();
  if (trimmed.length >= MIN_TITLE_LENGTH) setBookTitle(trimmed);
}

/** Page 1 as wide as the reading area allows; a failure keeps the zoom. */
function fitToWidthAtOpen(doc: PdfDocumentInfo): void {
  try {
    const width = doc.pages[0]?.width ?? 0;
    if (!(width > 0)) return;
    state.zoom = fitZoom(readingAreaWidth(), width, OPEN_FIT_MARGIN);
    byId('zoom-val').textContent = zoomLabel(state.zoom);
  } catch (error) {
    console.error('fit to width failed:', error);
  }
}
