import { byId, element, setShown } from '../shell/dom';
import type { AnalysisResult } from './analysis-result';
import { englishOnlyNote, isEnglishOnlyMiss } from './english-only';

const grouped = (value: number) => value.toLocaleString();

const METRICS: { label: string; value: (result: AnalysisResult) => string }[] = [
  { label: 'Words', value: (r) => grouped(r.totalTokens) },
  { label: 'Unique', value: (r) => grouped(r.uniqueWords) },
  { label: 'Sentences', value: (r) => grouped(r.sentences) },
  { label: 'Avg sent', value: (r) => String(r.avgSentLen) },
  { label: 'Grade', value: (r) => r.fkGrade.toFixed(1) },
  { label: 'Ease', value: (r) => r.fleschEase.toFixed(1) },
  { label: 'Lex density', value: (r) => `${(r.ld * 100).toFixed(1)}%` },
  { label: 'TTR', value: (r) => r.ttr.toFixed(3) },
  { label: 'Hapax', value: (r) => grouped(r.hapax) },
];

/** The nine metric cards, showing "—" until a result fills them. */
export function buildOverview(): void {
  const grid = element('div', 'metric-grid');
  for (const metric of METRICS) {
    const card = element('div', 'metric-card');
    card.append(element('div', 'metric-label', metric.label), element('div', 'metric-value', '—'));
    grid.append(card);
  }
  const note = englishOnlyNote();
  note.id = 'overview-english-only';
  setShown(note, false);
  byId('panel-content').replaceChildren(note, grid);
}

function metricValues(): HTMLElement[] {
  return [...byId('panel-content').querySelectorAll<HTMLElement>('.metric-value')];
}

export function fillOverview(result: AnalysisResult): void {
  setShown(byId('panel-empty'), false);
  setShown(byId('panel-content'), true);
  const englishOnly = isEnglishOnlyMiss(result);
  setShown(byId('overview-english-only'), englishOnly);
  setShown(byId('panel-content').querySelector<HTMLElement>('.metric-grid')!, !englishOnly);
  metricValues().forEach((cell, i) => (cell.textContent = METRICS[i]!.value(result)));
}

export function clearOverview(): void {
  setShown(byId('panel-empty'), true);
  setShown(byId('panel-content'), false);
  setShown(byId('overview-english-only'), false);
  setShown(byId('panel-content').querySelector<HTMLElement>('.metric-grid')!, true);
  for (const cell of metricValues()) cell.textContent = '—';
}
