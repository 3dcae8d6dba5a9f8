import { state } from '../shared/state';

/** Where a character offset lies: a page when the document counts pages, else a percentage. */
export interface TextLocation {
  fraction: number;
  page: number | null;
}

export function locationOf(offset: number, textLength = state.fullText.length): TextLocation {
  const fraction = textLength > 0 && offset >= 0 ? offset / textLength : 0;
  const page = state.totalPages > 0 ? Math.max(1, Math.round(fraction * state.totalPages)) : null;
  return { fraction, page };
}

/** "p. 12" in the concordance and on the entity page, "p.12" in the tooltip; else "37%". */
export function locationLabel(location: TextLocation, pageSeparator = ' '): string {
  return location.page !== null ? `p.${pageSeparator}${location.page}` : `${Math.round(location.fraction * 100)}%`;
}

/** The reading position in characters: where the current page starts in the text. */
export function readingOffset(): number {
  if (state.currentPage <= 1 || state.totalPages <= 0) return 0;
  return ((state.currentPage - 1) / state.totalPages) * state.fullText.length;
}
