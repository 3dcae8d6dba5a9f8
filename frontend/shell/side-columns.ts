import { byId } from './dom';
import { state } from '../reader/state';

const NARROW_QUERY = '(max-width: 900px)';

/** Shows or hides the contents sidebar. */
export function toggleSidebar(open = !state.sidebarOpen): void {
  state.sidebarOpen = open;
  byId('sidebar').classList.toggle('collapsed', !open);
}

/**
 * Shows or hides the analysis panel: a column on wide windows, a panel
 * slid in over the right edge on narrow ones.
 */
export function togglePanel(open?: boolean): void {
  const panel = byId('panel');
  if (window.matchMedia(NARROW_QUERY).matches) {
    panel.classList.toggle('panel-slid-in', open ?? !panel.classList.contains('panel-slid-in'));
    return;
  }
  state.panelOpen = open ?? !state.panelOpen;
  panel.classList.toggle('collapsed', !state.panelOpen);
}
