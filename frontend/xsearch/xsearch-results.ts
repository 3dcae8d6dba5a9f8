import { element } from '../shell/dom';

/** One matching sentence of a book, as core answers it (offsets in UTF-16 units). */
export interface SentenceHit {
  sentence: string;
  position: number;
  /** Where the sentence starts, as a part of the book's whole text. */
  fraction: number;
  /** The page that holds the first match in the sentence, where the book's page offsets are known. */
  page?: number | null;
  ranges: { start: number; length: number }[];
}

export interface BookHits {
  id: string;
  length: number;
  hits: SentenceHit[];
}

/** A book the search looked in: its title and page count (null when unknown). */
export interface SearchTarget {
  id: string;
  title: string;
  pages: number | null;
}

export const IDLE_STATUS = 'Type to search your library';

export function resultsStatus(hits: number, books: number): string {
  return `${hits} ${hits === 1 ? 'result' : 'results'} in ${books} ${books === 1 ? 'book' : 'books'}`;
}

/** A hit's page: from the book's page offsets when core placed it, else its fraction of the page count. */
export function pageOfHit(hit: Pick<SentenceHit, 'fraction' | 'page'>, pages: number | null): number | null {
  if (hit.page != null && hit.page >= 1) return pages && pages > 0 ? Math.min(hit.page, pages) : hit.page;
  return pages && pages > 0 ? Math.max(1, Math.round(hit.fraction * pages)) : null;
}

export function locationLabel(fraction: number, page: number | null): string {
  return page !== null ? `p. ${page}` : `${Math.round(fraction * 100)}%`;
}

/** The sentence as text nodes, with each range inside a <mark>. */
export function emphasisedSentence(sentence: string, ranges: SentenceHit['ranges']): DocumentFragment {
  const fragment = document.createDocumentFragment();
  let at = 0;
  for (const { start, length } of [...ranges].sort((a, b) => a.start - b.start)) {
    if (start < at || start + length > sentence.length) continue;
    if (start > at) fragment.append(document.createTextNode(sentence.slice(at, start)));
    fragment.append(element('mark', 'xs-em', sentence.slice(start, start + length)));
    at = start + length;
  }
  if (at < sentence.length) fragment.append(document.createTextNode(sentence.slice(at)));
  return fragment;
}
