import type { View } from 'foliate-js/view.js';
import { listen } from '../../src/bridge/events';
import { runAction } from '../../shell/actions';
import { byId } from '../../shell/dom';
import { state } from '../state';
import { entryPathOf } from './host-entries';
import { liveSession, type EpubSession } from './session';
import { liveDocuments } from './theme';
import { rendererHref } from './toc';

/** A selection made inside a book, as the rest of the reader receives it. */
export interface BookSelection {
  text: string;
  page: number;
  range: Range;
  /** Window coordinates: horizontal middle and top edge of the selection. */
  x: number;
  y: number;
}

/** Dispatched on `window` with a `BookSelection` as its detail. */
export const BOOK_SELECTION_EVENT = 'pelio-selection';

/** The host relays input after the release; WebKit settles the selection a moment later. */
const SELECTION_SETTLE_MS = 80;

interface InputPayload {
  type: 'button' | 'key';
  button?: number;
  x?: number;
  y?: number;
  key?: string;
}

function isOverBook(x: number | undefined, y: number | undefined): boolean {
  if (x === undefined || y === undefined) return false;
  const box = byId('epub-container').getBoundingClientRect();
  return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

/** The trimmed selection of the first live content document that has one. */
export function readBookSelection(view: View): BookSelection | null {
  for (const doc of liveDocuments(view)) {
    const selection = doc.getSelection();
    const text = selection?.toString().trim() ?? '';
    if (!selection || !text || selection.rangeCount === 0) continue;
    const range = selection.getRangeAt(0);
    const box = range.getBoundingClientRect();
    const frame = doc.defaultView?.frameElement?.getBoundingClientRect();
    return {
      text,
      page: state.currentPage,
      range,
      x: (frame?.left ?? 0) + box.left + box.width / 2,
      y: (frame?.top ?? 0) + box.top,
    };
  }
  return null;
}

function afterPointerRelease(session: EpubSession, payload: InputPayload): void {
  if (!isOverBook(payload.x, payload.y)) return;
  setTimeout(() => {
    if (liveSession() !== session || !session.view) return;
    const selection = readBookSelection(session.view);
    if (selection) window.dispatchEvent(new CustomEvent<BookSelection>(BOOK_SELECTION_EVENT, { detail: selection }));
  }, SELECTION_SETTLE_MS);
}

/** Focus inside a content frame shows in this page as focus on the renderer's element. */
function focusIsInBook(): boolean {
  const active = document.activeElement;
  return !!active && active !== document.body && byId('epub-container').contains(active);
}

function onInput(payload: InputPayload): void {
  const session = liveSession();
  if (!session) return;
  if (payload.type === 'button') afterPointerRelease(session, payload);
  // Escape pressed in the page itself reaches the page's own key handling.
  else if (payload.key === 'Escape' && state.readingMode && focusIsInBook()) runAction('toggleReadingMode');
}

/** A link clicked inside the book, cancelled by the host: go to its target. */
function onLink(href: string): void {
  const session = liveSession();
  if (!session?.view) return;
  const path = entryPathOf(session.opened.bookId, href);
  if (path) void session.view.goTo(rendererHref(path));
}

export function watchBookInput(): void {
  void listen<InputPayload>('epub-input', ({ payload }) => onInput(payload));
  void listen<{ href: string }>('epub-link', ({ payload }) => onLink(payload.href));
}
