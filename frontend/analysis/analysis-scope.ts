import { SETTING } from '../platform/setting-keys';
import { PelioSettings } from '../platform/settings';
import { state } from '../shared/state';
import { byId, element, setShown } from '../shell/dom';
import type { AnalysisResult } from './analysis-result';

/** Characters of a long book that a quick run measures (its first part). */
export const SAMPLE_CHARS = 40_000;
export const MSG_SAMPLED = 'Measured on the first 40,000 characters';
export const MSG_WHOLE = 'Measured on the whole book';
export const MSG_ANALYSING_WHOLE = 'Analysing the whole book…';

export type AnalysisScope = 'sample' | 'whole';
export const isAnalysisScope = (value: unknown): value is AnalysisScope => value === 'sample' || value === 'whole';

/** The reader's standing choice: quick runs on the first part, or whole books. */
export const readAnalysisScope = (): AnalysisScope =>
  PelioSettings.get(SETTING.analysisScope) === 'whole' ? 'whole' : 'sample';

/** Whether a run of this scope would measure the open text whole. */
export const measuresWholeText = (scope: AnalysisScope) => scope === 'whole' && state.fullText.length > SAMPLE_CHARS;

const CHOICES: Record<AnalysisScope, string> = {
  whole: 'Analyse whole book',
  sample: 'First 40,000 characters only',
};

/** The line under the metric cards that says which part of the book the figures describe. */
export function buildScopeLine(): HTMLElement {
  const line = element('div', 'analysis-scope hidden');
  line.id = 'analysis-scope';
  line.setAttribute('aria-live', 'polite');
  const label = element('span', 'analysis-scope-text');
  label.id = 'analysis-scope-text';
  const bar = element('div', 'analysis-scope-bar hidden');
  bar.id = 'analysis-scope-bar';
  bar.append(element('div', 'analysis-scope-fill'));
  const choose = element('button', 'analysis-scope-btn');
  choose.type = 'button';
  choose.id = 'analysis-scope-btn';
  choose.dataset.action = 'analyseScope';
  line.append(label, bar, choose);
  return line;
}

function showLine(text: string, choice: AnalysisScope | null, percent: number | null): void {
  setShown(byId('analysis-scope'), true);
  byId('analysis-scope-text').textContent = text;
  const bar = byId('analysis-scope-bar');
  setShown(bar, percent !== null);
  (bar.firstElementChild as HTMLElement).style.width = `${percent ?? 0}%`;
  const choose = byId<HTMLButtonElement>('analysis-scope-btn');
  setShown(choose, choice !== null);
  if (choice) {
    choose.dataset.arg = choice;
    choose.textContent = CHOICES[choice];
  }
}

/** States what the result measured, with the other choice; nothing for a text that fits the sample. */
export function showScope(result: AnalysisResult | null): void {
  if (result?.sampled === true) showLine(MSG_SAMPLED, 'whole', null);
  else if (result?.sampled === false && state.fullText.length > SAMPLE_CHARS) showLine(MSG_WHOLE, 'sample', null);
  else setShown(byId('analysis-scope'), false);
}

export function showScopeProgress(percent: number): void {
  const shown = Math.max(0, Math.min(100, Math.round(percent)));
  showLine(`${MSG_ANALYSING_WHOLE} ${shown}%`, null, shown);
}
