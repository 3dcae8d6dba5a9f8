import { BOOK_CLICK_EVENT, BOOK_SELECTION_EVENT } from '../reader/epub/book-events';
import { setShown } from '../shell/dom';
import { watchShownLayer } from '../shell/layers';

export interface SearchParts {
  box: HTMLElement;
  field: HTMLInputElement;
  results: HTMLElement;
}

/**
 * How the search gets out of the reader's way. Escape closes it as the
 * topmost layer, wherever the focus is (a book frame relays the key). A press
 * outside the box and its list hides the list, leaving the box and the marks;
 * the field shows the list again when it takes the focus.
 */
export function watchSearchDismissal({ box, field, results }: SearchParts, closeSearch: () => void): void {
  watchShownLayer(box, closeSearch);
  const hideList = () => setShown(results, false);
  document.addEventListener(
    'mousedown',
    (event) => {
      const target = event.target as Node | null;
      if (target && (box.contains(target) || results.contains(target))) return;
      hideList();
    },
    true,
  );
  // A press inside a book frame reaches the page only as the book's own events.
  window.addEventListener(BOOK_CLICK_EVENT, hideList);
  window.addEventListener(BOOK_SELECTION_EVENT, hideList);
  field.addEventListener('focus', () => setShown(results, results.childElementCount > 0));
}
