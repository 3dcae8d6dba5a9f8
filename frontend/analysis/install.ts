import './analysis.css';
import { registerHooks } from '../shared/hooks';
import { registerActions } from '../shell/actions';
import { byId } from '../shell/dom';
import { openConcordance } from './concordance';
import { openEntityPage } from './entity-page';
import { buildAnalysisPanel } from './panel-dom';
import { isPanelTab, switchPTab } from './panel-tabs';
import { isAnalysisScope } from './analysis-scope';
import { chooseAnalysisScope, refreshAnalysis, runNLP } from './run-nlp';
import { renderThemesPanel } from './themes-panel';
import { resetAnalysisPanels, updateAnalysisPanel } from './update-panel';
import { lookupWord, watchWordClicks } from './word-tooltip';

/** The analysis panel, its word tools and the analysis run of every open. */
export function install(): void {
  buildAnalysisPanel();
  watchWordClicks(byId('canvas-area'));
  registerHooks({
    runNLP,
    updateAnalysisPanel,
    renderThemesPanel,
    resetPanels: resetAnalysisPanels,
  });
  registerActions({
    switchPanelTab: (tab) => {
      if (isPanelTab(tab)) switchPTab(tab);
    },
    refreshAnalysis: () => refreshAnalysis(),
    analyseScope: (scope) => {
      if (isAnalysisScope(scope)) chooseAnalysisScope(scope);
    },
    lookupWord: () => lookupWord(),
    openConcordance: (word) => openConcordance(word ?? ''),
    openEntityPage: (name) => openEntityPage(name ?? ''),
  });
}
