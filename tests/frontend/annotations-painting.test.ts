import { beforeEach, describe, expect, it } from 'vitest';
import { applyTxtHighlights } from '../../frontend/annotations/highlight-painting';
import { highlightTextInDoc, reapplyEpubHighlightsIn } from '../../frontend/annotations/epub-painting';
import { renderNotesPanel } from '../../frontend/annotations/notes-panel';
import { belongsToCurrentBook, bookmarkBelongs } from '../../frontend/annotations/records';
import { highlightSearchInTxt } from '../../frontend/annotations/search-marks';
import { state } from '../../frontend/shared/state';

const BOOK = 'hash-of-this-book';

function page(html: string): HTMLElement {
  const container = document.createElement('div');
  container.innerHTML = html;
  document.body.replaceChildren(container);
  return container;
}

let nextId = 1;
function record(text: string, extra: Record<string, unknown> = {}) {
  return { id: nextId++, bookKey: BOOK, text, color: 'yellow', page: 1, note: '', tags: [], ...extra };
}

/** The text of each painted mark, in document order. */
const marked = (root: ParentNode, selector = '.pelio-hl') => [...root.querySelectorAll(selector)].map((m) => m.textContent);

beforeEach(() => {
  Object.assign(state, { fileName: 'book.txt', fileType: 'txt', _contentHash: BOOK, noteFilter: 'all', currentPage: 1 });
  state.highlights = [];
});

describe('painting highlights on a text page', () => {
  it.each([
    ['a phrase across elements becomes one mark per piece', '<p>The <em>quick brown</em> fox</p>', 'quick brown fox', ['quick brown', ' fox']],
    ['a white-space run in the page matches one blank', '<p>quick \n\t  brown</p>', 'quick brown', ['quick \n\t  brown']],
    ['a line break in the phrase matches a blank in the page', '<p>quick brown</p>', 'quick\n\nbrown', ['quick brown']],
    ['case is ignored', '<p>QUICK Brown</p>', 'quick brown', ['QUICK Brown']],
    ['accented letters match plain ones', '<p>café crème</p>', 'cafe creme', ['café crème']],
    ['plain letters match accented ones, combining marks included', '<p>cafe\u0301 noir</p>', 'CAFÉ', ['cafe\u0301']],
    ['paragraph edges count as white space', '<p>end of one</p><p>start of two</p>', 'one start', ['one', 'start']],
    ['a line break element counts as white space', '<p>first<br>second</p>', 'first second', ['first', 'second']],
    ['every occurrence is painted', '<p>to be or not to be</p>', 'to be', ['to be', 'to be']],
    ['texts under three characters are never painted', '<p>an ox in an ox</p>', 'ox', []],
    ['markup in a record stays text', '<p>a &lt;b&gt;bold&lt;/b&gt; claim</p>', '<b>bold</b>', ['<b>bold</b>']],
    ['a text that no longer occurs paints nothing', '<p>nothing here</p>', 'gone for good', []],
    ['script text is never searched', '<p>visible</p><script>visible</script>', 'visible', ['visible']],
  ])('%s', (_case, html, text, expected) => {
    const container = page(html);
    state.highlights = [record(text)];
    applyTxtHighlights(container, 1);
    expect(marked(container)).toEqual(expected);
    expect(container.querySelector('b')).toBeNull();
  });

  it('paints only the records of the page, plus records without a page', () => {
    const container = page('<p>alpha beta gamma</p>');
    state.highlights = [record('alpha', { page: 1 }), record('beta', { page: 2 }), record('gamma', { page: undefined })];
    applyTxtHighlights(container, 1);
    expect(marked(container)).toEqual(['alpha', 'gamma']);
  });

  it('repainting leaves one mark per occurrence, never a second layer', () => {
    const container = page('<p>The quick brown fox and the quick brown dog</p>');
    state.highlights = [record('quick brown')];
    for (let i = 0; i < 3; i++) applyTxtHighlights(container, 1);
    expect(marked(container)).toEqual(['quick brown', 'quick brown']);
    expect(container.querySelectorAll('.pelio-hl .pelio-hl')).toHaveLength(0);
    expect(container.textContent).toBe('The quick brown fox and the quick brown dog');
  });

  it('two records with the same id are painted once', () => {
    const container = page('<p>one phrase here</p>');
    const twin = record('one phrase');
    state.highlights = [twin, { ...twin }];
    applyTxtHighlights(container, 1);
    expect(marked(container)).toEqual(['one phrase']);
  });

  it('highlight repaints and search marks leave each other in place', () => {
    const container = page('<p>the quick brown fox</p>');
    state.highlights = [record('quick brown')];
    applyTxtHighlights(container, 1);
    document.body.replaceChildren(Object.assign(document.createElement('div'), { id: 'txt-viewer' }));
    document.getElementById('txt-viewer')!.append(container);
    highlightSearchInTxt('brown fox');
    applyTxtHighlights(container, 1);
    expect(marked(container, '.pelio-search')).toEqual(['brown', ' fox']);
    // The repainted highlight now runs into the search mark, so it is two pieces.
    expect(marked(container)).toEqual(['quick ', 'brown']);
    expect(container.textContent).toBe('the quick brown fox');
  });

  it('marks carry the id, the tooltip and the look of the colour', () => {
    const container = page('<p>a teal passage</p>');
    state.highlights = [record('teal passage', { id: 1738000000000, color: 'teal' })];
    applyTxtHighlights(container, 1);
    const mark = container.querySelector<HTMLElement>('.pelio-hl')!;
    expect(mark.getAttribute('data-pelio-hl')).toBe('1738000000000');
    expect(mark.title).toBe('Click to view note');
    expect(mark.style.background).toContain('rgba(126, 205, 192, 0.35)');
  });

  it('a record of another book is not painted', () => {
    const container = page('<p>shared words here</p>');
    state.highlights = [record('shared words', { bookKey: 'another-book' })];
    applyTxtHighlights(container, 1);
    expect(marked(container)).toEqual([]);
  });
});

