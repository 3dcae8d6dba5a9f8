import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { buildSearchBox, countText, doSearch, emphasised, isSectionAt } from '../../frontend/annotations/search';
import { markSearchHit } from '../../frontend/annotations/search-marks';
import {
  findHits,
  hitContext,
  pageFromOffsets,
  searchText,
  textPageFinder,
  withSections,
  type SearchHit,
} from '../../frontend/annotations/search-hits';
import { state } from '../../frontend/shared/state';

// doSearch schedules the painting of its marks; let those timers run while the page still exists.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 400)));

describe('finding hits', () => {
  it('stops at 100 hits of a word that occurs 250 times', () => {
    const text = 'word '.repeat(250);
    expect(findHits(text, 'word')).toHaveLength(100);
    expect(countText(100)).toBe('100 results found');
  });

  it.each([
    ['hits do not overlap', 'aaaa', 'aa', [[0, 2], [2, 4]]],
    ['case is ignored', 'Alpha ALPHA alpha', 'alpha', [[0, 5], [6, 11], [12, 17]]],
    ['a bracket is plain text', 'f(x) = (y)', '(', [[1, 2], [7, 8]]],
    ['pattern characters are plain text', 'a.b a*b a.b', 'a.b', [[0, 3], [8, 11]]],
    // "İ" lower-cases to two code units; the hit after it keeps its true offset.
    ['a longer lower case does not shift later hits', 'İstanbul and more istanbul', 'istanbul', [[18, 26]]],
  ])('%s', (_case, text, query, expected) => {
    expect(findHits(text, query)).toEqual(expected);
  });

  it('gives 60 characters of context either side with line feeds as spaces', () => {
    const text = `${'a'.repeat(70)}\nNEEDLE\n${'b'.repeat(70)}`;
    const [[start, end]] = findHits(text, 'needle') as [[number, number]];
    const context = hitContext(text, start, end);
    expect(context).toBe(`${'a'.repeat(59)} NEEDLE ${'b'.repeat(59)}`);
    expect(hitContext('short needle', 6, 12)).toBe('short needle');
  });

  it('keeps the context aligned after a character whose lower case is longer', () => {
    const text = 'İİİİ target here';
    const [hit] = searchText(text, 'target', () => null);
    expect(text.slice(hit!.pos, hit!.pos + 6)).toBe('target');
    expect(hit!.ctx).toBe(text);
  });
});

describe('approximate page', () => {
  // Page n starts at offsets[n - 1].
  const offsets = [0, 100, 250, 400, 520, 700];

  it.each([
    [0, 1],
    [99, 1],
    [100, 2],
    [519, 4],
    [520, 5],
    [9999, 6],
  ])('PDF offset %i is on page %i', (pos, page) => {
    expect(pageFromOffsets(offsets, pos)).toBe(page);
  });

  it('text pages: exactly from where each page starts in the text', () => {
    const pages = ['first page words ', 'second page words ', 'third page words'];
    const text = pages.join('');
    const pageOf = textPageFinder(text, pages);
    expect(pageOf(text.indexOf('second'))).toBe(2);
    expect(pageOf(text.indexOf('second') - 1)).toBe(1);
    expect(pageOf(text.indexOf('third'))).toBe(3);
  });

  it('text pages that are not slices of the text: in proportion, at least 1', () => {
    const pageOf = textPageFinder('x'.repeat(1000), ['<p>a</p>', '<p>b</p>', '<p>c</p>', '<p>d</p>']);
    expect(pageOf(0)).toBe(1);
    expect(pageOf(250)).toBe(1);
    expect(pageOf(251)).toBe(2);
    expect(pageOf(999)).toBe(4);
  });
});

describe('doSearch', () => {
  beforeEach(() => {
    document.body.replaceChildren();
    state._lastSearch = null;
    state.searchResults = [];
  });

  it('labels PDF hits by page from the page offsets', () => {
    Object.assign(state, { fileType: 'pdf', fullText: 'one fox\ntwo\nthree fox\n', pdfPageOffsets: [0, 8, 12] });
    doSearch('  fox ');
    expect(state._lastSearch).toBe('fox');
    expect((state.searchResults as SearchHit[]).map((h) => [h.pos, h.approxPage])).toEqual([[4, 1], [18, 3]]);
  });

  it('gives EPUB, HTML and Markdown hits no page', () => {
    Object.assign(state, { fileType: 'epub', fullText: 'fox and fox', pdfPageOffsets: null, txtPages: [] });
    doSearch('fox');
    expect((state.searchResults as SearchHit[]).map((h) => h.approxPage)).toEqual([null, null]);
  });

  it('an empty query or a book without text keeps the last results', () => {
    Object.assign(state, { fileType: 'epub', fullText: 'fox', txtPages: [] });
    doSearch('fox');
    const before = state.searchResults;
    doSearch('   ');
    state.fullText = '';
    doSearch('other');
    expect(state.searchResults).toBe(before);
    expect(state._lastSearch).toBe('fox');
  });
});

