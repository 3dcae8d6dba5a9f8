import { libGetAll, type LibraryRecord } from '../platform/library';
import { openFromLibrary } from '../library/open-from-library';
import { goToPage } from '../reader/navigation';
import { openBookPageOffsets } from '../reader/page-offsets';
import { state, type HitMark } from '../shared/state';
import { cleanFileName } from '../reader/titles';
import { byId, element, setShown } from '../shell/dom';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { invoke } from '../bridge/invoke';
import {
  IDLE_STATUS,
  emphasisedSentence,
  locationLabel,
  pageOfHit,
  resultsStatus,
  type BookHits,
  type SearchTarget,
} from './xsearch-results';

export const TYPING_PAUSE_MS = 300;
export const TAG_FILL_DELAY_MS = 50;
const MIN_QUERY = 2;
const CURRENT_ID = 'current';

let typingTimer: ReturnType<typeof setTimeout> | null = null;
/** Each search takes the next number; an answer whose number is no longer the latest is dropped. */
let searchSeq = 0;
let activeHit = -1;

function buildModal(): HTMLElement {
  const modal = element('div', 'xsearch-modal hidden');
  modal.id = 'xsearch-modal';
  const panel = element('div', 'xsearch-panel');
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Search all library books');
  const row = element('div', 'xsearch-row');
  const input = element('input', 'xsearch-input');
  input.id = 'xsearch-input';
  input.type = 'search';
  input.placeholder = 'Search across all library books…';
  input.setAttribute('aria-label', 'Search all library books');
  const close = element('button', 'xsearch-close', '✕');
  close.type = 'button';
  close.title = 'Close';
  close.addEventListener('click', closeXSearch);
  row.append(element('span', 'xsearch-icon', '🔍'), input, close);
  const status = element('div', 'xs-status');
  status.id = 'xs-status';
  status.setAttribute('role', 'status');
  const results = element('div', 'xs-results');
  results.id = 'xs-results';
  panel.append(row, status, results);
  modal.append(panel);
  modal.addEventListener('click', (event) => event.target === modal && closeXSearch());
  input.addEventListener('input', () => scheduleSearch(input.value));
  input.addEventListener('keydown', onInputKey);
  document.body.append(modal);
  return modal;
}

const modalElement = () => document.getElementById('xsearch-modal') ?? buildModal();

function setStatus(text: string): void {
  byId('xs-status').textContent = text;
}

function clearResults(): void {
  byId('xs-results').replaceChildren();
  activeHit = -1;
}

function scheduleSearch(text: string): void {
  if (typingTimer !== null) clearTimeout(typingTimer);
  typingTimer = setTimeout(() => {
    typingTimer = null;
    void runXSearch(text.trim());
  }, TYPING_PAUSE_MS);
}

export function openXSearch(): void {
  modalElement();
  setShown(byId('xsearch-modal'), true);
  const input = byId<HTMLInputElement>('xsearch-input');
  input.value = '';
  setStatus(IDLE_STATUS);
  clearResults();
  input.focus();
}

export function closeXSearch(): void {
  if (typingTimer !== null) clearTimeout(typingTimer);
  typingTimer = null;
  searchSeq += 1;
  const modal = document.getElementById('xsearch-modal');
  if (modal) setShown(modal, false);
}

/** Opens the search with "#tag" in the field, searched after the usual pause. */
export function openXSearchForTag(tag: string): void {
  openXSearch();
  setTimeout(() => {
    const input = byId<HTMLInputElement>('xsearch-input');
    input.value = `#${tag}`;
    scheduleSearch(input.value);
  }, TAG_FILL_DELAY_MS);
}

function currentTarget(): SearchTarget | null {
  if (!state.fullText || !state.fileName) return null;
  return {
    id: state._libId ?? CURRENT_ID,
    title: state.bookTitle || cleanFileName(state.fileName),
    pages: state.totalPages > 0 ? state.totalPages : null,
  };
}

const recordTarget = (record: LibraryRecord): SearchTarget => ({
  id: record.id,
  title: record.title || cleanFileName(record.name),
  pages: record.totalPages && record.totalPages > 0 ? record.totalPages : null,
});

