import { getBestBookKey } from '../platform/book-keys';
import { HL_COLOURS, type HlColour } from '../platform/setting-keys';
import { state } from '../shared/state';

/** One highlighted passage or note, of any book. */
export interface Highlight {
  id: number;
  bookKey?: string;
  text: string;
  color: HlColour | string;
  page?: number;
  epubHref?: string | null;
  note?: string;
  tags?: string[];
  ts?: string;
  _integrated?: true;
  _integratedFrom?: string;
}

/** A named page mark of one book. */
export interface Bookmark {
  id: number;
  bookKey?: string;
  label: string;
  page: number;
  fileType: string | null;
  epubHref?: string | null;
  ts?: string;
}

export const UNKNOWN_BOOK_KEY = 'unknown';

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

/** The stored highlights that can be shown at all (a record needs an id and its text). */
export function allHighlights(): Highlight[] {
  return state.highlights.filter(
    (h): h is Highlight => isRecord(h) && typeof h.text === 'string' && (typeof h.id === 'number' || typeof h.id === 'string'),
  );
}

export function allBookmarks(): Bookmark[] {
  return state.bookmarks.filter((b): b is Bookmark => isRecord(b) && Number.isFinite(Number(b.page)));
}

/** The open book's key; none while no document is open. */
export function getCurrentBookKey(): string | null {
  if (!state.fileName) return null;
  return getBestBookKey();
}

/** Highlights without a key, and every highlight while no key can be formed, belong to the open book. */
export function belongsToCurrentBook(record: { bookKey?: string | null }, currentKey = getCurrentBookKey()): boolean {
  return !record.bookKey || !currentKey || record.bookKey === currentKey;
}

/** Bookmarks are strict: only those made in this very book. */
export function bookmarkBelongs(record: { bookKey?: string | null }, currentKey = getCurrentBookKey()): boolean {
  return !!currentKey && record.bookKey === currentKey;
}

export const currentBookHighlights = (): Highlight[] => {
  const key = getCurrentBookKey();
  return allHighlights().filter((h) => belongsToCurrentBook(h, key));
};

export const currentBookBookmarks = (): Bookmark[] => {
  const key = getCurrentBookKey();
  return allBookmarks().filter((b) => bookmarkBelongs(b, key));
};

/** An unknown colour is treated as yellow. */
export function colourOf(record: { color?: unknown }): HlColour {
  return HL_COLOURS.includes(record.color as HlColour) ? (record.color as HlColour) : 'yellow';
}

/** A fresh record id: now in milliseconds, one past the newest id when two are made in the same millisecond. */
export function newRecordId(existing: readonly { id: number | string }[]): number {
  const now = Date.now();
  const last = existing.length > 0 ? Number(existing[existing.length - 1]!.id) : 0;
  return Number.isFinite(last) && last >= now ? last + 1 : now;
}

export const bookKeyForNewRecord = (): string => getBestBookKey() ?? UNKNOWN_BOOK_KEY;