describe('hits in book sections', () => {
  const first = 'The Storm. A storm rose over the bay.';
  const second = 'Calm. No storm here, only one storm later.';
  const fullText = `${first}\n\nShort\n\n${second}`;
  const chapters = [
    { title: 'The Storm', text: first, pos: 0, href: 'text/one.xhtml' },
    { title: 'Calm', text: second, pos: fullText.indexOf(second), href: 'text/two.xhtml' },
  ];

  it('each hit carries its section and its rank there; text between sections has none', () => {
    const hits = withSections(searchText(fullText, 'storm', () => null), chapters);
    expect(hits.map((hit) => [hit.section?.href, hit.section?.occurrence])).toEqual([
      ['text/one.xhtml', 0],
      ['text/one.xhtml', 1],
      ['text/two.xhtml', 0],
      ['text/two.xhtml', 1],
    ]);
    expect(withSections(searchText(fullText, 'short', () => null), chapters)[0]!.section).toBeUndefined();
  });

  it('EPUB hits are listed as "Section title · Result n"', () => {
    Object.assign(state, { fileType: 'epub', fullText, chapterTexts: chapters, pdfPageOffsets: null, txtPages: [] });
    buildSearchBox();
    doSearch('storm');
    expect([...document.querySelectorAll('.search-result-page')].map((label) => label.textContent)).toEqual([
      'The Storm · Result 1',
      'The Storm · Result 2',
      'Calm · Result 3',
      'Calm · Result 4',
    ]);
  });

  it.each([
    ['pelio://app/book/b1/OEBPS/text/s09.xhtml', 'OEBPS/text/s09.xhtml', true],
    ['pelio://app/book/b1/OEBPS/text/s09.xhtml', 'OEBPS/text/s09.xhtml#p2', true],
    ['pelio://app/book/b1/OEBPS/text/s19.xhtml', 'OEBPS/text/s9.xhtml', false],
    ['pelio://app/book/b1/OEBPS/My%20Chapter.xhtml', 'OEBPS/My Chapter.xhtml', true],
    ['not a url', 'OEBPS/text/s09.xhtml', false],
  ])('section document %s is at %s: %s', (url, href, expected) => {
    expect(isSectionAt(url, href)).toBe(expected);
  });

  it.each(['the page', 'a section frame'])(
    'marks every hit in %s and the chosen one more strongly, across element boundaries',
    (where) => {
      document.body.replaceChildren();
      let doc = document;
      if (where === 'a section frame') {
        const frame = document.createElement('iframe');
        document.body.append(frame);
        doc = frame.contentDocument!;
      }
      doc.body.innerHTML = '<p>No <b>st</b>orm here, only one <i>storm</i> later, and a STORM.</p>';
      const current = markSearchHit(doc.body, 'storm', 1);
      const marks = [...doc.querySelectorAll('.pelio-search')];
      expect(marks.map((mark) => mark.textContent).join('|')).toBe('st|orm|storm|STORM');
      expect(current?.textContent).toBe('storm');
      expect(current?.parentElement?.tagName).toBe('I');
      expect(doc.querySelectorAll('.pelio-search-current')).toHaveLength(1);
      expect(markSearchHit(doc.body, 'storm', 5)).toBeNull();
      expect(doc.body.textContent).toBe('No storm here, only one storm later, and a STORM.');
    },
  );
});

describe('result context', () => {
  it('emphasises every occurrence and keeps document text as text', () => {
    const holder = document.createElement('div');
    holder.append(emphasised('<b>Fox</b> and fox (a fox)', 'fox'));
    expect([...holder.querySelectorAll('mark')].map((m) => m.textContent)).toEqual(['Fox', 'fox', 'fox']);
    expect(holder.querySelector('b')).toBeNull();
    expect(holder.textContent).toBe('<b>Fox</b> and fox (a fox)');
  });

  it('a bracket in the query emphasises without failing', () => {
    const holder = document.createElement('div');
    holder.append(emphasised('call f( now', 'f('));
    expect(holder.querySelector('mark')!.textContent).toBe('f(');
  });

  it.each([
    [0, 'No results'],
    [1, '1 result found'],
    [2, '2 results found'],
  ])('%i hits read "%s"', (n, text) => {
    expect(countText(n)).toBe(text);
  });
});