export async function runXSearch(query: string): Promise<void> {
  const seq = ++searchSeq;
  clearResults();
  if (query.length < MIN_QUERY) return setStatus(IDLE_STATUS);
  setStatus('Searching…');
  let records: LibraryRecord[];
  try {
    records = await libGetAll();
  } catch {
    if (seq === searchSeq) setStatus('Library unavailable');
    return;
  }
  if (seq !== searchSeq) return;
  const current = currentTarget();
  const others = records.filter((record) => record.id !== state._libId).map(recordTarget);
  let books: BookHits[];
  try {
    books = await invoke<BookHits[]>('ft_sentence_search', {
      query,
      ids: others.map((target) => target.id),
      current: current ? { id: current.id, text: state.fullText, pageOffsets: openBookPageOffsets() } : null,
    });
  } catch (error) {
    if (seq === searchSeq) setStatus(`Search failed: ${sanitizeErrMsg(error)}`);
    return;
  }
  if (seq !== searchSeq) return;
  const targets = new Map(others.map((target) => [target.id, target]));
  if (current) targets.set(current.id, current);
  showResults(query, books, targets, current?.id ?? null);
}

function showResults(query: string, books: BookHits[], targets: Map<string, SearchTarget>, currentId: string | null): void {
  const results = byId('xs-results');
  const shown = books.filter((book) => targets.has(book.id) && book.hits.length > 0);
  const total = shown.reduce((sum, book) => sum + book.hits.length, 0);
  if (total === 0) {
    results.append(element('div', 'xs-empty', `No results for "${query}"`));
    return setStatus('No results');
  }
  setStatus(resultsStatus(total, shown.length));
  for (const book of shown) results.append(bookGroup(query, book, targets.get(book.id)!, book.id === currentId));
}

function bookGroup(query: string, book: BookHits, target: SearchTarget, isCurrent: boolean): HTMLElement {
  const group = element('div', 'xs-book');
  const header = element('button', 'xs-book-header');
  header.type = 'button';
  header.append(element('span', 'xs-book-icon', '📖'), element('span', 'xs-book-title', target.title));
  header.append(element('span', 'xs-book-count', `(${book.hits.length})`));
  const list = element('div', 'xs-hits');
  header.addEventListener('click', () => list.classList.toggle('hidden'));
  for (const hit of book.hits) {
    const page = pageOfHit(hit, target.pages);
    const item = element('button', 'xs-hit');
    item.type = 'button';
    item.append(element('div', 'xs-hit-loc', locationLabel(hit.fraction, page)));
    const sentence = element('div', 'xs-hit-text');
    sentence.append(emphasisedSentence(hit.sentence, hit.ranges));
    item.append(sentence);
    item.addEventListener('click', () => chooseHit(target.id, page !== null ? { query, page } : null, isCurrent));
    list.append(item);
  }
  group.append(header, list);
  return group;
}

/** Opens the hit's page with the searched words marked on it. */
function chooseHit(id: string, mark: HitMark | null, isCurrent: boolean): void {
  closeXSearch();
  if (isCurrent) {
    if (mark === null) return;
    state._hitMark = mark;
    goToPage(mark.page);
    return;
  }
  void openFromLibrary(id, mark !== null ? { page: mark.page, mark } : {});
}

function visibleHits(): HTMLElement[] {
  return [...byId('xs-results').querySelectorAll<HTMLElement>('.xs-hit')].filter((hit) => !hit.closest('.hidden'));
}

function markActive(hits: HTMLElement[], index: number): void {
  activeHit = index;
  hits.forEach((hit, i) => hit.classList.toggle('active', i === index));
  hits[index]?.scrollIntoView?.({ block: 'nearest' });
}

function onInputKey(event: KeyboardEvent): void {
  if (event.key === 'Escape') {
    event.preventDefault();
    return closeXSearch();
  }
  const hits = visibleHits();
  if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    event.preventDefault();
    if (hits.length === 0) return;
    const step = event.key === 'ArrowDown' ? 1 : -1;
    markActive(hits, activeHit < 0 ? (step > 0 ? 0 : hits.length - 1) : (activeHit + step + hits.length) % hits.length);
  } else if (event.key === 'Enter') {
    event.preventDefault();
    const chosen = hits[activeHit];
    if (chosen) chosen.click();
    else {
      if (typingTimer !== null) clearTimeout(typingTimer);
      typingTimer = null;
      void runXSearch(byId<HTMLInputElement>('xsearch-input').value.trim());
    }
  }
}
