import type { EPUB } from 'foliate-js/epub.js';
import { describe, expect, it } from 'vitest';
import { settleFixedLayout } from '../../frontend/reader/epub/page-layout';

/** A renderer's book with `items` itemref property lists and an optional book-wide layout. */
function book(layout: string | undefined, items: string[][], spread = 'auto'): EPUB {
  return {
    sections: items.map((_, i) => ({ id: `s${i}.xhtml` })),
    rendition: layout ? { layout, spread } : { spread },
    resources: { spine: items.map((properties) => ({ properties })) },
  } as unknown as EPUB;
}

const FIXED = 'rendition:layout-pre-paginated';
const REFLOW = 'rendition:layout-reflowable';

describe('fixed-layout books', () => {
  it.each([
    ['the whole book declared fixed', book('pre-paginated', [[], [], []]), true],
    ['every item declared fixed on its own', book(undefined, [[FIXED], [FIXED, 'page-spread-left'], [FIXED]]), true],
    ['a fixed book whose one item says reflowable', book('pre-paginated', [[], [REFLOW], []]), true],
    ['a reflowable book with one fixed page', book(undefined, [[FIXED], [], []]), false],
    ['a book declared reflowable', book('reflowable', [[], []]), false],
    ['a book without items', book(undefined, []), false],
  ])('%s', (_, epub, fixed) => {
    expect(settleFixedLayout(epub)).toBe(fixed);
    // The renderer reads the book's layout; fixed pages show one at a time.
    expect(epub.rendition?.layout === 'pre-paginated').toBe(fixed);
    expect(epub.rendition?.spread).toBe(fixed ? 'none' : 'auto');
  });
});
