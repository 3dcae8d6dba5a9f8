import './pdf.css';
import { registerEngineTeardown } from '../engine-teardown';
import { registerLoader } from '../loaders';
import { registerNavigator } from '../navigation';
import { state } from '../../shared/state';
import { loadPDF } from './load-pdf';
import { pdfNavigator } from './pdf-navigator';
import { releaseCurrentPdf } from './pdf-document';
import { dismissPasswordPrompt } from './pdf-password';
import { renderingPages, renderToken } from './render-token';

/** Closes the open PDF when the reader resets; renders still on their way are dropped, a password dialog is closed. */
function destroyPdf(): void {
  dismissPasswordPrompt();
  renderToken.advance();
  renderingPages.clear();
  releaseCurrentPdf();
  state.pdfPageOffsets = null;
}

export function install(): void {
  registerLoader('pdf', loadPDF);
  registerNavigator('pdf', pdfNavigator);
  registerEngineTeardown(destroyPdf);
}
