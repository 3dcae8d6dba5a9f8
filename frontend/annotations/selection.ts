import { state } from '../shared/state';
import { epubSectionDocuments } from './epub-source';

/** The last selection taken from the page: its trimmed text and the page that holds it. */
export interface CapturedSelection {
  text: string;
  page: number;
}

let currentSelection: CapturedSelection | null = null;

export const getCurrentSelection = (): CapturedSelection | null => currentSelection;
export function setCurrentSelection(selection: CapturedSelection | null): void {
  currentSelection = selection;
}

/** Where reading text is selected: the text viewer and the PDF text layers. */
const READING_AREA = '#canvas-area';

function elementOf(node: Node | null): Element | null {
  return node instanceof Element ? node : (node?.parentElement ?? null);
}

/**
 * The page a selection belongs to. On a PDF page it is the page of the
 * text layer holding the selection's start, so a passage on the right-hand
 * page of a spread is recorded (and painted) on that page.
 */
export function pageOfSelection(range: Range): number {
  const layer = elementOf(range.startContainer)?.closest<HTMLElement>('.pdf-text-layer[data-page]');
  const page = Number(layer?.dataset.page);
  return layer && Number.isInteger(page) && page > 0 ? page : state.currentPage;
}

/** The reading text selected right now, with its range; none when nothing (or only white space) is selected there. */
export function readSelection(selection: Selection | null = window.getSelection()): { captured: CapturedSelection; range: Range } | null {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  if (!elementOf(range.commonAncestorContainer)?.closest(READING_AREA)) return null;
  const text = selection.toString().trim();
  if (!text) return null;
  return { captured: { text, page: pageOfSelection(range) }, range };
}

/** Whether text is selected inside a book section, where the page's own selection does not reach. */
export function textSelectedInBook(): boolean {
  return epubSectionDocuments().some((doc) => !!doc.getSelection()?.toString().trim());
}

/** Leaves nothing selected: in the page, in the book's sections and here. */
export function clearSelection(): void {
  currentSelection = null;
  window.getSelection()?.removeAllRanges();
  for (const doc of epubSectionDocuments()) doc.getSelection()?.removeAllRanges();
}
