import { goToPage } from '../../reader/navigation';
import { state } from '../../shared/state';
import { runAction } from '../actions';
import { showInlineInput } from '../dialogs';
import { byId } from '../dom';
import type { PaletteAction } from './palette-commands';

const PULSE_CLASS = 'toc-pulse';

/** Asks for a page number and goes there; anything but a number above 0 does nothing. */
function promptPage(): void {
  const prompt = state.totalPages > 0 ? `Go to page (1–${state.totalPages}):` : 'Go to page:';
  showInlineInput(prompt, String(state.currentPage), (text) => {
    const page = Number.parseInt(text, 10);
    if (page > 0) goToPage(page);
  });
}

/**
 * Opens the contents at their top and pulses the sidebar's header, so the
 * command visibly lands even when the sidebar was open already.
 */
function openTOC(): void {
  if (!state.sidebarOpen) runAction('toggleSidebar');
  byId('toc-list').scrollTop = 0;
  const head = document.querySelector<HTMLElement>('#sidebar .side-head');
  if (!head) return;
  head.classList.remove(PULSE_CLASS);
  void head.offsetWidth; // restarts the animation
  head.classList.add(PULSE_CLASS);
  head.addEventListener('animationend', () => head.classList.remove(PULSE_CLASS), { once: true });
}

/** Carries out a palette command's action. */
export function runPaletteAction(action: PaletteAction): void {
  if ('goToPage' in action) {
    goToPage(action.goToPage);
    return;
  }
  if ('op' in action) {
    runAction(action.op, action.arg);
    return;
  }
  switch (action.named) {
    case 'promptPage':
      promptPage();
      break;
    case 'openSearch':
      runAction('openSearch');
      break;
    case 'openTOC':
      openTOC();
      break;
    case 'editHlLabels':
      runAction('openHlLabelEditor');
      break;
  }
}
