import { setZoom, type PageNavigator } from '../navigation';
import { state } from '../state';
import { FIT_MARGIN, fitZoom, readingAreaWidth } from './fit-zoom';
import { currentPdf } from './pdf-document';
import { renderPDFPage } from './render-page';

/** The page a backward turn shows: one back, two in a spread, never before page 1; null on page 1. */
export function previousPageTarget(current: number, spread: boolean): number | null {
  return current > 1 ? Math.max(1, current - (spread ? 2 : 1)) : null;
}

/** The page a forward turn shows: one on, two in a spread; null when that is past the end. */
export function nextPageTarget(current: number, spread: boolean, totalPages: number): number | null {
  const target = current + (spread ? 2 : 1);
  return target <= totalPages ? target : null;
}

/** Page turns, zoom and fit for PDF documents. */
export const pdfNavigator: PageNavigator = {
  show: (page) => renderPDFPage(page),
  prev() {
    const target = previousPageTarget(state.currentPage, state.spreadMode);
    if (target !== null) return renderPDFPage(target);
  },
  next() {
    const target = nextPageTarget(state.currentPage, state.spreadMode, state.totalPages);
    if (target !== null) return renderPDFPage(target);
  },
  rerender: () => renderPDFPage(state.currentPage),
  fitWidth() {
    const doc = currentPdf();
    if (!doc) return;
    const box = doc.pages[state.currentPage - 1];
    if (!box || !(box.width > 0)) {
      console.error(`fit to width: page ${state.currentPage} has no width`);
      return;
    }
    setZoom(fitZoom(readingAreaWidth(), box.width, FIT_MARGIN));
  },
};
