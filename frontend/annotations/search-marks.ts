import { SEARCH_MARK_CLASS } from '../reader/hit-mark';
import { state } from '../shared/state';
import { markPhrase, unmark } from './text-marker';

export const SEARCH_CLASS = SEARCH_MARK_CLASS;
export const CURRENT_HIT_CLASS = 'pelio-search-current';
const TEXT_FILL = 'rgba(184,134,11,0.3)';
const PDF_FILL = 'rgba(184,134,11,0.35)';
const CURRENT_FILL = 'rgba(184,134,11,0.55)';
const OUTLINE = '1px solid rgba(184,134,11,0.9)';

function searchMark(doc: Document, fill: string): HTMLElement {
  const mark = doc.createElement('mark');
  mark.className = SEARCH_CLASS;
  mark.style.cssText = `background: ${fill}; border-radius: 2px; outline: ${OUTLINE};`;
  return mark;
}

function markSearch(container: HTMLElement, query: string, fill: string): void {
  unmark(container, `.${SEARCH_CLASS}`);
  if (!query.trim()) return;
  markPhrase(container, query, (doc) => searchMark(doc, fill));
}

const textViewer = () => document.getElementById('txt-viewer');
const pdfLayers = () => [...document.querySelectorAll<HTMLElement>('.pdf-text-layer')];

/** Marks the query on the text page in the text viewer. */
export function highlightSearchInTxt(query: string): void {
  const viewer = textViewer();
  if (!viewer) return;
  try {
    markSearch(viewer, query, TEXT_FILL);
  } catch (error) {
    console.error('search marks failed:', error);
  }
}

export function clearSearchHighlights(): void {
  const viewer = textViewer();
  if (viewer) unmark(viewer, `.${SEARCH_CLASS}`);
}

/** Marks the query (the active search when none is given) on every PDF text layer on screen. */
export function paintPDFSearchHighlights(query: string | null = state._lastSearch): void {
  if (!query) return;
  for (const layer of pdfLayers()) {
    try {
      markSearch(layer, query, PDF_FILL);
    } catch (error) {
      console.error('search marks failed on a PDF page:', error);
    }
  }
}

/**
 * Marks the query in a book section and the `occurrence`-th hit (from 0)
 * more strongly; returns that hit's first mark, or null when the section
 * has fewer hits.
 */
export function markSearchHit(root: HTMLElement, query: string, occurrence: number): HTMLElement | null {
  unmark(root, `.${SEARCH_CLASS}`);
  if (!query.trim()) return null;
  const marks = markPhrase(root, query, (doc, match) => {
    const mark = searchMark(doc, TEXT_FILL);
    if (match === occurrence) {
      mark.classList.add(CURRENT_HIT_CLASS);
      mark.style.background = CURRENT_FILL;
      mark.style.outlineWidth = '2px';
    }
    return mark;
  });
  return marks.find((mark) => mark.classList.contains(CURRENT_HIT_CLASS)) ?? null;
}

export function clearSearchMarksIn(roots: readonly HTMLElement[]): void {
  for (const root of roots) unmark(root, `.${SEARCH_CLASS}`);
}

export function clearPDFSearchHighlights(): void {
  for (const layer of pdfLayers()) unmark(layer, `.${SEARCH_CLASS}`);
}
