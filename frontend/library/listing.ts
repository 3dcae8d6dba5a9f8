import type { LibraryRecord, ReadStatus } from '../platform/library';
import { invoke } from '../src/bridge/invoke';

/** A record as the library view gets it: cover pictures left out, served by URL instead. */
export interface ListedBook extends Omit<LibraryRecord, 'cover' | 'customCover'> {
  hasCover: boolean;
  hasCustomCover: boolean;
  coverVersion: string;
  /** The section of a book without a folder. */
  autoTheme: string;
}

/** Every record, most recently opened first, without cover pictures. */
export function listLibrary(): Promise<ListedBook[]> {
  return invoke<ListedBook[]>('library_list');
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
