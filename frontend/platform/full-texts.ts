import { invoke } from '../bridge/invoke';

/**
 * Extracted book texts, kept by core in the library database with a
 * full-text index (never in the settings file). Settings keys of the form
 * `pelio_ft_<library id>` name them.
 */
export const FULL_TEXT_PREFIX = 'pelio_ft_';

export const fullTextKey = (libraryId: string) => FULL_TEXT_PREFIX + libraryId;
export const isFullTextKey = (key: string) => key.startsWith(FULL_TEXT_PREFIX);
export const libraryIdOfFullTextKey = (key: string) => key.slice(FULL_TEXT_PREFIX.length);

export function readFullText(libraryId: string): Promise<string | null> {
  return invoke<string | null>('ft_get', { id: libraryId });
}

/** Stores the whole text; the store indexes all of it. */
export async function writeFullText(libraryId: string, text: string): Promise<void> {
  await invoke('ft_put', { id: libraryId, text });
}

/**
 * Stores an open book's whole text with where its pages start in it (UTF-16
 * offsets, null when its pages are not runs of the text), which place search
 * hits on their pages.
 */
export async function writeBookText(libraryId: string, text: string, pageOffsets: readonly number[] | null): Promise<void> {
  await invoke('ft_put', pageOffsets ? { id: libraryId, text, pageOffsets } : { id: libraryId, text });
}

export async function removeFullText(libraryId: string): Promise<void> {
  await invoke('ft_delete', { id: libraryId });
}

export interface FullTextHit {
  id: string;
  snippet: string;
  /** Matched words inside `snippet`, in UTF-16 code units. */
  ranges: { start: number; length: number }[];
}

/** Library books whose text holds every word of the query, best match first. */
export function searchFullTexts(query: string, limit?: number): Promise<FullTextHit[]> {
  return invoke<FullTextHit[]>('ft_search', limit === undefined ? { query } : { query, limit });
}
