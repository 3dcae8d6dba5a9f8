import { readReadingStrip } from '../../platform/setting-keys';
import { byId, setShown } from '../../shell/dom';
import { state } from '../../shared/state';
import { buildReadingStrip, clearReadingStrip } from './reading-strip';
import { closeTypeDrawer } from './type-drawer';

/** Collapses the side columns while reading mode is on, and restores them as the user left them. */
function applySideColumns(): void {
  byId('sidebar').classList.toggle('collapsed', state.readingMode || !state.sidebarOpen);
  byId('panel').classList.toggle('collapsed', state.readingMode || !state.panelOpen);
  if (state.readingMode) byId('panel').classList.remove('panel-slid-in');
}

export function toggleReadingMode(on = !state.readingMode): void {
  state.readingMode = on;
  // The drawer sits in the toolbar that reading mode hides: it must not stay open unseen.
  if (on) closeTypeDrawer();
  const button = byId('reading-mode-btn');
  button.classList.toggle('active', on);
  button.setAttribute('aria-pressed', String(on));
  document.body.classList.toggle('reading-mode', on);
  applySideColumns();
  const strip = on && readReadingStrip();
  if (strip) buildReadingStrip();
  else clearReadingStrip();
  setShown(byId('reading-bar'), strip);
}
