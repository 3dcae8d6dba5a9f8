import { byId, element } from '../shell/dom';
import { currentAnalysis, keywordSeries } from './analysis-result';
import { englishOnlyNote, isEnglishOnlyMiss } from './english-only';
import { openConcordance } from './concordance';
import { drawSparkline } from './sparkline';

const MAX_KEYWORD_ROWS = 50;

/** The Words tab: the top words with their part of speech, spread over the chapters and count. */
export function renderKeywords(): void {
  const list = byId('kw-list');
  const result = currentAnalysis();
  if (!result) {
    list.replaceChildren();
    return;
  }
  if (isEnglishOnlyMiss(result)) {
    list.replaceChildren(englishOnlyNote());
    return;
  }
  const rows = result.topWords.slice(0, MAX_KEYWORD_ROWS).map(([word, data], i) => {
    const row = element('button', 'kw-row');
    row.type = 'button';
    row.dataset.word = word;
    row.dataset.pos = data.pos;
    const spark = element('canvas', 'kw-spark');
    row.append(
      element('span', 'kw-rank', String(i + 1)),
      element('span', 'kw-word', word),
      element('span', `pos-badge pos-${data.pos.toLowerCase()}`, data.pos),
      spark,
      element('span', 'kw-count', String(data.count)),
    );
    const series = keywordSeries(result, word);
    drawSparkline(spark, series, Math.max(1, ...series));
    row.addEventListener('click', () => openConcordance(word));
    return row;
  });
  list.replaceChildren(...rows);
}

/**
 * Hides the rows whose word does not contain the query or whose part of
 * speech differs from the chosen one. It filters the rows as built: a
 * rebuilt list shows every row again.
 */
export function filterKeywords(query: string, pos = byId<HTMLSelectElement>('pos-filter').value): void {
  const needle = query.trim().toLowerCase();
  byId('kw-list')
    .querySelectorAll<HTMLElement>('.kw-row')
    .forEach((row) => {
      const shown = (row.dataset.word ?? '').includes(needle) && (!pos || row.dataset.pos === pos);
      row.classList.toggle('hidden', !shown);
    });
}
