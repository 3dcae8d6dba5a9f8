/** Finding a phrase in the book's full text: hits, their context and their approximate page. */

import { pageStartsInText } from '../reader/page-offsets';

export const MAX_SEARCH_HITS = 100;
export const CONTEXT_CHARS = 60;

export interface SearchHit {
  /** Offset of the hit in the full text (UTF-16 code units). */
  pos: number;
  ctx: string;
  query: string;
  approxPage: number | null;
  /** The book section that holds the hit, where sections are known (EPUB). */
  section?: HitSection;
}

export interface HitSection {
  title: string;
  href: string;
  /** How many hits of the same search come before this one in its section. */
  occurrence: number;
}

/** A chapter as the search needs it: its text at `pos` in the full text, in section `href`. */
export interface SectionChapter {
  title: string;
  text: string;
  pos?: number;
  href?: string;
}

/** Each hit with the section whose text holds it (hits outside every section keep none). */
export function withSections(hits: readonly SearchHit[], chapters: readonly SectionChapter[]): SearchHit[] {
  const spans = chapters
    .filter((chapter): chapter is SectionChapter & { pos: number; href: string } => chapter.pos !== undefined && !!chapter.href)
    .map((chapter) => ({ chapter, start: chapter.pos, end: chapter.pos + chapter.text.length }))
    .sort((a, b) => a.start - b.start);
  const seen = new Map<SectionChapter, number>();
  return hits.map((hit) => {
    let span: (typeof spans)[number] | undefined;
    for (const candidate of spans) if (candidate.start <= hit.pos) span = candidate;
    if (!span || hit.pos >= span.end) return { ...hit };
    const occurrence = seen.get(span.chapter) ?? 0;
    seen.set(span.chapter, occurrence + 1);
    return { ...hit, section: { title: span.chapter.title, href: span.chapter.href, occurrence } };
  });
}

/** A lower-cased text whose every position maps back to the text it came from. */
export interface LoweredText {
  lower: string;
  /** Start in the original text of the character that produced lower[i]; null when the two align one to one. */
  startOf: Int32Array | null;
  endOf: Int32Array | null;
}

/**
 * Lower-cases a text keeping a map back to it: a character whose lower case
 * is longer (İ) must not shift the hits after it.
 */
export function lowerWithMap(text: string): LoweredText {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return { lower, startOf: null, endOf: null };
  const startOf = new Int32Array(lower.length);
  const endOf = new Int32Array(lower.length);
  let out = 0;
  let offset = 0;
  for (const char of text) {
    const piece = char.toLowerCase();
    for (let i = 0; i < piece.length; i++) {
      startOf[out] = offset;
      endOf[out] = offset + char.length;
      out++;
    }
    offset += char.length;
  }
  return { lower, startOf, endOf };
}

let cached: { text: string; lowered: LoweredText } | null = null;
function lowered(text: string): LoweredText {
  if (cached?.text !== text) cached = { text, lowered: lowerWithMap(text) };
  return cached.lowered;
}

/** Hits of `query` in `text` as [start, end) in the text, case-insensitive, not overlapping, at most `limit`. */
export function findHits(text: string, query: string, limit = MAX_SEARCH_HITS): [number, number][] {
  return hitsIn(lowered(text), query, limit);
}

/** The same over a text lowered once by `lowerWithMap`. */
export function hitsIn({ lower, startOf, endOf }: LoweredText, query: string, limit: number): [number, number][] {
  const needle = query.toLowerCase();
  const hits: [number, number][] = [];
  if (!needle) return hits;
  for (let at = lower.indexOf(needle); at !== -1 && hits.length < limit; at = lower.indexOf(needle, at + needle.length)) {
    const last = at + needle.length - 1;
    hits.push(startOf && endOf ? [startOf[at]!, endOf[last]!] : [at, at + needle.length]);
  }
  return hits;
}

/** The text around a hit, 60 characters either side, line feeds as spaces. */
export function hitContext(text: string, start: number, end: number): string {
  return text.slice(Math.max(0, start - CONTEXT_CHARS), Math.min(text.length, end + CONTEXT_CHARS)).replace(/\n/g, ' ');
}

/** The 1-based page whose start offset is the largest not above `pos`. */
export function pageFromOffsets(offsets: readonly number[], pos: number): number {
  let low = 0;
  let high = offsets.length - 1;
  let found = 0;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (offsets[middle]! <= pos) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found + 1;
}

/** The page a hit is on, as far as it can be told. */
export type PageFinder = (pos: number) => number | null;

/** PDF: from the page offsets. */
export const pdfPageFinder =
  (offsets: readonly number[]): PageFinder =>
  (pos) =>
    pageFromOffsets(offsets, pos);

/** Text pages: exactly from where each page starts in the text, else in proportion to the offset. */
export function textPageFinder(text: string, pages: readonly string[]): PageFinder {
  const starts = pageStartsInText(text, pages);
  if (starts) return (pos) => pageFromOffsets(starts, pos);
  return (pos) => Math.max(1, Math.ceil((pos / text.length) * pages.length));
}

export const noPageFinder: PageFinder = () => null;

/** Up to 100 hits with context and page. */
export function searchText(text: string, query: string, pageOf: PageFinder, limit = MAX_SEARCH_HITS): SearchHit[] {
  return findHits(text, query, limit).map(([start, end]) => ({
    pos: start,
    ctx: hitContext(text, start, end),
    query,
    approxPage: pageOf(start),
  }));
}
