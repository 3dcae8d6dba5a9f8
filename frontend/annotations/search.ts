import { bringSearchMarkIntoView } from '../reader/hit-mark';
import { goToPage, showSectionAt } from '../reader/navigation';
import { openBookPageOffsets } from '../reader/page-offsets';
import { state } from '../shared/state';
import { element, setShown } from '../shell/dom';
import { isPaginatedText } from './highlight-painting';
import {
  hitsIn,
  lowerWithMap,
  noPageFinder,
  pdfPageFinder,
  searchText,
  textPageFinder,
  withSections,
  type PageFinder,
  type HitSection,
  type SearchHit,
} from './search-hits';
import {
  clearPDFSearchHighlights,
  clearSearchHighlights,
  clearSearchMarksIn,
  highlightSearchInTxt,
  markSearchHit,
  paintPDFSearchHighlights,
} from './search-marks';
import { epubSectionDocuments } from './epub-source';
import { watchSearchDismissal } from './search-dismissal';

const FOCUS_DELAY_MS = 30;
const TEXT_MARK_DELAY_MS = 100;
const PDF_MARK_DELAY_MS = 300;
const PDF_LIST_MARK_DELAY_MS = 30;
const SECTION_MARK_TRIES = 20;
const SECTION_MARK_RETRY_MS = 150;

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
    if (event.key !== 'Escape') return;
    event.preventDefault();
    closeSearch();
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
  watchSearchDismissal({ box, field, results }, closeSearch);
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
  clearSearchMarksIn(sectionBodies(epubSectionDocuments()));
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
  const found = searchText(state.fullText, trimmed, pageFinder());
  const hits = state.fileType === 'epub' ? withSections(found, state.chapterTexts) : found;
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

const sectionBodies = (docs: readonly Document[]) => docs.flatMap((doc) => (doc.body ? [doc.body] : []));

/** Marks the hit in the shown section and brings it into view; false while the section has no such hit yet. */
function markHitInSection(docs: readonly Document[], hit: SearchHit): boolean {
  for (const body of sectionBodies(docs)) {
    const mark = markSearchHit(body, hit.query, hit.section?.occurrence ?? 0);
    if (mark) {
      mark.scrollIntoView({ block: 'center' });
      return true;
    }
  }
  return false;
}

/** Whether a section document's address is that of `href` (a path inside the book). */
export function isSectionAt(url: string, href: string): boolean {
  try {
    return decodeURI(new URL(url).pathname).endsWith(`/${href.replace(/^\/+/, '').split('#')[0]}`);
  } catch {
    return false;
  }
}

/**
 * EPUB: shows the hit's section, then marks the hit once that section is
 * laid out (the renderer does not tell when a move is complete).
 */
async function showHitInSection(hit: SearchHit & { section: HitSection }): Promise<void> {
  if (!showSectionAt(hit.section.href)) return;
  for (let attempt = 0; attempt < SECTION_MARK_TRIES; attempt++) {
    const docs = epubSectionDocuments().filter((doc) => isSectionAt(doc.URL, hit.section.href));
    if (markHitInSection(docs, hit)) return;
    await new Promise((resolve) => setTimeout(resolve, SECTION_MARK_RETRY_MS));
  }
}

function showHit(hit: SearchHit): void {
  if (hit.section) {
    showHitInSection({ ...hit, section: hit.section }).catch((error) => console.error('showing the search hit failed:', error));
    return;
  }
  if (hit.approxPage == null) return;
  const page = hit.approxPage;
  if (state.fileType === 'pdf') {
    goToPage(page);
    setTimeout(() => paintPDFSearchHighlights(hit.query), PDF_MARK_DELAY_MS);
  } else if (isPaginatedText()) {
    goToPage(page);
    setTimeout(() => {
      highlightSearchInTxt(hit.query);
      const viewer = document.getElementById('txt-viewer');
      if (viewer) bringSearchMarkIntoView(viewer, occurrenceOnPage(hit, page));
    }, TEXT_MARK_DELAY_MS);
  }
}

/** Which match of the query on its page (from 0) the hit is; 0 where the page's place in the text is unknown. */
function occurrenceOnPage(hit: SearchHit, page: number): number {
  const pageStart = openBookPageOffsets()?.[page - 1];
  const pageText = state.txtPages[page - 1];
  if (pageStart === undefined || pageText === undefined) return 0;
  const hitOnPage = hit.pos - pageStart;
  return hitsIn(lowerWithMap(pageText), hit.query, Number.POSITIVE_INFINITY).filter(([start]) => start < hitOnPage).length;
}

/** "Page ~N" where the page is known, "Section title · Result n" in a book section, else "Result n". */
export function resultLabel(hit: SearchHit, index: number): string {
  if (hit.approxPage != null) return `Page ~${hit.approxPage}`;
  if (hit.section) return `${hit.section.title} · Result ${index + 1}`;
  return `Result ${index + 1}`;
}

function resultItem(hit: SearchHit, index: number, query: string): HTMLElement {
  const item = element('button', 'search-result');
  item.type = 'button';
  const label = element('span', 'search-result-page', resultLabel(hit, index));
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
