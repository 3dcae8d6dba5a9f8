/**
 * What the book frames tell the rest of the reader, as events on `window`:
 * the frames run no script, so the EPUB reader reads their selection after
 * the input the host relays and passes it on here.
 */

/** A selection made inside a book, in window coordinates. */
export interface BookSelection {
  text: string;
  page: number;
  range: Range;
  /** Horizontal middle and top edge of the selection. */
  x: number;
  y: number;
  /** Left and bottom edges of the selection. */
  left: number;
  bottom: number;
}

/** A word double-clicked in a book: its selection and where the pointer was. */
export interface BookWord {
  selection: BookSelection;
  pointerX: number;
  pointerY: number;
}

/** Detail: `BookSelection`. A release inside the book that leaves text selected. */
export const BOOK_SELECTION_EVENT = 'pelio-selection';
/** No detail. A release inside the book that leaves nothing selected. */
export const BOOK_CLICK_EVENT = 'pelio-book-click';
/** Detail: `BookWord`. Dispatched after the double-click's selection event. */
export const BOOK_WORD_EVENT = 'pelio-book-word';
