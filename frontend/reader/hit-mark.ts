import { state, type HitMark } from '../shared/state';

/** The class of the marks a search puts on the words it found. */
export const SEARCH_MARK_CLASS = 'pelio-search';

/**
 * The words to mark on page `page`: the active in-book search on every page,
 * else a chosen search hit's words on the page that holds the hit.
 */
export function searchTermOnPage(page: number): string | null {
  if (state._lastSearch) return state._lastSearch;
  const mark = state._hitMark;
  return mark && mark.page === page ? mark.query : null;
}

/** The words to mark on pages shown together (a spread). */
export function searchTermOnPages(pages: readonly number[]): string | null {
  for (const page of pages) {
    const term = searchTermOnPage(page);
    if (term) return term;
  }
  return null;
}

const hitsBroughtIntoView = new WeakSet<HitMark>();

/** Whether page `page` holds the chosen search hit and shows it for the first time (it is then scrolled to once). */
export function firstShowingOfHit(page: number): boolean {
  const mark = state._hitMark;
  if (!mark || mark.page !== page || hitsBroughtIntoView.has(mark)) return false;
  hitsBroughtIntoView.add(mark);
  return true;
}

/** Scrolls the `occurrence`-th (from 0) search mark under `root` to the middle of the view; false without one. */
export function bringSearchMarkIntoView(root: ParentNode, occurrence = 0): boolean {
  const mark = root.querySelectorAll<HTMLElement>(`mark.${SEARCH_MARK_CLASS}`)[occurrence];
  mark?.scrollIntoView?.({ block: 'center' });
  return mark !== undefined;
}
