import { beforeEach, describe, expect, it } from 'vitest';
import { renderMarginMarks } from '../../frontend/annotations/margin-marks';
import { getCurrentBookKey } from '../../frontend/annotations/records';
import { state } from '../../frontend/shared/state';

function pdfPages(...pages: number[]): void {
  document.body.replaceChildren(
    ...pages.map((page) => {
      const view = document.createElement('div');
      view.className = 'pdf-page-view';
      view.dataset.page = String(page);
      return view;
    }),
  );
}

const glyphsOf = (page: number) =>
  [...document.querySelectorAll(`.pdf-page-view[data-page="${page}"] .margin-glyph`)].map((g) => [g.textContent, (g as HTMLElement).title]);

beforeEach(() => {
  state.fileName = 'atlas.pdf';
  state.fileType = 'pdf';
  const key = getCurrentBookKey()!;
  state.highlights = [
    { id: 1, text: 'a', color: 'yellow', page: 2, bookKey: key },
    { id: 2, text: 'b', color: 'green', page: 2, note: 'see this', bookKey: key },
    { id: 3, text: 'c', color: 'yellow', page: 3, bookKey: 'another-book' },
  ];
  state.bookmarks = [
    { id: 4, label: 'here', page: 2, fileType: 'pdf', bookKey: key },
    { id: 5, label: 'there', page: 1, fileType: 'pdf', bookKey: 'another-book' },
  ];
});

describe('margin marks', () => {
  it('stack highlight, note and bookmark glyphs on the PDF page that has them', () => {
    pdfPages(1, 2, 3);
    renderMarginMarks();
    expect(glyphsOf(2)).toEqual([
      ['●', '2 highlights'],
      ['✎', '1 note'],
      ['❖', 'Bookmark'],
    ]);
    expect(glyphsOf(1)).toEqual([]);
    expect(glyphsOf(3)).toEqual([]);

    renderMarginMarks();
    expect(document.querySelectorAll('.margin-marks')).toHaveLength(1);
  });

  it('draws nothing in an EPUB and removes what was drawn before', () => {
    pdfPages(2);
    renderMarginMarks();
    state.fileType = 'epub';
    renderMarginMarks();
    expect(document.querySelectorAll('.margin-glyph')).toHaveLength(0);
  });

  it('puts one glyph per text page on a strip, the strongest mark winning', () => {
    state.fileType = 'txt';
    state.txtPages = ['one', 'two', 'three', 'four'];
    document.body.innerHTML = '<div id="canvas-area"></div>';
    renderMarginMarks();
    const glyphs = [...document.querySelectorAll('.margin-marks-txt .margin-glyph')] as HTMLElement[];
    expect(glyphs.map((g) => [g.textContent, g.title, g.style.top])).toEqual([['❖', 'p.2', '25%']]);
  });
});
