import { armColour, armedColour, armNoteMode, noteModeArmed } from '../../annotations/armed-modes';
import { reapplyEpubHighlightsIn } from '../../annotations/epub-painting';
import { setEpubAnnotationSource } from '../../annotations/epub-source';
import { addNote, highlight } from '../../annotations/highlight-actions';
import { hideSelToolbar, showSelToolbar } from '../../annotations/sel-toolbar';
import { setCurrentSelection } from '../../annotations/selection';
import { registerHooks } from '../../shared/hooks';
import { BOOK_CLICK_EVENT, BOOK_SELECTION_EVENT, type BookSelection } from './book-events';
import { liveSession } from './session';

export function sectionDocuments(): Document[] {
  return liveSession()?.view?.renderer.getContents().flatMap(({ doc }) => (doc ? [doc] : [])) ?? [];
}

function currentHref(): string | null {
  const session = liveSession();
  const view = session?.view;
  // Fixed pages do not number their frames; the last location names the page shown.
  const index = view?.renderer.getContents()[0]?.index ?? view?.lastLocation?.section?.current;
  return index === undefined ? null : (session?.opened.spine[index]?.href ?? null);
}

/** The selection inside a section frame, which the page's own clearing does not reach. */
function clearBookSelection(range: Range): void {
  range.startContainer.ownerDocument?.getSelection()?.removeAllRanges();
}

/**
 * A selection made in a book section takes the same road as one on a text
 * page; the toolbar's point is the selection's top itself.
 */
export function onBookSelection(event: Event): void {
  const { text, page, range, x, y } = (event as CustomEvent<BookSelection>).detail;
  setCurrentSelection({ text, page });
  const colour = armedColour();
  if (colour) {
    armColour(null);
    highlight(colour);
    clearBookSelection(range);
  } else if (noteModeArmed()) {
    armNoteMode(false);
    addNote();
    clearBookSelection(range);
  } else {
    showSelToolbar(x, y);
  }
}

/** A click in the book that leaves nothing selected drops the selection and its toolbar. */
export function onBookClick(): void {
  hideSelToolbar();
  setCurrentSelection(null);
}

/** Highlights, notes and jumps reach into the book's section documents through here. */
export function linkEpubAnnotations(): void {
  setEpubAnnotationSource({ sectionDocuments, currentHref });
  registerHooks({ reapplyEpubHighlights: () => reapplyEpubHighlightsIn(sectionDocuments()) });
  window.addEventListener(BOOK_SELECTION_EVENT, onBookSelection);
  window.addEventListener(BOOK_CLICK_EVENT, onBookClick);
}
