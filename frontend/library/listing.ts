import type { LibraryRecord, ReadStatus } from '../platform/library';
import { invoke } from '../bridge/invoke';

/** A record as the library view gets it: cover pictures left out, served by URL instead. */
export interface ListedBook extends Omit<LibraryRecord, 'cover' | 'customCover'> {
  hasCover: boolean;
  hasCustomCover: boolean;
  coverVersion: string;
  /** The section of a book without a folder. */
  autoTheme: string;
}

/** The listing as core sends it: field names once, then one row of values per record. */
export interface ListingTable {
  columns: string[];
  rows: unknown[][];
}

export function booksFromTable(table: ListingTable): ListedBook[] {
  const { columns, rows } = table;
  return rows.map((row) => {
    const book: Record<string, unknown> = {};
    for (let i = 0; i < columns.length; i++) book[columns[i]!] = row[i];
    return book as unknown as ListedBook;
  });
}

/** How the library view is asked for: order, filters, sections and the user's folders. */
export interface ViewQuery {
  sort: string;
  status: string;
  subject: string;
  grouped: boolean;
  folders: string[];
}

export interface ViewSection {
  name: string;
  count: number;
}

/** Part of the view core arranged: `books` from `offset` on; sections (null when not grouped) cover the whole view in order. */
export interface ViewSlice {
  total: number;
  sections: ViewSection[] | null;
  books: ListedBook[];
}

/** Core filters, orders and groups the whole library and answers one slice of it, so a large library costs no more to show than a small one. */
export async function viewLibrary(query: ViewQuery, offset: number, limit: number): Promise<ViewSlice> {
  const answer = await invoke<ListingTable & { total: number; sections: ViewSection[] | null }>('library_view', { ...query, offset, limit });
  return { total: answer.total, sections: answer.sections, books: booksFromTable(answer) };
}

/** Every record, most recently opened first, without cover pictures. */
export async function listLibrary(): Promise<ListedBook[]> {
  return booksFromTable(await invoke<ListingTable>('library_list'));
}

const COVER_ROUTE = 'pelio://app/cover/';

export function coverUrl(book: ListedBook): string {
  return `${COVER_ROUTE}${encodeURIComponent(book.id)}?v=${book.coverVersion}`;
}

export function customCoverUrl(book: ListedBook): string {
  return `${COVER_ROUTE}custom/${encodeURIComponent(book.id)}?v=${book.coverVersion}`;
}

export const READ_STATUSES: readonly ReadStatus[] = ['want', 'reading', 'read'];
export const isReadStatus = (value: unknown): value is ReadStatus => READ_STATUSES.includes(value as ReadStatus);
