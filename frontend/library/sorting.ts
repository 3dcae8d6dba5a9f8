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

/** Share of the book read, 0 without a page count. */
export function progressOf(book: Pick<ListedBook, 'lastPage' | 'totalPages'>): number {
  return book.totalPages ? (book.lastPage ?? 0) / book.totalPages : 0;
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
