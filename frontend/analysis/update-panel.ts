import { byId } from '../shell/dom';
import { currentAnalysis } from './analysis-result';
import { showScope } from './analysis-scope';
import { closeConcordance } from './concordance';
import { closeEntityPage } from './entity-page';
import { renderEntities } from './entities-panel';
import { renderKeywords } from './keywords-panel';
import { clearOverview, fillOverview } from './overview';
import { clearThemesPanel, renderThemesPanel } from './themes-panel';
import { hideWordTooltip } from './word-tooltip';

/** Shows a newly published result in every tab. */
export function updateAnalysisPanel(): void {
  const result = currentAnalysis();
  if (!result) return;
  fillOverview(result);
  showScope(result);
  renderKeywords();
  renderEntities();
  renderThemesPanel();
}

/** Empties the panel and closes the word tools when the reader leaves a document. */
export function resetAnalysisPanels(): void {
  clearOverview();
  showScope(null);
  clearThemesPanel();
  byId('kw-list').replaceChildren();
  byId('ent-list').replaceChildren();
  hideWordTooltip();
  closeConcordance();
  closeEntityPage();
}
