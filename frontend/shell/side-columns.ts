import { byId } from './dom';
import { state } from '../shared/state';

const NARROW_QUERY = '(max-width: 900px)';

/** Shows or hides the contents sidebar. */
export function toggleSidebar(open = !state.sidebarOpen): void {
  state.sidebarOpen = open;
  byId('sidebar').classList.toggle('collapsed', !open || state.readingMode);
  markPressed('hamburger-btn', open);
}

function markPressed(id: string, pressed: boolean): void {
  const control = byId(id);
  control.classList.toggle('active', pressed);
  control.setAttribute('aria-pressed', String(pressed));
}

/**
 * Shows or hides the analysis panel: a column on wide windows, a panel
 * slid in over the right edge on narrow ones.
 */
export function togglePanel(open?: boolean): void {
  const panel = byId('panel');
  if (window.matchMedia(NARROW_QUERY).matches) {
    const slidIn = open ?? !panel.classList.contains('panel-slid-in');
    panel.classList.toggle('panel-slid-in', slidIn);
    markPressed('panel-btn', slidIn);
    return;
  }
  state.panelOpen = open ?? !state.panelOpen;
  panel.classList.toggle('collapsed', !state.panelOpen || state.readingMode);
  markPressed('panel-btn', state.panelOpen);
}
