import { state } from '../shared/state';
import { renderTxtPage } from '../reader/text/text-pages';
import { runAction } from '../shell/actions';
import { element } from '../shell/dom';
import { isPaginatedText } from './highlight-painting';
import { allBookmarks, allHighlights, currentBookBookmarks, currentBookHighlights } from './records';

/** What one page carries. */
export interface PageMarks {
  highlights: number;
  notes: number;
  bookmark: boolean;
}

const COLUMN_CLASS = 'margin-marks';

export function marksByPage(): Map<number, PageMarks> {
  const pages = new Map<number, PageMarks>();
  const at = (page: number) => {
    let marks = pages.get(page);
    if (!marks) pages.set(page, (marks = { highlights: 0, notes: 0, bookmark: false }));
    return marks;
  };
  for (const record of currentBookHighlights()) {
    const page = Number(record.page);
    if (!Number.isInteger(page) || page < 1) continue;
    const marks = at(page);
    marks.highlights += 1;
    if (record.note) marks.notes += 1;
  }
  for (const bookmark of currentBookBookmarks()) {
    const page = Number(bookmark.page);
    if (Number.isInteger(page) && page >= 1) at(page).bookmark = true;
  }
  return pages;
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

function glyph(text: string, className: string, tooltip: string, onClick: () => void): HTMLElement {
  const mark = element('span', `margin-glyph ${className}`, text);
  mark.title = tooltip;
  mark.setAttribute('role', 'button');
  mark.addEventListener('click', (event) => {
    event.stopPropagation();
    onClick();
  });
  return mark;
}

const showNotes = () => runAction('switchPanelTab', 'notes');

function pdfColumn(marks: PageMarks): HTMLElement {
  const column = element('div', `${COLUMN_CLASS} margin-marks-pdf`);
  const glyphs: HTMLElement[] = [];
  if (marks.highlights > 0) glyphs.push(glyph('●', 'mm-hl', plural(marks.highlights, 'highlight'), showNotes));
  if (marks.notes > 0) glyphs.push(glyph('✎', 'mm-note', plural(marks.notes, 'note'), showNotes));
  if (marks.bookmark) glyphs.push(glyph('❖', 'mm-bm', 'Bookmark', showNotes));
  glyphs.forEach((mark, i) => (mark.style.top = `${8 + i * 12}px`));
  column.append(...glyphs);
  return column;
}

function textStrip(pages: Map<number, PageMarks>): HTMLElement {
  const strip = element('div', `${COLUMN_CLASS} margin-marks-txt`);
  const count = Math.max(1, state.txtPages.length);
  for (const page of [...pages.keys()].sort((a, b) => a - b)) {
    const marks = pages.get(page)!;
    const text = marks.bookmark ? '❖' : marks.notes > 0 ? '✎' : '●';
    const mark = glyph(text, 'mm-txt', `p.${page}`, () => renderTxtPage(page));
    mark.style.top = `${((page - 1) / count) * 100}%`;
    strip.append(mark);
  }
  return strip;
}

/** Redraws the margin marks of the pages on screen. */
export function renderMarginMarks(): void {
  document.querySelectorAll(`.${COLUMN_CLASS}`).forEach((column) => column.remove());
  if (state.fileType === 'epub' || (allHighlights().length === 0 && allBookmarks().length === 0)) return;
  const pages = marksByPage();
  if (pages.size === 0) return;
  if (state.fileType === 'pdf') {
    document.querySelectorAll<HTMLElement>('.pdf-page-view[data-page]').forEach((view) => {
      const marks = pages.get(Number(view.dataset.page));
      if (marks) view.append(pdfColumn(marks));
    });
  } else if (isPaginatedText()) {
    document.getElementById('canvas-area')?.append(textStrip(pages));
  }
}