describe('which records belong to the open book', () => {
  it.each([
    // record key, current key, highlight belongs, bookmark belongs
    [BOOK, BOOK, true, true],
    ['other', BOOK, false, false],
    [undefined, BOOK, true, false],
    ['other', null, true, false],
    [undefined, null, true, false],
  ])('record %s with open book %s', (recordKey, currentKey, highlight, bookmark) => {
    expect(belongsToCurrentBook({ bookKey: recordKey }, currentKey)).toBe(highlight);
    expect(bookmarkBelongs({ bookKey: recordKey }, currentKey)).toBe(bookmark);
  });

  it('with no document open every highlight belongs', () => {
    state.fileName = '';
    expect(belongsToCurrentBook({ bookKey: 'anything' })).toBe(true);
  });
});

describe('the Notes list', () => {
  beforeEach(() => {
    document.body.innerHTML = '<div id="ptab-notes"></div>';
  });
  const items = () => [...document.querySelectorAll('#notes-list .note-item')];

  it('lists this book only, newest first, with document text kept as text', () => {
    state.highlights = [
      record('<img src=x onerror=alert(1)>', { note: '<b>n</b>' }),
      record('other book', { bookKey: 'elsewhere' }),
      record('x'.repeat(200), { color: 'rose' }),
    ];
    renderNotesPanel();
    expect(items()).toHaveLength(2);
    expect(items()[0]!.querySelector('.note-text')!.textContent).toBe(`“${'x'.repeat(180)}…”`);
    expect(items()[1]!.querySelector('.note-text')!.textContent).toBe('“<img src=x onerror=alert(1)>”');
    expect(items()[1]!.querySelector('em')!.textContent).toBe('<b>n</b>');
    expect(document.querySelector('#notes-list img, #notes-list b')).toBeNull();
  });

  it('a colour filter that excludes everything shows the empty line', () => {
    state.highlights = [record('yellow passage')];
    state.noteFilter = 'blue';
    renderNotesPanel();
    expect(items()).toHaveLength(0);
    expect(document.getElementById('notes-list')!.textContent).toBe('No annotations yet. Select text to highlight.');
  });
});

describe('painting into an EPUB section document', () => {
  const section = (html: string) => new DOMParser().parseFromString(`<html><body>${html}</body></html>`, 'text/html');

  it('paints the first occurrence once, however often it is asked', () => {
    const doc = section('<p>Some  <i>Words</i> here and some words there</p>');
    for (let i = 0; i < 2; i++) highlightTextInDoc(doc, 'some words', 'blue', '7');
    expect(marked(doc, '[data-pelio-hl="7"]')).toEqual(['Some  ', 'Words']);
    expect(doc.querySelector<HTMLElement>('[data-pelio-hl]')!.style.cssText).toContain('!important');
  });

  it.each([
    ['paragraphs with nothing between them', '<p>the end of one line.</p><p>Start of the next</p>', 'line. Start of'],
    ['a line break element', '<p>first line<br/>second line</p>', 'line second'],
    ['a selection that kept the line break', '<p>first line</p>\n<p>second line</p>', 'line\n\nsecond'],
  ])('finds a passage across lines: %s', (_case, html, text) => {
    // Book sections are XHTML: lower-case element names, elements of another window.
    const doc = new DOMParser().parseFromString(
      `<html xmlns="http://www.w3.org/1999/xhtml"><body>${html}</body></html>`,
      'application/xhtml+xml',
    );
    state.highlights = [record(text, { id: 9 })];
    reapplyEpubHighlightsIn([doc]);
    expect(marked(doc, '[data-pelio-hl="9"]').join(' ').replace(/\s+/g, ' ')).toBe(text.replace(/\s+/g, ' '));
  });

  it('falls back to the longest matching prefix', () => {
    const start = 'a'.repeat(25) + ' ' + 'b'.repeat(10);
    const doc = section(`<p>${start} and then the book changed</p>`);
    highlightTextInDoc(doc, `${start} but the record says otherwise`, 'yellow', '8');
    expect(marked(doc, '[data-pelio-hl="8"]').join('')).toBe(start.slice(0, 30));
  });
});
