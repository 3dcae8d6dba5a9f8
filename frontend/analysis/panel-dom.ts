import { byId, element } from '../shell/dom';
import { buildScopeLine } from './analysis-scope';
import { filterKeywords } from './keywords-panel';
import { buildOverview } from './overview';

function withId<T extends HTMLElement>(node: T, id: string): T {
  node.id = id;
  return node;
}

function section(title: string, ...content: HTMLElement[]): HTMLElement {
  const block = element('section', 'analysis-section');
  block.append(element('h3', 'analysis-heading', title), ...content);
  return block;
}

function buildThemesTab(): void {
  const chart = withId(element('canvas', 'sentiment-chart'), 'sentiment-chart');
  const content = withId(element('div', 'hidden'), 'themes-content');
  content.append(
    withId(element('div', 'theme-clusters'), 'theme-clusters'),
    section('Focus areas', withId(element('div', 'focus-areas'), 'focus-areas')),
    section('Sentiment arc', chart, withId(element('p', 'sentiment-summary'), 'sentiment-summary')),
    section('Noun phrases', withId(element('div', 'chip-list'), 'noun-phrases')),
  );
  byId('ptab-themes').replaceChildren(
    withId(element('p', 'panel-empty', 'Open a book to see themes'), 'themes-loading'),
    content,
  );
}

const POS_CHOICES: [string, string][] = [
  ['', 'All'],
  ['NOUN', 'Nouns'],
  ['VERB', 'Verbs'],
  ['ADJ', 'Adjectives'],
  ['ADV', 'Adverbs'],
];

function buildWordsTab(): void {
  const filter = withId(element('input', 'kw-filter'), 'kw-filter');
  filter.type = 'search';
  filter.placeholder = 'Filter words…';
  filter.setAttribute('aria-label', 'Filter words');
  const pos = withId(element('select', 'pos-filter'), 'pos-filter');
  pos.setAttribute('aria-label', 'Part of speech');
  for (const [value, label] of POS_CHOICES) {
    const option = element('option', undefined, label);
    option.value = value;
    pos.append(option);
  }
  const apply = () => filterKeywords(filter.value, pos.value);
  filter.addEventListener('input', apply);
  pos.addEventListener('change', apply);
  const controls = element('div', 'kw-controls');
  controls.append(filter, pos);
  byId('ptab-words').replaceChildren(controls, withId(element('div', 'kw-list'), 'kw-list'));
}

/** Fills the analysis panel's tab bodies with their (empty) views. */
export function buildAnalysisPanel(): void {
  buildOverview();
  byId('ptab-overview').append(buildScopeLine());
  buildThemesTab();
  buildWordsTab();
  byId('ptab-entities').replaceChildren(withId(element('div', 'ent-list'), 'ent-list'));
}
