import type { EPUB } from 'foliate-js/epub.js';
import type { View } from 'foliate-js/view.js';
import { invoke } from '../../bridge/invoke';
import type { EntrySizes } from './host-entries';

export interface SpineItem {
  href: string;
  idref: string;
  mediaType: string;
  linear: boolean;
  index: number;
}

export interface TocEntry {
  label: string;
  href: string | null;
  children: TocEntry[];
}

/** What the host answers to epub_open. */
export interface OpenedBook {
  bookId: string;
  title: string | null;
  metadata: Record<string, unknown>;
  spine: SpineItem[];
  toc: TocEntry[];
  entries: EntrySizes;
  cover: string | null;
  /** The package document the host read, by its container path. */
  packagePath: string;
}

/**
 * One open EPUB: the host's book, the renderer's book and view, and what
 * must stop with them. Once `alive` is false (reset, or a display that ran
 * out of time), every late event and timer of this book does nothing.
 */
export interface EpubSession {
  readonly opened: OpenedBook;
  readonly isCurrent: () => boolean;
  book: EPUB | null;
  view: View | null;
  alive: boolean;
  sizeWatch: ResizeObserver | null;
}

let current: EpubSession | null = null;

export function startSession(opened: OpenedBook, isCurrent: () => boolean): EpubSession {
  if (current) endSession(current);
  current = { opened, isCurrent, book: null, view: null, alive: true, sizeWatch: null };
  return current;
}

/** The session still showing its book, if any. */
export function liveSession(): EpubSession | null {
  return current && current.alive && current.isCurrent() ? current : null;
}

export function isLive(session: EpubSession): boolean {
  return session.alive && session === current && session.isCurrent();
}

/** Runs `step` after `ms` unless the session has ended by then. */
export function later(session: EpubSession, ms: number, step: () => void): void {
  setTimeout(() => {
    if (isLive(session)) step();
  }, ms);
}

/** Stops the size watch, releases the view and then the book, and closes it in the host. */
export function endSession(session: EpubSession): void {
  if (!session.alive) return;
  session.alive = false;
  if (current === session) current = null;
  session.sizeWatch?.disconnect();
  try {
    session.view?.close();
  } catch (error) {
    console.error('closing the EPUB view failed:', error);
  }
  session.view?.remove();
  session.book?.destroy();
  void invoke('epub_close', { bookId: session.opened.bookId }).catch((error) =>
    console.error('epub_close failed:', error),
  );
}

export function endCurrentSession(): void {
  if (current) endSession(current);
}
