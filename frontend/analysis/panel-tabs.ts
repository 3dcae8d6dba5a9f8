import { hooks } from '../shared/hooks';
import { byId, setShown } from '../shell/dom';
import { currentAnalysis } from './analysis-result';
import { renderThemesPanel } from './themes-panel';

export const PANEL_TABS = ['overview', 'themes', 'words', 'entities', 'notes'] as const;
export type PanelTab = (typeof PANEL_TABS)[number];

export function isPanelTab(name: string | undefined): name is PanelTab {
  return (PANEL_TABS as readonly string[]).includes(name ?? '');
}

/** Shows one tab body and marks its tab; Themes is rebuilt and Notes refreshed on the way in. */
export function switchPTab(name: PanelTab): void {
  for (const tab of PANEL_TABS) setShown(byId(`ptab-${tab}`), tab === name);
  document.querySelectorAll<HTMLElement>('.panel-tab[data-arg]').forEach((tab) => {
    const active = tab.dataset.arg === name;
    tab.classList.toggle('active', active);
    tab.setAttribute('aria-selected', String(active));
  });
  if (name === 'themes' && currentAnalysis()) renderThemesPanel();
  if (name === 'notes') hooks.run('renderNotesPanel');
}
