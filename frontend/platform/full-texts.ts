import { invoke } from '../src/bridge/invoke';

/**
 * Extracted book texts, kept by core in the library database with a
 * full-text index (never in the settings file). Settings keys of the form
 * `pelio_ft_<library id>` name them.
 */
export const FULL_TEXT_PREFIX = 'pelio_ft_';
export const FULL_TEXT_MAX_CHARS = 500_000;

export const fullTextKey = (libraryId: string) => FULL_TEXT_PREFIX + libraryId;
export const isFullTextKey = (key: string) => key.startsWith(FULL_TEXT_PREFIX);
export const libraryIdOfFullTextKey = (key: string) => key.slice(FULL_TEXT_PREFIX.length);

/** The first 500,000 characters, never ending in half of a surrogate pair. */
export function fullTextToStore(text: string): string {
  if (text.length <= FULL_TEXT_MAX_CHARS) return text;
  const cut = text.slice(0, FULL_TEXT_MAX_CHARS);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

export function readFullText(libraryId: string): Promise<string | null> {
  return invoke<string | null>('ft_get', { id: libraryId });
}

/** Stores the text's first 500,000 characters. */
export async function writeFullText(libraryId: string, text: string): Promise<void> {
  await invoke('ft_put', { id: libraryId, text: fullTextToStore(text) });
}

/** Stores an open book's text with its whole length, which places search hits found in the kept part. */
export async function writeBookText(libraryId: string, text: string): Promise<void> {
  await invoke('ft_put', { id: libraryId, text: fullTextToStore(text), length: text.length });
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
