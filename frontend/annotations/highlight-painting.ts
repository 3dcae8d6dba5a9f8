import { state } from '../shared/state';
import { buildMarkCSS } from './hl-look';
import { onMarkClick } from './mark-click';
import { colourOf, currentBookHighlights, type Highlight } from './records';
import { attrSelector, markPhrase, unmark } from './text-marker';

export const HL_CLASS = 'pelio-hl';
export const HL_ATTR = 'data-pelio-hl';
export const MARK_TOOLTIP = 'Click to view note';
/** Shorter texts are stored and listed but never painted. */
export const MIN_PAINTED_LENGTH = 3;

/** A fresh mark element for one highlight. */
export function highlightMark(doc: Document, id: string, color: string, forEpub: boolean): HTMLElement {
  const mark = doc.createElement('mark');
  mark.className = HL_CLASS;
  mark.setAttribute(HL_ATTR, id);
  mark.style.cssText = buildMarkCSS(color, forEpub);
  mark.title = MARK_TOOLTIP;
  mark.addEventListener('click', (event) => onMarkClick(event, id));
  return mark;
}

/**
 * Paints the open book's highlights of page `page` into a text page or PDF
 * text layer: the earlier highlight marks go first (search marks stay),
 * then every occurrence of each record's text is marked once.
 */
export function applyTxtHighlights(container: HTMLElement, page: number): void {
  unmark(container, `.${HL_CLASS}`);
  const painted = new Set<string>();
  for (const record of currentBookHighlights()) {
    if (record.page != null && Number(record.page) !== page) continue;
    paintRecord(container, record, painted);
  }
}

function paintRecord(container: HTMLElement, record: Highlight, painted: Set<string>): void {
  const id = String(record.id);
  if (painted.has(id) || record.text.trim().length < MIN_PAINTED_LENGTH) return;
  painted.add(id);
  try {
    const color = colourOf(record);
    markPhrase(container, record.text, (doc) => highlightMark(doc, id, color, false));
  } catch (error) {
    console.error(`highlight ${id} could not be painted:`, error);
  }
}

/** The text page or every PDF text layer on screen, with its page number. */
export function shownPageContainers(): { container: HTMLElement; page: number }[] {
  if (state.fileType === 'pdf') {
    return [...document.querySelectorAll<HTMLElement>('.pdf-text-layer[data-page]')].map((layer) => ({
      container: layer,
      page: Number(layer.dataset.page),
    }));
  }
  const viewer = document.getElementById('txt-viewer');
  return viewer && isPaginatedText() ? [{ container: viewer, page: state.currentPage }] : [];
}

/** Plain text, Word, MOBI/AZW and FictionBook pages; single-page HTML and Markdown are never painted. */
export const isPaginatedText = (): boolean => ['txt', 'docx', 'mobi', 'fb2'].includes(state.fileType ?? '');

export function repaintShownPages(): void {
  for (const { container, page } of shownPageContainers()) applyTxtHighlights(container, page);
}

/** Removes the marks of one highlight from the pages on screen (and from given EPUB section documents). */
export function removeHighlightMarks(id: string, sectionDocuments: Document[] = []): void {
  const selector = `.${HL_CLASS}${attrSelector(HL_ATTR, id)}`;
  const viewer = document.getElementById('txt-viewer');
  if (viewer) unmark(viewer, selector);
  for (const layer of document.querySelectorAll('.pdf-text-layer')) unmark(layer, selector);
  for (const doc of sectionDocuments) {
    try {
      if (doc.body) unmark(doc.body, attrSelector(HL_ATTR, id));
    } catch (error) {
      console.error('marks could not be removed from a section:', error);
    }
  }
}

/** Gives every mark of a known record the look of the current style; a mark whose record is gone keeps its look. */
export function restyleMarks(root: ParentNode, forEpub: boolean): void {
  const byId = new Map(currentBookHighlights().map((h) => [String(h.id), h]));
  for (const mark of root.querySelectorAll<HTMLElement>(`[${HL_ATTR}]`)) {
    const record = byId.get(mark.getAttribute(HL_ATTR) ?? '');
    if (record) mark.style.cssText = buildMarkCSS(colourOf(record), forEpub);
  }
}
