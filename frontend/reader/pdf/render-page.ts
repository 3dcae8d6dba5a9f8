import { byId } from '../../shell/dom';
import { hooks } from '../../shared/hooks';
import { searchTermOnPages } from '../hit-mark';
import { showPagePosition, updateProgress } from '../navigation';
import { removePdfPageViews } from '../reader-view';
import { state } from '../../shared/state';
import { createFailedPageView, createPageView } from './page-view';
import { currentPdf, type PdfDocumentInfo } from './pdf-document';
import { nextPageTarget } from './page-turns';
import { prefetchPages, takePageImage } from './prefetch';
import { renderingPages, renderToken } from './render-token';
import { buildMupdfTextLayer, fetchPageWords, type PageWords } from './text-layer';

const MARGIN_MARKS_DELAY_MS = 80;
/** The next pages are drawn ahead once the reader has stayed on a page this long. */
const PREFETCH_DELAY_MS = 250;

/** The page asked for and, in a spread, the next one; only pages of the document. */
export function pagesToDraw(page: number, spread: boolean, totalPages: number): number[] {
  return (spread ? [page, page + 1] : [page]).filter((n) => n >= 1 && n <= totalPages);
}

/** A page image decoded and ready to show, and its word boxes to come (null when they cannot be read). */
interface LoadedPage {
  page: number;
  image: HTMLImageElement;
  words: Promise<PageWords | null>;
}

type PageLoad = { loaded: LoadedPage } | { error: unknown };

interface ShownPage {
  page: number;
  layer: HTMLElement;
  words: Promise<PageWords | null>;
}

/**
 * Shows a page (and the next one in spread mode); it is the current page
 * from the start. Only the newest render
 * may show anything: one overtaken while its images load ends at once and
 * leaves the reading area to the newer one. The pages of a spread load at
 * the same time; each image is shown as soon as it is decoded, and the text
 * layers follow once the images have been painted.
 */
export async function renderPDFPage(page: number): Promise<void> {
  const doc = currentPdf();
  if (!doc) return;
  const token = renderToken.advance();
  renderingPages.clear();
  const turning = page !== state.currentPage;
  const zoom = state.zoom;
  if (turning) hooks.run('ttsStop');
  // The page asked for is current at once, so a turn started while this
  // one's image loads counts from it.
  state.currentPage = page;
  showPagePosition();
  removePdfPageViews();

  const pages = pagesToDraw(page, state.spreadMode, state.totalPages).filter((n) => !renderingPages.has(n));
  pages.forEach((n) => renderingPages.add(n));
  const loads = pages.map((n) => loadPage(doc, n, zoom));
  const shown: ShownPage[] = [];
  for (const [i, n] of pages.entries()) {
    const load = await loads[i]!;
    if (!renderToken.isCurrent(token)) return;
    renderingPages.delete(n);
    if ('error' in load) {
      console.error(`PDF page ${n} could not be drawn:`, load.error);
      byId('canvas-area').append(createFailedPageView(n, doc.pages[n - 1], zoom));
      continue;
    }
    shown.push(showPage(doc, load.loaded, zoom, turning));
  }

  updateProgress();
  if (shown.length === 0) return;

  const [pageWords] = await Promise.all([Promise.all(shown.map(({ words }) => words)), afterPaint()]);
  if (!renderToken.isCurrent(token)) return;
  shown.forEach(({ page: n, layer }, i) => fillTextLayer(n, layer, pageWords[i] ?? null, zoom));
  const term = searchTermOnPages(shown.map(({ page: n }) => n));
  if (term) setTimeout(() => renderToken.isCurrent(token) && hooks.run('paintPDFSearchHighlights', term), 0);
  setTimeout(() => renderToken.isCurrent(token) && hooks.run('renderMarginMarks'), MARGIN_MARKS_DELAY_MS);
  setTimeout(() => renderToken.isCurrent(token) && prefetchNext(doc, page, zoom), PREFETCH_DELAY_MS);
}

/** Draws the pages a forward turn from `page` would show. */
function prefetchNext(doc: PdfDocumentInfo, page: number, zoom: number): void {
  const target = nextPageTarget(page, state.spreadMode, state.totalPages);
  if (target !== null) prefetchPages(doc.docId, pagesToDraw(target, state.spreadMode, state.totalPages), zoom);
}

/**
 * Fetches and decodes a page image, asking for its word boxes meanwhile;
 * never rejects. The image does not wait for the words.
 */
async function loadPage(doc: PdfDocumentInfo, page: number, zoom: number): Promise<PageLoad> {
  try {
    if (!doc.pages[page - 1]) throw new Error(`no bounds for page ${page}`);
    const image = takePageImage(doc.docId, page, zoom);
    const words = fetchPageWords(doc.docId, page).catch((error: unknown): PageWords | null => {
      console.error(`text layer of PDF page ${page} failed:`, error);
      return null;
    });
    return { loaded: { page, image: await image, words } };
  } catch (error) {
    return { error };
  }
}

/** Puts a loaded page into the reading area, its text layer still empty. */
function showPage(doc: PdfDocumentInfo, { page, image, words }: LoadedPage, zoom: number, turning: boolean): ShownPage {
  const area = byId('canvas-area');
  const { view, layer } = createPageView(page, doc.pages[page - 1]!, zoom, image);
  area.append(view);
  if (turning && area.querySelectorAll('.pdf-page-view').length === 1) area.scrollTop = 0;
  return { page, layer, words };
}

function fillTextLayer(page: number, layer: HTMLElement, words: PageWords | null, zoom: number): void {
  if (words) {
    try {
      buildMupdfTextLayer(words, zoom, words.bounds, layer);
    } catch (error) {
      console.error(`text layer of PDF page ${page} failed:`, error);
    }
  }
  hooks.run('applyTxtHighlights', layer, page);
}

/**
 * Resolves once the frame that shows the latest changes has been painted:
 * the page image reaches the screen before the text layer's layout work.
 */
function afterPaint(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function') setTimeout(resolve, 0);
    else requestAnimationFrame(() => setTimeout(resolve, 0));
  });
}
