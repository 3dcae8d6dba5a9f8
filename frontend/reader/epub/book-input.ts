import type { View } from 'foliate-js/view.js';
import { listen } from '../../bridge/events';
import { pressEscape, runKeyBinding } from '../../shell/keys/install';
import { byId } from '../../shell/dom';
import { state } from '../../shared/state';
import { entryPathOf } from './host-entries';
import { liveSession, type EpubSession } from './session';
import { liveDocuments } from './theme';
import { rendererHref } from './toc';
import { moveByKey } from './chapter-keys';
import { reflowRenderer } from './page-layout';
import { BOOK_CLICK_EVENT, BOOK_SELECTION_EVENT, BOOK_WORD_EVENT, type BookSelection, type BookWord } from './book-events';

/** The host relays input after the release; WebKit settles the selection a moment later. */
const SELECTION_SETTLE_MS = 80;

interface InputPayload {
  type: 'button' | 'double' | 'key' | 'press';
  button?: number;
  x?: number;
  y?: number;
  key?: string;
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
  meta?: boolean;
}

/** Whether the book is what lies under the pointer: not a toolbar, list or menu of the page floating over it. */
function isOverBook(x: number | undefined, y: number | undefined): boolean {
  if (x === undefined || y === undefined) return false;
  const under = document.elementFromPoint(x, y);
  return !!under && byId('epub-container').contains(under);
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
    const left = (frame?.left ?? 0) + box.left;
    const top = (frame?.top ?? 0) + box.top;
    return { text, page: state.currentPage, range, x: left + box.width / 2, y: top, left, bottom: top + box.height };
  }
  return null;
}

/** Set by the second press of a double-click over the book, taken by the release after it. */
let doubleClickPending = false;

function afterPointerRelease(session: EpubSession, payload: InputPayload): void {
  const double = doubleClickPending;
  doubleClickPending = false;
  if (!isOverBook(payload.x, payload.y)) return;
  setTimeout(() => {
    if (liveSession() !== session || !session.view) return;
    const selection = readBookSelection(session.view);
    if (!selection) {
      window.dispatchEvent(new Event(BOOK_CLICK_EVENT));
      return;
    }
    window.dispatchEvent(new CustomEvent<BookSelection>(BOOK_SELECTION_EVENT, { detail: selection }));
    if (double) {
      const detail: BookWord = { selection, pointerX: payload.x ?? selection.x, pointerY: payload.y ?? selection.y };
      window.dispatchEvent(new CustomEvent<BookWord>(BOOK_WORD_EVENT, { detail }));
    }
  }, SELECTION_SETTLE_MS);
}

/** Focus inside a content frame shows in this page as focus on the renderer's element. */
function focusIsInBook(): boolean {
  const active = document.activeElement;
  return !!active && active !== document.body && byId('epub-container').contains(active);
}

/** The DOM's name for a key the host names as GDK does ("Right", "f", "plus"). */
export function domKey(gdkName: string): string {
  return GDK_KEYS[gdkName] ?? gdkName;
}
const GDK_KEYS: Record<string, string> = {
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  KP_Left: 'ArrowLeft',
  KP_Right: 'ArrowRight',
  KP_Up: 'ArrowUp',
  KP_Down: 'ArrowDown',
  plus: '+',
  KP_Add: '+',
  equal: '=',
  minus: '-',
  KP_Subtract: '-',
  underscore: '_',
  Escape: 'Escape',
  Tab: 'Tab',
  ISO_Left_Tab: 'Tab',
  space: ' ',
  KP_Space: ' ',
  Page_Down: 'PageDown',
  Next: 'PageDown',
  KP_Next: 'PageDown',
  KP_Page_Down: 'PageDown',
  Page_Up: 'PageUp',
  Prior: 'PageUp',
  KP_Prior: 'PageUp',
  KP_Page_Up: 'PageUp',
  KP_Home: 'Home',
  KP_End: 'End',
};

function scrolledBookShown(): boolean {
  const view = liveSession()?.view;
  const renderer = view ? reflowRenderer(view) : null;
  return !renderer || renderer.scrolled;
}

/**
 * A key pressed while a book frame has the focus runs the reader's binding
 * for it, as it would outside the book (the page itself never sees it).
 */
function onBookKeyPress(payload: InputPayload): void {
  if (!focusIsInBook() || !payload.key) return;
  const key = domKey(payload.key);
  if (key === 'Escape') {
    pressEscape();
    return;
  }
  const press = {
    key,
    ctrlKey: !!payload.ctrl,
    shiftKey: !!payload.shift,
    altKey: !!payload.alt,
    metaKey: !!payload.meta,
  };
  // A frame in pages does not scroll itself on the screen keys: the page turns them.
  if (!scrolledBookShown() && moveByKey(press)) return;
  runKeyBinding(press);
}

function onInput(payload: InputPayload): void {
  const session = liveSession();
  if (!session) return;
  if (payload.type === 'button') afterPointerRelease(session, payload);
  else if (payload.type === 'double') doubleClickPending = isOverBook(payload.x, payload.y);
  else if (payload.type === 'press') onBookKeyPress(payload);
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
