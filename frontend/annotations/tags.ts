import { persist } from '../platform/persistence';
import { SETTING, readJson, writeSetting } from '../platform/setting-keys';
import { state } from '../shared/state';
import type { Highlight } from './records';

export const TAG_MAX_LENGTH = 30;
export const TAG_REFUSED = 'Tags may use only the letters a–z, the digits 0–9, “-”, “_” and “#”';

const TAG_CHAR = /[a-z0-9\-_#]/;
// A letter or digit outside a–z and 0–9 would change the tag's meaning if dropped ("naïve" is not "nave").
const FOREIGN_WORD_CHAR = /[\p{L}\p{N}]/u;

/** The tag an entry stands for; spaces and punctuation fall away, other letters refuse the entry. */
export function tagFromEntry(entry: string): { tag: string } | { refused: true } | null {
  let tag = '';
  for (const char of entry.trim().toLowerCase()) {
    if (TAG_CHAR.test(char)) tag += char;
    else if (FOREIGN_WORD_CHAR.test(char)) return { refused: true };
  }
  return tag ? { tag } : null;
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function tagsOf(record: Highlight): string[] {
  return Array.isArray(record.tags) ? record.tags.filter((tag): tag is string => typeof tag === 'string') : [];
}

/** Every tag ever used: the stored set and the tags of every highlight, sorted by character code. */
export function getAllTags(): string[] {
  const known = new Set<string>();
  const stored = readJson(SETTING.allTags);
  if (Array.isArray(stored)) stored.filter((tag): tag is string => typeof tag === 'string').forEach((tag) => known.add(tag));
  for (const record of state.highlights as Highlight[]) tagsOf(record).forEach((tag) => known.add(tag));
  return [...known].sort(byCodeUnits);
}

export function persistAllTags(): void {
  writeSetting(SETTING.allTags, getAllTags());
}

const findRecord = (id: number) => (state.highlights as Highlight[]).find((record) => record.id === id);

/** Appends the tag once; true when the record changed (and was written). */
export function addTagToHighlight(id: number, tag: string): boolean {
  const record = findRecord(id);
  if (!record || tagsOf(record).includes(tag)) return false;
  record.tags = [...tagsOf(record), tag];
  persist();
  persistAllTags();
  return true;
}

/** Drops the tag from the record; the known set keeps it. */
export function removeTagFromHighlight(id: number, tag: string): boolean {
  const record = findRecord(id);
  if (!record || !tagsOf(record).includes(tag)) return false;
  record.tags = tagsOf(record).filter((t) => t !== tag);
  persist();
  return true;
}

export const TAG_SUGGESTIONS = 8;

/** Known tags not on the record that contain the query, at most eight. */
export function tagSuggestions(id: number, query: string): string[] {
  const record = findRecord(id);
  const onRecord = new Set(record ? tagsOf(record) : []);
  const wanted = query.toLowerCase();
  return getAllTags()
    .filter((tag) => !onRecord.has(tag) && tag.includes(wanted))
    .slice(0, TAG_SUGGESTIONS);
}

export function tagsOfHighlight(id: number): string[] {
  const record = findRecord(id);
  return record ? tagsOf(record) : [];
}
