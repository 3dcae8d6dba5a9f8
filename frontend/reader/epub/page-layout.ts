import type { EPUB } from 'foliate-js/epub.js';
import type { FixedLayout, Paginator, View } from 'foliate-js/view.js';

const PRE_PAGINATED = 'pre-paginated';
const ITEM_FIXED = 'rendition:layout-pre-paginated';
const ITEM_REFLOWABLE = 'rendition:layout-reflowable';

/** Whether spine item `index` is laid out as fixed pages: its own itemref property, else the book's layout. */
export function isPrePaginatedItem(book: EPUB, index: number): boolean {
  const properties = book.resources?.spine?.[index]?.properties ?? [];
  if (properties.includes(ITEM_FIXED)) return true;
  if (properties.includes(ITEM_REFLOWABLE)) return false;
  return book.rendition?.layout === PRE_PAGINATED;
}

/**
 * Whether the book is shown as fixed pages: declared so for the whole book,
 * or every item of its reading order declared so on its own. The renderer
 * decides by the book's layout alone, so the second case is written there.
 * Fixed pages show one at a time, like every rendition here (no spreads),
 * so a page turn moves by one page and the page number is that page's.
 */
export function settleFixedLayout(book: EPUB): boolean {
  const count = book.sections.length;
  const everyItem = count > 0 && book.sections.every((_, index) => isPrePaginatedItem(book, index));
  if (everyItem) book.rendition = { ...book.rendition, layout: PRE_PAGINATED };
  const fixed = book.rendition?.layout === PRE_PAGINATED;
  if (fixed) book.rendition = { ...book.rendition, spread: 'none' };
  return fixed;
}

export function fixedRenderer(view: View): FixedLayout | null {
  return view.isFixedLayout ? (view.renderer as FixedLayout) : null;
}

export function reflowRenderer(view: View): Paginator | null {
  return view.isFixedLayout ? null : (view.renderer as Paginator);
}
