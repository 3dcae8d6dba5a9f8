import { describe, expect, it } from 'vitest';
import { positionAfterRelocation } from '../../frontend/reader/epub/relocation';
import type { SpineItem } from '../../frontend/reader/epub/session';

const spine: SpineItem[] = ['text/a.xhtml', 'text/b.xhtml', 'text/c.xhtml'].map((href, index) => ({
  href,
  idref: `s${index}`,
  mediaType: 'application/xhtml+xml',
  linear: true,
  index,
}));

describe('position after the book moves', () => {
  it.each([
    ['a spine document', spine, 'text/b.xhtml#p3', { page: 4, pages: 9 }, 7, { currentPage: 2, totalPages: 3 }],
    ['a path the spine names by its end', spine, 'c.xhtml', {}, 7, { currentPage: 3, totalPages: 3 }],
    ['a document outside the spine', spine, 'text/notes.xhtml', { page: 4, pages: 9 }, 3, { currentPage: 4, totalPages: 9 }],
    ['no spine at all', [], 'text/a.xhtml', { page: 2, pages: 5 }, 0, { currentPage: 2, totalPages: 5 }],
    ['an unknown shown page', spine, 'other.xhtml', { page: Number.NaN }, 3, { currentPage: 1, totalPages: 3 }],
  ])('%s', (_case, items, startPath, shown, before, expected) => {
    expect(positionAfterRelocation(items, startPath, shown, before)).toEqual(expected);
  });
});
