import { describe, expect, it } from 'vitest';
import { mergeSandbox, mergedSubjects } from '../../frontend/bundle/integration';
import { readTime, shareTextFor, type ShareFacts, type ShareKind } from '../../frontend/bundle/share-text';
import { composeUrl } from '../../frontend/bundle/sharing';
import type { Bookmark, Highlight } from '../../frontend/annotations/records';

const book: ShareFacts = { title: 'Moby Dick', page: 150, pages: 300, words: 14280, fkGrade: 8.46, highlights: [], fullText: '' };
const long = 'a'.repeat(250);
const sentence = 'This sentence runs well past thirty characters.';
const noEnds = 'x'.repeat(700);

describe('share texts', () => {
  const cases: [string, ShareKind, Partial<ShareFacts>, string][] = [
    ['progress at half', 'progress', {}, '📖 50% through "Moby Dick" (14k words) — reading with Pelio Reader'],
    ['progress without words', 'progress', { words: 0, pages: 0 }, '📖 0% through "Moby Dick" — reading with Pelio Reader'],
    ['highlight falls back to progress', 'highlight', { highlights: [] }, '📖 50% through "Moby Dick" (14k words) — reading with Pelio Reader'],
    ['longest highlight, first of equal', 'highlight', { highlights: ['short', 'line one\nline two', 'line 1\nline 2..'] }, '"line one line two"\n\n— Moby Dick'],
    ['highlight cut at 240', 'highlight', { highlights: [`  ${long}  `] }, `"${'a'.repeat(240)}…"\n\n— Moby Dick`],
    ['highlight of exactly 240', 'highlight', { highlights: ['b'.repeat(240)] }, `"${'b'.repeat(240)}"\n\n— Moby Dick`],
    ['quote picks the longest sentence run', 'quote', { page: 1, pages: 2, fullText: `Hi. Short one here, to be skipped ok. ${sentence} End.` }, `"${sentence.trim()}" — Moby Dick`],
    ['quote run under 30 is no sentence', 'quote', { page: 1, pages: 1, fullText: 'Too short. Also short!' }, '"Too short. Also short!" — Moby Dick'],
    ['quote starts at the page and takes 600', 'quote', { page: 2, pages: 2, fullText: `${'y'.repeat(1000)}. ${noEnds}` }, `"${'y'.repeat(149)}." — Moby Dick`],
    ['quote without a sentence: 200 characters', 'quote', { page: 1, pages: 1, fullText: noEnds }, `"${'x'.repeat(200)}" — Moby Dick`],
    ['quote without text is progress', 'quote', { fullText: '' }, '📖 50% through "Moby Dick" (14k words) — reading with Pelio Reader'],
    ['stats at exactly an hour', 'stats', { highlights: ['one'] }, '📚 "Moby Dick": 14,280 words, grade 8.5, ~1h 0m read time, 1 highlight — Pelio Reader'],
    ['stats unanalysed', 'stats', { words: 2380, fkGrade: null, highlights: ['a', 'b'] }, '📚 "Moby Dick": 2,380 words, ~10m read time, 2 highlights — Pelio Reader'],
  ];
  it.each(cases)('%s', (_name, kind, facts, expected) => {
    expect(shareTextFor(kind, { ...book, ...facts })).toBe(expected);
  });

  it('quote runs are cut to 240 characters', () => {
    const run = `${'z'.repeat(400)}.`;
    expect(shareTextFor('quote', { ...book, page: 1, pages: 1, fullText: run })).toBe(`"${'z'.repeat(240)}" — Moby Dick`);
  });

  it('read times', () => {
    expect([0, 59, 60, 61, 125].map(readTime)).toEqual(['0m', '59m', '1h 0m', '1h 1m', '2h 5m']);
  });

  it('compose pages carry the text encoded in `text`', () => {
    expect(composeUrl('x', 'a & b #c')).toBe('https://x.com/intent/tweet?text=a%20%26%20b%20%23c');
    expect(composeUrl('bluesky', 'hi')).toBe('https://bsky.app/intent/compose?text=hi');
    expect(composeUrl('whatsapp', 'hi')).toBe('https://wa.me/?text=hi');
  });
});

describe('integrating a sandbox', () => {
  const own: Highlight[] = [{ id: 500, text: 'mine', color: 'yellow', bookKey: 'other-book' }];
  const ownMarks: Bookmark[] = [{ id: 501, label: 'Start', page: 1, fileType: 'pdf', bookKey: 'k' }];
  const sandbox = {
    source: 'Friend',
    highlights: [
      { id: 500, text: 'theirs', color: 'teal', page: 3 } as Highlight,
      { id: 7, text: 'mine', color: 'rose' } as Highlight,
    ],
    bookmarks: [
      { id: 501, label: 'Start', page: 1, fileType: 'pdf' } as Bookmark,
      { id: 8, label: 'Start', page: 2, fileType: 'pdf' } as Bookmark,
    ],
  };

  it('adds only what is new, with fresh ids, the book key and the integration marks', () => {
    const added = mergeSandbox(sandbox, { highlights: own, bookmarks: ownMarks }, 'k', () => 400);
    expect(added.highlights).toEqual([
      { id: 502, text: 'theirs', color: 'teal', page: 3, bookKey: 'k', _integrated: true, _integratedFrom: 'Friend' },
    ]);
    expect(added.bookmarks).toEqual([{ id: 503, label: 'Start', page: 2, fileType: 'pdf', bookKey: 'k' }]);
    // The colliding sender id 500 never reaches the reader's list: a delete by id takes one record only.
    const ids = [...own, ...added.highlights].map((h) => h.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('a second integration of the same bundle adds nothing', () => {
    const first = mergeSandbox(sandbox, { highlights: own, bookmarks: ownMarks }, 'k');
    const again = mergeSandbox(sandbox, { highlights: [...own, ...first.highlights], bookmarks: [...ownMarks, ...first.bookmarks] }, 'k');
    expect(again).toEqual({ highlights: [], bookmarks: [] });
  });

  it('subjects: own first, each once, at most five', () => {
    expect(mergedSubjects(['A', 'B'], ['B', 'C', 'D', 'E', 'F'])).toEqual(['A', 'B', 'C', 'D', 'E']);
  });
});
