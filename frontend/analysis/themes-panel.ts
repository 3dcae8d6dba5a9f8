import { hooks } from '../shared/hooks';
import { byId, element, setShown } from '../shell/dom';
import { currentAnalysis, type AnalysisResult } from './analysis-result';
import { englishOnlyNote, isEnglishOnlyMiss } from './english-only';
import { renderSentimentChart, sentimentSummary } from './sentiment-chart';

const THEME_COLOURS = ['--gold', '--teal', '--rose', '--blue', '--ink3', '--gold', '--teal', '--rose'];
const MAX_PHRASE_CHIPS = 25;
const SAFE_COLOUR = /^(?:var\(--[a-z0-9-]+\)|#[0-9a-f]{3,8})$/i;

function searchForWord(word: string): void {
  hooks.run('searchForWord', word);
}

function themeCard(theme: AnalysisResult['themes'][number], colour: string): HTMLElement {
  const percent = Math.round(theme.strength * 100);
  const card = element('button', 'theme-card');
  card.type = 'button';
  card.style.setProperty('--theme-colour', colour);
  const head = element('div', 'theme-head');
  head.append(element('span', 'theme-dot'), element('span', 'theme-name', theme.theme), element('span', 'theme-pct', `${percent}%`));
  const words = element('div', 'theme-words', theme.words.map((w) => `${w.word}×${w.count}`).join(' · '));
  const bar = element('div', 'theme-bar');
  const fill = element('div', 'theme-bar-fill');
  fill.style.width = `${percent}%`;
  bar.append(fill);
  card.append(head, words, bar);
  const firstWord = theme.words[0]?.word;
  if (firstWord) card.addEventListener('click', () => searchForWord(firstWord));
  return card;
}

function renderClusters(result: AnalysisResult): void {
  const target = byId('theme-clusters');
  if (result.themes.length === 0) {
    target.replaceChildren(element('p', 'analysis-none', 'No dominant themes detected'));
    return;
  }
  target.replaceChildren(
    ...result.themes.map((theme, i) => themeCard(theme, `var(${THEME_COLOURS[i % THEME_COLOURS.length]})`)),
  );
}

function renderFocusAreas(result: AnalysisResult): void {
  const target = byId('focus-areas');
  if (result.focusAreas.length === 0) {
    target.replaceChildren(element('p', 'analysis-none', 'No focus data'));
    return;
  }
  target.replaceChildren(
    ...result.focusAreas.map((area) => {
      const row = element('div', 'focus-row');
      const bar = element('div', 'focus-bar');
      const fill = element('div', 'focus-bar-fill');
      fill.style.width = `${area.pct}%`;
      fill.style.background = SAFE_COLOUR.test(area.color) ? area.color : 'var(--ink4)';
      bar.append(fill);
      row.append(element('span', 'focus-name', area.domain), bar, element('span', 'focus-pct', `${area.pct}%`));
      return row;
    }),
  );
}

function renderSummary(result: AnalysisResult): void {
  const target = byId('sentiment-summary');
  const summary = sentimentSummary(result.sentimentArc);
  if (!summary) {
    target.replaceChildren();
    return;
  }
  target.replaceChildren(
    'Overall tone is ',
    element('strong', undefined, summary.tone),
    '. Most positive section: ',
    element('em', undefined, summary.peak),
    '. Most negative: ',
    element('em', undefined, summary.trough),
    '.',
  );
}

function renderNounPhrases(result: AnalysisResult): void {
  const target = byId('noun-phrases');
  if (result.nounPhrases.length === 0) {
    target.replaceChildren(element('p', 'analysis-none', 'No noun phrases detected'));
    return;
  }
  target.replaceChildren(
    ...result.nounPhrases.slice(0, MAX_PHRASE_CHIPS).map(({ phrase, count }) => {
      const chip = element('button', 'analysis-chip', `${phrase} ×${count}`);
      chip.type = 'button';
      chip.addEventListener('click', () => searchForWord(phrase));
      return chip;
    }),
  );
}

/** Builds the Themes tab from the result; without one it keeps its placeholder. */
export function renderThemesPanel(): void {
  const result = currentAnalysis();
  if (!result) return;
  setShown(byId('themes-loading'), false);
  setShown(byId('themes-content'), true);
  const englishOnly = isEnglishOnlyMiss(result);
  byId('themes-content').classList.toggle('english-only', englishOnly);
  if (englishOnly) {
    byId('theme-clusters').replaceChildren(englishOnlyNote());
    return;
  }
  renderClusters(result);
  renderFocusAreas(result);
  renderSentimentChart(result.sentimentArc);
  renderSummary(result);
  renderNounPhrases(result);
}

export function clearThemesPanel(): void {
  setShown(byId('themes-loading'), true);
  setShown(byId('themes-content'), false);
  byId('themes-content').classList.remove('english-only');
  for (const id of ['theme-clusters', 'focus-areas', 'sentiment-summary', 'noun-phrases']) byId(id).replaceChildren();
}
