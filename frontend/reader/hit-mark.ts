import { state } from '../shared/state';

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
