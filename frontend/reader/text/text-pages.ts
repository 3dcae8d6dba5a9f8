import { byId, element, setShown } from '../../shell/dom';
import { hooks } from '../../shared/hooks';
import { bringSearchMarkIntoView, firstShowingOfHit, searchTermOnPage } from '../hit-mark';
import { showPagePosition, updateProgress } from '../navigation';
import { state } from '../../shared/state';
import type { TextSpan } from './core-results';
import { applyReadingTypography } from './typography';
import { underscoreRuns } from './underscore-emphasis';
import { joinWrappedLinesOn } from '../appearance/line-joining';
import './text.css';

/** Delay before the page's highlights, search marks and margin marks are painted. */
export const PAINT_DELAY_MS = 30;

/**
 * Whether the pages in `state.txtPages` are HTML fragments (Word documents
 * converted to HTML) or runs of plain text. Every page of a document is of
 * the same kind.
 */
let pagesAreHtml = false;
let renderGeneration = 0;

/**
 * Fills `txtPages` with the pages core cut: slices of `html` when given (groups
 * of blocks), else slices of `text` (600-word runs, white space kept).
 */
export function paginateTxt(text: string, spans: TextSpan[], html?: string | null): void {
  const source = html ?? text;
  pagesAreHtml = html != null;
  state.txtPages = spans.length > 0 ? spans.map(({ start, end }) => source.slice(start, end)) : [source];
  state.totalPages = state.txtPages.length;
  state.currentPage = 1;
  showPagePosition();
}

const CRLF_OR_CR = /\r\n?/g;
const PARAGRAPH_BREAK = /\n{2,}/;

/** Appends text whose single line breaks become line break elements, or spaces when `joinLines` is set. */
function appendLines(parent: HTMLElement, text: string, joinLines: boolean): void {
  if (joinLines) {
    parent.append(text.replace(/[ \t]*\n[ \t]*/g, ' '));
    return;
  }
  text.split('\n').forEach((line, index) => {
    if (index > 0) parent.append(document.createElement('br'));
    if (line) parent.append(line);
  });
}

/**
 * A plain text page as paragraphs: runs of two or more line breaks separate
 * paragraphs, a single line break stays a line break, or becomes a space when
 * `joinLines` is set (hard-wrapped texts then reflow). Words between marking
 * underscores are emphasised. Text goes in as text.
 */
export function txtPageContent(text: string, joinLines = false): DocumentFragment {
  const fragment = document.createDocumentFragment();
  for (const paragraph of text.replace(CRLF_OR_CR, '\n').split(PARAGRAPH_BREAK)) {
    if (!paragraph.trim()) continue;
    const p = document.createElement('p');
    for (const run of underscoreRuns(paragraph)) {
      if (!run.emphasis) {
        appendLines(p, run.text, joinLines);
        continue;
      }
      const em = document.createElement('em');
      appendLines(em, run.text, joinLines);
      p.append(em);
    }
    fragment.append(p);
  }
  return fragment;
}

/** An HTML page. Its HTML is core's sanitised output, parsed inert before it is adopted. */
function htmlPageContent(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}

function navButton(label: string, action: 'prevPage' | 'nextPage', disabled: boolean): HTMLButtonElement {
  const button = element('button', 'txt-nav-btn', label);
  button.type = 'button';
  button.dataset.action = action;
  button.disabled = disabled;
  return button;
}

/** "← Previous", "Page n of N", "Next →" under the page. */
export function txtNavRow(page: number, count: number): HTMLElement {
  const row = element('nav', 'txt-nav');
  row.setAttribute('aria-label', 'Page navigation');
  row.append(
    navButton('← Previous', 'prevPage', page <= 1),
    element('span', 'txt-nav-label', `Page ${page} of ${count}`),
    navButton('Next →', 'nextPage', page >= count),
  );
  return row;
}

/** Shows text page `page` (clamped) in the text viewer. */
export function renderTxtPage(page: number): void {
  const count = state.txtPages.length;
  if (count === 0) return;
  const n = Math.min(Math.max(Math.trunc(page) || 1, 1), count);
  state.currentPage = n;
  state.txtCurrentPage = n;
  showPagePosition();

  const pageText = state.txtPages[n - 1] ?? '';
  const column = element('article', 'txt-page');
  applyReadingTypography(column);
  const content = element('div', 'txt-page-content reading-content');
  content.append(pagesAreHtml ? htmlPageContent(pageText) : txtPageContent(pageText, joinWrappedLinesOn()));
  column.append(content, txtNavRow(n, count));

  const viewer = byId('txt-viewer');
  viewer.replaceChildren(column);
  setShown(viewer, true);
  viewer.scrollTop = 0;
  byId('canvas-area').scrollTop = 0;

  updateProgress();
  paintPageMarks(viewer, n);
}

/** Highlights, the searched words and margin marks, once the page has settled. */
function paintPageMarks(viewer: HTMLElement, page: number): void {
  const generation = ++renderGeneration;
  setTimeout(() => {
    if (generation !== renderGeneration) return;
    hooks.run('applyTxtHighlights', viewer, page);
    const term = searchTermOnPage(page);
    if (term) hooks.run('highlightSearchInTxt', term);
    // A page opened for a hit of the library search shows the hit, not only the page's top.
    if (firstShowingOfHit(page)) bringSearchMarkIntoView(viewer);
    hooks.run('renderMarginMarks');
  }, PAINT_DELAY_MS);
}
