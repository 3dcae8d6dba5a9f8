import { hooks, registerHooks } from '../../shared/hooks';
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

/** A selection made in a book section goes to the annotations; one they took at once is cleared in the frame. */
export function onBookSelection(event: Event): void {
  const { text, page, range, x, y } = (event as CustomEvent<BookSelection>).detail;
  if (hooks.run('takeBookSelection', { text, page, x, y })) clearBookSelection(range);
}

/** A click in the book that leaves nothing selected. */
export function onBookClick(): void {
  hooks.run('dropBookSelection');
}

/** Highlights, notes and jumps reach into the book's section documents through here. */
export function linkEpubAnnotations(): void {
  registerHooks({ epubSectionDocuments: sectionDocuments, currentEpubHref: currentHref });
  window.addEventListener(BOOK_SELECTION_EVENT, onBookSelection);
  window.addEventListener(BOOK_CLICK_EVENT, onBookClick);
}
