import { goToPage } from '../reader/navigation';
import { state } from '../reader/state';
import { element, setShown } from '../shell/dom';
import { isPaginatedText } from './highlight-painting';
import {
  hitsIn,
  lowerWithMap,
  noPageFinder,
  pdfPageFinder,
  searchText,
  textPageFinder,
  type PageFinder,
  type SearchHit,
} from './search-hits';
import { clearPDFSearchHighlights, clearSearchHighlights, highlightSearchInTxt, paintPDFSearchHighlights } from './search-marks';

const FOCUS_DELAY_MS = 30;
const TEXT_MARK_DELAY_MS = 100;
const PDF_MARK_DELAY_MS = 300;
const PDF_LIST_MARK_DELAY_MS = 30;

let box: HTMLElement | null = null;
let field: HTMLInputElement | null = null;
let count: HTMLElement | null = null;
let results: HTMLElement | null = null;

/** The floating search box (field, count, close) and the result list below it. */
export function buildSearchBox(): void {
  box = element('div', 'search-box hidden');
  box.id = 'search-box';
  field = element('input', 'search-input');
  field.id = 'search-input';
  field.type = 'search';
  field.placeholder = 'Search in book…';
  field.setAttribute('aria-label', 'Search in book');
  field.addEventListener('input', () => doSearch(field?.value ?? ''));
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeSearch();
  });
  count = element('span', 'search-count');
  count.id = 'search-count';
  const close = element('button', 'search-close', '✕');
  close.type = 'button';
  close.setAttribute('aria-label', 'Close search');
  close.addEventListener('click', () => closeSearch());
  box.append(field, count, close);
  results = element('div', 'search-results hidden');
  results.id = 'search-results';
  document.body.append(box, results);
}

export function openSearch(): void {
  if (!box) return;
  setShown(box, true);
  setTimeout(() => {
    field?.focus();
    field?.select();
  }, FOCUS_DELAY_MS);
}

export function closeSearch(): void {
  if (box) setShown(box, false);
  if (results) {
    setShown(results, false);
    results.replaceChildren();
  }
  if (field) field.value = '';
  if (count) count.textContent = '';
  state._lastSearch = null;
  clearPDFSearchHighlights();
  clearSearchHighlights();
}

let textPagesSeen: string[] | null = null;
let textPages: PageFinder = noPageFinder;

/** How a hit's page is told for the open document. */
function pageFinder(): PageFinder {
  if (state.fileType === 'pdf' && state.pdfPageOffsets?.length) return pdfPageFinder(state.pdfPageOffsets);
  if (isPaginatedText() && state.txtPages.length > 0) {
    if (textPagesSeen !== state.txtPages) {
      textPagesSeen = state.txtPages;
      textPages = textPageFinder(state.fullText, state.txtPages);
    }
    return textPages;
  }
  return noPageFinder;
}

/** Searches the book's text; an empty query or a book without text leaves the last results in place. */
export function doSearch(query: string): void {
  const trimmed = query.trim();
  if (!trimmed || !state.fullText) return;
  state._lastSearch = trimmed;
  const hits = searchText(state.fullText, trimmed, pageFinder());
  state.searchResults = hits;
  renderSearchResults(hits, trimmed);
}

/** Puts a word in the field, opens the box and searches. */
export function searchForWord(word: string): void {
  if (field) field.value = word;
  openSearch();
  doSearch(word);
}

export function countText(n: number): string {
  if (n === 0) return 'No results';
  return n === 1 ? '1 result found' : `${n} results found`;
}

/** The context with every case-insensitive occurrence of the query emphasised; all of it as text. */
export function emphasised(context: string, query: string): DocumentFragment {
  const fragment = document.createDocumentFragment();
  let from = 0;
  for (const [start, end] of hitsIn(lowerWithMap(context), query, Number.POSITIVE_INFINITY)) {
    fragment.append(context.slice(from, start), element('mark', 'search-hit', context.slice(start, end)));
    from = end;
  }
  fragment.append(context.slice(from));
  return fragment;
}

function showHit(hit: SearchHit): void {
  if (hit.approxPage == null) return;
  const page = hit.approxPage;
  if (state.fileType === 'pdf') {
    goToPage(page);
    setTimeout(() => paintPDFSearchHighlights(hit.query), PDF_MARK_DELAY_MS);
  } else if (isPaginatedText()) {
    goToPage(page);
    setTimeout(() => highlightSearchInTxt(hit.query), TEXT_MARK_DELAY_MS);
  }
}

function resultItem(hit: SearchHit, index: number, query: string): HTMLElement {
  const item = element('button', 'search-result');
  item.type = 'button';
  const label = element('span', 'search-result-page', hit.approxPage != null ? `Page ~${hit.approxPage}` : `Result ${index + 1}`);
  const context = element('span', 'search-result-ctx');
  context.append('…', emphasised(hit.ctx, query), '…');
  item.append(label, context);
  item.addEventListener('click', () => showHit(hit));
  return item;
}

/** The count line and one item per hit, in text order. */
export function renderSearchResults(hits: SearchHit[], query: string): void {
  if (count) count.textContent = countText(hits.length);
  if (results) {
    results.replaceChildren(...hits.map((hit, i) => resultItem(hit, i, query)));
    setShown(results, hits.length > 0);
  }
  if (state.fileType === 'pdf') setTimeout(() => paintPDFSearchHighlights(query), PDF_LIST_MARK_DELAY_MS);
  else if (isPaginatedText()) highlightSearchInTxt(query);
}
