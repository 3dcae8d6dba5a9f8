import { beforeEach, describe, expect, it } from 'vitest';
import { placeWordTooltip } from '../../frontend/analysis/word-tooltip';
import { armColour, armedColour, armNoteMode, noteModeArmed } from '../../frontend/annotations/armed-modes';
import { linkBookFrames } from '../../frontend/annotations/book-selection';
import { buildSelToolbar } from '../../frontend/annotations/sel-toolbar';
import { getCurrentSelection } from '../../frontend/annotations/selection';
import { linkEpubAnnotations } from '../../frontend/reader/epub/annotation-link';
import { BOOK_CLICK_EVENT, BOOK_SELECTION_EVENT, type BookSelection } from '../../frontend/reader/epub/book-events';
import { domKey } from '../../frontend/reader/epub/book-input';
import { positionAfterRelocation } from '../../frontend/reader/epub/relocation';
import { state } from '../../frontend/shared/state';

linkEpubAnnotations();
linkBookFrames();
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

describe('selections made inside a book frame', () => {
  /** A section frame with its text selected, as the book input reads it. */
  function selectInFrame(): BookSelection {
    const frame = document.createElement('iframe');
    document.body.append(frame);
    const doc = frame.contentDocument!;
    doc.body.innerHTML = '<p>The keeper climbed the stairs again</p>';
    const range = doc.createRange();
    range.selectNodeContents(doc.querySelector('p')!);
    doc.getSelection()!.addRange(range);
    return { text: 'The keeper climbed the stairs again', page: 4, range, x: 300, y: 200, left: 250, bottom: 220 };
  }
  const toolbar = () => document.getElementById('sel-toolbar')!;
  const shown = () => !toolbar().classList.contains('hidden');

  beforeEach(() => {
    document.body.innerHTML = '<div id="toast"></div>';
    buildSelToolbar();
    Object.assign(state, { fileType: 'epub', fileName: 'book.epub', highlights: [] });
    armColour(null);
    armNoteMode(false);
  });

  it('shows the toolbar with its point at the selection top itself', () => {
    const selection = selectInFrame();
    window.dispatchEvent(new CustomEvent(BOOK_SELECTION_EVENT, { detail: selection }));
    expect(shown()).toBe(true);
    expect(toolbar().style.top).toBe(`${200 - 44}px`);
    expect(getCurrentSelection()).toEqual({ text: selection.text, page: 4 });
  });

  it('a click in the book that selects nothing hides the toolbar and drops the selection', () => {
    window.dispatchEvent(new CustomEvent(BOOK_SELECTION_EVENT, { detail: selectInFrame() }));
    window.dispatchEvent(new Event(BOOK_CLICK_EVENT));
    expect(shown()).toBe(false);
    expect(getCurrentSelection()).toBeNull();
  });

  it('an armed colour highlights the selection at once and clears it inside the frame', () => {
    armColour('teal');
    const selection = selectInFrame();
    window.dispatchEvent(new CustomEvent(BOOK_SELECTION_EVENT, { detail: selection }));
    expect(state.highlights).toMatchObject([{ text: selection.text, color: 'teal', page: 4 }]);
    expect(selection.range.startContainer.ownerDocument!.getSelection()!.rangeCount).toBe(0);
    expect(armedColour()).toBeNull();
    expect(shown()).toBe(false);
  });

  it('armed note mode clears the selection inside the frame and asks for the note', () => {
    armNoteMode(true);
    const selection = selectInFrame();
    window.dispatchEvent(new CustomEvent(BOOK_SELECTION_EVENT, { detail: selection }));
    expect(selection.range.startContainer.ownerDocument!.getSelection()!.rangeCount).toBe(0);
    expect(document.querySelector('.input-prompt')?.textContent).toBe('Add a note:');
    expect(noteModeArmed()).toBe(false);
  });
});

describe('word tooltip placement', () => {
  const size = { width: 260, height: 120 };
  const word = { x: 400, y: 300, wordBottom: 318 };
  it.each([
    ['no toolbar: above the word', null, 172],
    ['toolbar above the word: below the word', { left: 300, top: 256, width: 300, height: 36 }, 326],
    ['toolbar far to the side: above the word', { left: 900, top: 256, width: 200, height: 36 }, 172],
    ['toolbar over both spots: below the toolbar', { left: 300, top: 150, width: 300, height: 300 }, 458],
  ])('%s', (_case, toolbarBox, top) => {
    expect(placeWordTooltip(word, size, toolbarBox, 1400)).toEqual({ left: 340, top });
  });
});

describe('keys relayed from a book frame', () => {
  it.each([
    ['Right', 'ArrowRight'],
    ['Left', 'ArrowLeft'],
    ['Down', 'ArrowDown'],
    ['plus', '+'],
    ['minus', '-'],
    ['f', 'f'],
    ['F', 'F'],
    ['Escape', 'Escape'],
    ['space', ' '],
    ['Next', 'PageDown'],
    ['Prior', 'PageUp'],
  ])('GDK %s is the DOM key %s', (gdk, dom) => {
    expect(domKey(gdk)).toBe(dom);
  });
});
