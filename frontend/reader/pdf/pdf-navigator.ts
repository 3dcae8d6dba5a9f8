import { setZoom, type PageNavigator } from '../navigation';
import { state } from '../../shared/state';
import { FIT_MARGIN, fitZoom, readingAreaWidth } from './fit-zoom';
import { currentPdf } from './pdf-document';
import { nextPageTarget, previousPageTarget } from './page-turns';
import { renderPDFPage } from './render-page';

export { nextPageTarget, previousPageTarget };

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
