import { byId } from '../../shell/dom';
import { hooks } from '../hooks';
import { showPagePosition, updateProgress } from '../navigation';
import { removePdfPageViews } from '../reader-view';
import { state } from '../state';
import { createPageView } from './page-view';
import { currentPdf, pageImageUrl, type PdfDocumentInfo } from './pdf-document';
import { renderingPages, renderToken } from './render-token';
import { buildMupdfTextLayer, fetchPageWords, type PageWords } from './text-layer';

const MARGIN_MARKS_DELAY_MS = 80;

/** The page asked for and, in a spread, the next one; only pages of the document. */
export function pagesToDraw(page: number, spread: boolean, totalPages: number): number[] {
  return (spread ? [page, page + 1] : [page]).filter((n) => n >= 1 && n <= totalPages);
}

/**
 * Shows a page (and the next one in spread mode). Only the newest render
 * may show anything: one overtaken while its images load ends at once and
 * leaves the reading area to the newer one.
 */
export async function renderPDFPage(page: number): Promise<void> {
  const doc = currentPdf();
  if (!doc) return;
  const token = renderToken.advance();
  renderingPages.clear();
  const turning = page !== state.currentPage;
  if (turning) hooks.run('ttsStop');
  removePdfPageViews();

  for (const n of pagesToDraw(page, state.spreadMode, state.totalPages)) {
    if (renderingPages.has(n)) continue;
    renderingPages.add(n);
    try {
      const shown = await drawPage(doc, n, state.zoom, token, turning);
      if (!shown) return;
    } catch (error) {
      if (renderToken.isCurrent(token)) console.error(`PDF page ${n} could not be drawn:`, error);
    } finally {
      if (renderToken.isCurrent(token)) renderingPages.delete(n);
    }
  }
  if (!renderToken.isCurrent(token)) return;

  state.currentPage = page;
  showPagePosition();
  updateProgress();
  setTimeout(() => renderToken.isCurrent(token) && hooks.run('renderMarginMarks'), MARGIN_MARKS_DELAY_MS);
}

/** Draws one page into the reading area; false when a newer render took over meanwhile. */
async function drawPage(doc: PdfDocumentInfo, page: number, zoom: number, token: number, turning: boolean): Promise<boolean> {
  const box = doc.pages[page - 1];
  if (!box) throw new Error(`no bounds for page ${page}`);
  const image = new Image();
  image.src = pageImageUrl(doc.docId, page, zoom);
  const words = fetchPageWords(doc.docId, page).catch((error: unknown): PageWords | null => {
    console.error(`text layer of PDF page ${page} failed:`, error);
    return null;
  });
  const [, pageWords] = await Promise.all([image.decode(), words]);
  if (!renderToken.isCurrent(token)) return false;

  const area = byId('canvas-area');
  const { view, layer } = createPageView(page, box, zoom, image);
  area.append(view);
  if (turning && area.querySelectorAll('.pdf-page-view').length === 1) area.scrollTop = 0;
  if (pageWords) {
    try {
      buildMupdfTextLayer(pageWords, zoom, pageWords.bounds, layer);
    } catch (error) {
      console.error(`text layer of PDF page ${page} failed:`, error);
    }
  }
  hooks.run('applyTxtHighlights', layer, page);
  if (state._lastSearch) setTimeout(() => renderToken.isCurrent(token) && hooks.run('paintPDFSearchHighlights'), 0);
  return true;
}
