import type { ReadStatus } from '../platform/library';
import type { ListedBook } from './listing';

export const LIB_SORTS = ['recent', 'added', 'title', 'progress', 'shared'] as const;
export type LibSort = (typeof LIB_SORTS)[number];
export const SORT_LABELS: Record<LibSort, string> = {
  recent: 'Recently opened',
  added: 'Date added',
  title: 'Title A–Z',
  progress: 'Reading progress',
  shared: 'Shared (.pel)',
};

export const UNCATEGORISED = 'Uncategorised';

type SortFields = Pick<ListedBook, 'lastOpened' | 'addedAt' | 'title' | 'name' | 'lastPage' | 'totalPages' | '_fromPel'>;

/** Share of the book read, 0 without a page count. */
export function progressOf(book: Pick<ListedBook, 'lastPage' | 'totalPages'>): number {
  return book.totalPages ? (book.lastPage ?? 0) / book.totalPages : 0;
}

/** Books in the chosen order; the "shared" order keeps only books received in a bundle. */
export function sortBooks<T extends SortFields>(books: readonly T[], sort: LibSort): T[] {
  const byNewest = (key: 'lastOpened' | 'addedAt') => (a: T, b: T) => (b[key] ?? 0) - (a[key] ?? 0);
  switch (sort) {
    case 'added':
      return [...books].sort(byNewest('addedAt'));
    case 'title':
      return [...books].sort((a, b) => (a.title ?? a.name ?? '').localeCompare(b.title ?? b.name ?? ''));
    case 'progress':
      return [...books].sort((a, b) => progressOf(b) - progressOf(a));
    case 'shared':
      return books.filter((book) => book._fromPel).sort(byNewest('lastOpened'));
    default:
      return [...books].sort(byNewest('lastOpened'));
  }
}

export interface BookFilter {
  status: ReadStatus | null;
  subject: string | null;
}

export function filterBooks<T extends Pick<ListedBook, 'readStatus' | 'subjects'>>(books: readonly T[], filter: BookFilter): T[] {
  return books.filter(
    (book) =>
      (!filter.status || book.readStatus === filter.status) &&
      (!filter.subject || (book.subjects ?? []).includes(filter.subject)),
  );
}

export interface BookGroup<T> {
  name: string;
  books: T[];
}

/**
 * Sections by folder, else automatic theme; every user folder gets one,
 * empty or not. Largest first (ties keep first-seen order), "Uncategorised"
 * always last.
 */
export function groupBooks<T extends Pick<ListedBook, 'folder' | 'autoTheme'>>(
  books: readonly T[],
  folders: readonly string[],
): BookGroup<T>[] {
  const groups = new Map<string, T[]>();
  for (const book of books) {
    const name = book.folder || book.autoTheme || UNCATEGORISED;
    const list = groups.get(name) ?? [];
    list.push(book);
    groups.set(name, list);
  }
  for (const folder of folders) if (!groups.has(folder)) groups.set(folder, []);
  const ordered = [...groups].map(([name, list]) => ({ name, books: list }));
  const rank = (group: BookGroup<T>) => (group.name === UNCATEGORISED ? -1 : group.books.length);
  return ordered
    .map((group, index) => ({ group, index }))
    .sort((a, b) => rank(b.group) - rank(a.group) || a.index - b.index)
    .map(({ group }) => group);
}

/** Sections are shown with more than one book, or when a user folder exists. */
export function shouldGroup(grouped: boolean, bookCount: number, folderCount: number): boolean {
  return grouped && (bookCount > 1 || folderCount > 0);
}

export const SECTION_COLOURS: Record<string, string> = {
  'War & Conflict': '#d85a30',
  'Love & Desire': '#d4537e',
  'Family & Kinship': '#d4537e',
  'Nature & Environment': '#1d9e75',
  'Time & Memory': '#1d9e75',
  'Death & Mortality': '#534ab7',
  'Knowledge & Truth': '#534ab7',
  'Power & Authority': '#ba7517',
  'Freedom & Oppression': '#ba7517',
  'Religion & Faith': '#185fa5',
  'Society & Class': '#639922',
  'Identity & Self': '#639922',
  'Fear & Anxiety': '#9b3a4a',
};
export const sectionColour = (name: string) => SECTION_COLOURS[name] ?? '#888780';
