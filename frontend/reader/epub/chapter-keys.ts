import type { Paginator } from 'foliate-js/view.js';
import { keyTakingControlFocused, pageCovered, type KeyPress } from '../../shell/keys/install';
import { reflowRenderer } from './page-layout';
import { liveSession } from './session';
import { nextPage, prevPage } from '../navigation';

/** What a key asks of a scrolled section: a screen on or back, or its top or bottom. */
export type ChapterMove = 'screenOn' | 'screenBack' | 'top' | 'bottom';

/** CSS "normal" line height, near enough, for text whose line height is not in pixels. */
const NORMAL_LINE_HEIGHT = 1.2;
const FALLBACK_LINE_PX = 20;

/** The move a key asks for; null for every other key (the arrows keep turning sections). */
export function chapterMoveOf(press: KeyPress): ChapterMove | null {
  if (press.ctrlKey || press.metaKey || press.altKey) return null;
  if (press.key === ' ') return press.shiftKey ? 'screenBack' : 'screenOn';
  const moves: Record<string, ChapterMove> = { PageDown: 'screenOn', PageUp: 'screenBack', Home: 'top', End: 'bottom' };
  return moves[press.key] ?? null;
}

/** The height of a line of the shown section's text: a screen's move keeps the last line in view. */
function lineLength(renderer: Paginator): number {
  const body = renderer.getContents()[0]?.doc?.body;
  const style = body?.ownerDocument.defaultView?.getComputedStyle(body);
  const lineHeight = Number.parseFloat(style?.lineHeight ?? '');
  if (Number.isFinite(lineHeight)) return lineHeight;
  const fontSize = Number.parseFloat(style?.fontSize ?? '');
  return Number.isFinite(fontSize) ? fontSize * NORMAL_LINE_HEIGHT : FALLBACK_LINE_PX;
}

/** How far into the section the view starts after `move`, from `start`, within the section's `extent`. */
function startAfter(move: ChapterMove, start: number, screen: number, line: number, extent: number): number {
  const last = Math.max(0, extent - screen);
  const step = Math.max(screen - line, line);
  if (move === 'screenOn') return Math.min(last, start + step);
  if (move === 'screenBack') return Math.max(0, start - step);
  return move === 'top' ? 0 : last;
}

function moveChapter(renderer: Paginator, move: ChapterMove): void {
  // Vertical text scrolls leftwards, where the position runs negative.
  const sign = renderer.scrollProp === 'scrollLeft' ? -1 : 1;
  const start = Math.abs(renderer.containerPosition);
  renderer.containerPosition = sign * startAfter(move, start, renderer.size, lineLength(renderer), renderer.viewSize);
}

/** In pages: a screen on or back (into the next or previous section at an end), or the section's first or last screen. */
function movePages(renderer: Paginator, move: ChapterMove): void {
  if (move === 'screenOn') nextPage();
  else if (move === 'screenBack') prevPage();
  else void renderer.scrollToAnchor(move === 'top' ? 0 : 1).catch((error: unknown) => console.error('moving failed:', error));
}

/**
 * Moves the shown section as `press` asks, in either layout; false when the
 * key asks no such move or no reflowable book is shown.
 */
export function moveByKey(press: KeyPress): boolean {
  const move = chapterMoveOf(press);
  if (!move || keyTakingControlFocused() || pageCovered()) return false;
  const view = liveSession()?.view;
  const renderer = view ? reflowRenderer(view) : null;
  if (!renderer) return false;
  if (renderer.scrolled) moveChapter(renderer, move);
  else movePages(renderer, move);
  return true;
}

/**
 * The page's own key presses (a book frame scrolls itself on these keys
 * while it has the focus): they move the shown section, so a reader need
 * not click into the text first.
 */
function onKeyDown(event: KeyboardEvent): void {
  if (event.defaultPrevented || !moveByKey(event)) return;
  event.preventDefault();
}

export function watchChapterKeys(): void {
  document.addEventListener('keydown', onKeyDown);
}
