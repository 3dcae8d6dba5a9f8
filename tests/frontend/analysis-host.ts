import { vi } from 'vitest';
import pageHtml from '../../frontend/index.html?raw';
import { bindActionControls } from '../../frontend/shell/actions';
import { install } from '../../frontend/analysis/install';
import type { AnalysisReply } from '../../frontend/analysis/analysis-result';

export { hostAnswering, type CommandHandler } from './host-channel';

/** The page with the analysis feature installed (once per test file: its listeners live on the document). */
let installed = false;
export function loadPage(): void {
  document.body.innerHTML = new DOMParser().parseFromString(pageHtml, 'text/html').body.innerHTML;
  // jsdom has no 2D canvas; drawings are skipped, everything else runs.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  install();
  if (!installed) bindActionControls();
  installed = true;
}

/** A result shaped as the core's nlp_analyze answers it. */
export function analysisReply(overrides: Partial<AnalysisReply['nlp']> = {}, totalTokens = 1234): AnalysisReply {
  return {
    nlp: {
      totalTokens,
      uniqueWords: 5678,
      sentences: 90,
      avgSentLen: 14,
      ttr: 0.4567,
      ld: 0.5123,
      fkGrade: 7.25,
      fleschEase: 64.04,
      hapax: 1500,
      topWords: [
        ['whale', { count: 40, pos: 'NOUN' }],
        ['sail', { count: 12, pos: 'VERB' }],
        ['whaling', { count: 9, pos: 'VERB' }],
        ['quickly', { count: 5, pos: 'ADV' }],
      ],
      chapterNLP: [],
      entities: [
        { name: 'Boston', count: 3, type: 'PLACE', score: 4 },
        { name: 'Ahab', count: 9, type: 'PERSON', score: 8 },
        { name: 'Pequod Company', count: 2, type: 'ORG', score: 5 },
        { name: 'Ishmael', count: 12, type: 'PERSON', score: 12 },
        { name: 'Grey Sea', count: 2, type: 'OTHER', score: 2 },
      ],
      themes: [],
      focusAreas: [],
      sentimentArc: [{ title: 'Full text', score: 0.2 }],
      nounPhrases: [],
      ...overrides,
    },
    wordFreqMap: {
      sail: { count: 12, pos: 'VERB' },
      whale: { count: 40, pos: 'NOUN' },
      whaling: { count: 9, pos: 'VERB' },
      quickly: { count: 5, pos: 'ADV' },
    },
    wordRankMap: { sail: 2, whale: 1, whaling: 3, quickly: 4 },
    keywordSparklines: { whale: [3, 1, 4], sail: [0, 2, 1] },
  };
}

export const text = (id: string) => document.getElementById(id)?.textContent ?? '';
export const shown = (id: string) => {
  const node = document.getElementById(id);
  return node !== null && !node.classList.contains('hidden');
};
