import type { Bookmark, Highlight } from '../annotations/records';
import type { PelSandbox } from './sandbox';

export const MAX_BOOK_SUBJECTS = 5;

/** What integrating a sandbox adds to the reader's own lists. */
export interface SandboxMerge {
  highlights: Highlight[];
  bookmarks: Bookmark[];
}

/**
 * The sandbox records that are new to the reader: highlights whose text no
 * highlight of any book has, bookmarks whose page and label together match
 * none. Each gets a fresh id (a sender's id may equal one of the reader's,
 * and deleting one must never take the other) and the open book's key.
 */
export function mergeSandbox(
  sandbox: Pick<PelSandbox, 'highlights' | 'bookmarks' | 'source'>,
  own: { highlights: readonly Highlight[]; bookmarks: readonly Bookmark[] },
  bookKey: string | null,
  now: () => number = Date.now,
): SandboxMerge {
  const knownTexts = new Set(own.highlights.map((h) => h.text));
  const ids: { id: number | string }[] = [...own.highlights, ...own.bookmarks].map((r) => ({ id: r.id }));
  const freshId = (): number => {
    const latest = ids.reduce((max, r) => Math.max(max, Number(r.id) || 0), 0);
    const id = Math.max(now(), latest + 1);
    ids.push({ id });
    return id;
  };
  const highlights: Highlight[] = [];
  for (const h of sandbox.highlights) {
    if (knownTexts.has(h.text)) continue;
    knownTexts.add(h.text);
    highlights.push({ ...h, id: freshId(), bookKey: bookKey ?? h.bookKey, _integrated: true, _integratedFrom: sandbox.source });
  }
  const bookmarkKey = (b: Pick<Bookmark, 'page' | 'label'>) => `${Number(b.page)}\u0000${b.label}`;
  const knownMarks = new Set(own.bookmarks.map(bookmarkKey));
  const bookmarks: Bookmark[] = [];
  for (const b of sandbox.bookmarks) {
    if (knownMarks.has(bookmarkKey(b))) continue;
    knownMarks.add(bookmarkKey(b));
    bookmarks.push({ ...b, id: freshId(), bookKey: bookKey ?? b.bookKey });
  }
  return { highlights, bookmarks };
}

/** The book's subjects followed by the sandbox's, each once, at most five. */
export function mergedSubjects(own: readonly string[], sandbox: readonly string[]): string[] {
  return [...new Set([...own, ...sandbox])].slice(0, MAX_BOOK_SUBJECTS);
}
