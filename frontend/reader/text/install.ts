import { byId } from '../../shell/dom';
import { registerLoader } from '../loaders';
import { registerNavigator } from '../navigation';
import { state } from '../../shared/state';
import { loadDOCX } from './docx-loader';
import { followFragmentLink } from './fragment-links';
import { loadTxtFile } from './plain-text-loader';
import { loadHTMLBook, loadMarkdown } from './single-page-loaders';
import { renderTxtPage } from './text-pages';

/** Plain text, Word, HTML books and Markdown. */
export function install(): void {
  registerLoader('txt', loadTxtFile);
  registerLoader('docx', loadDOCX);
  registerLoader('html', loadHTMLBook);
  registerLoader('md', loadMarkdown);
  registerNavigator('text', {
    show: renderTxtPage,
    reflowable: true,
    rerender: () => renderTxtPage(state.txtCurrentPage),
  });
  // HTML books and Markdown are one scrolling page: there is nowhere to turn to.
  registerNavigator('single', { show: () => undefined });
  byId('txt-viewer').addEventListener('click', followFragmentLink);
}
