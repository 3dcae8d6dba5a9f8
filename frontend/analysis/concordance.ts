import { state } from '../shared/state';
import { byId, element } from '../shell/dom';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { invoke } from '../bridge/invoke';
import { floatingView, openView, viewHeader, type FloatingView } from './floating-view';
import { locationOf } from './locations';
import { sentenceButton, type SentenceLine } from './marked-text';

export const CONCORDANCE_LIMIT = 100;
const SEARCH_DELAY_MS = 30;

interface ConcordanceReply {
  word: string;
  lemma: string;
  total: number;
  lines: SentenceLine[];
}

let view: FloatingView | null = null;
/** Each search has a number; a reply for an older search is dropped. */
let searchNumber = 0;

function concordanceView(): FloatingView {
  if (view?.layer.isConnected) return view;
  view = floatingView('concordance-modal', 'concordance-layer', () => (searchNumber += 1));
  const word = element('span', 'conc-word');
  word.id = 'conc-word';
  const count = element('span', 'conc-count');
  count.id = 'conc-count';
  const meta = element('div', 'conc-meta');
  meta.id = 'conc-meta';
  const results = element('div', 'conc-results');
  results.id = 'conc-results';
  view.box.append(viewHeader(view, word, count), meta, results);
  return view;
}

/** The word as the concordance looks it up: lower case, letters a–z and apostrophes only. */
export function concordanceWord(word: string): string {
  return word.toLowerCase().replace(/[^a-z']/g, '');
}

function showResults(reply: ConcordanceReply): void {
  byId('conc-count').textContent = `${reply.total} ${reply.total === 1 ? 'occurrence' : 'occurrences'}`;
  byId('conc-meta').textContent = state.wordFreqMap.has(reply.lemma) ? `lemma: ${reply.lemma}` : '';
  const results = byId('conc-results');
  if (reply.lines.length === 0) {
    results.replaceChildren(element('p', 'analysis-none', 'No occurrences found'));
    return;
  }
  results.replaceChildren(...reply.lines.map((line) => sentenceButton(line, locationOf(line.pos), closeConcordance)));
  if (reply.total > reply.lines.length)
    results.append(element('p', 'conc-more', `Showing ${reply.lines.length} of ${reply.total} occurrences`));
}

/** Every sentence of the document that uses the word or its lemma. */
export function openConcordance(word: string): void {
  const text = state.fullText;
  if (!word || !text) return;
  const clean = concordanceWord(word);
  const modal = concordanceView();
  byId('conc-word').textContent = clean;
  byId('conc-count').textContent = '';
  byId('conc-meta').textContent = '';
  byId('conc-results').replaceChildren(element('p', 'analysis-none', 'Searching…'));
  openView(modal);
  const search = ++searchNumber;
  const current = () => search === searchNumber && state.fullText === text;
  setTimeout(() => {
    if (!current()) return;
    invoke<ConcordanceReply>('concordance', { text, word: clean, limit: CONCORDANCE_LIMIT }).then(
      (reply) => current() && showResults(reply),
      (error) => {
        console.error('concordance failed:', error);
        if (current()) byId('conc-results').replaceChildren(element('p', 'analysis-none', `Search failed: ${sanitizeErrMsg(error)}`));
      },
    );
  }, SEARCH_DELAY_MS);
}

export function closeConcordance(): void {
  view?.close();
}
