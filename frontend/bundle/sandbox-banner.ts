import { runAction } from '../shell/actions';
import { button, element } from '../shell/dom';
import { togglePanel } from '../shell/side-columns';
import { currentSandbox, isSandboxIntegrated } from './sandbox';

export const BANNER_ID = 'pel-sandbox-banner';
const BANNER_DELAY_MS = 500;

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

export function removePelSandboxBanner(): void {
  document.getElementById(BANNER_ID)?.remove();
}

/** The card that says the sender's annotations are shown but not saved; made anew on each call. */
export function showPelSandboxBanner(): void {
  removePelSandboxBanner();
  const sandbox = currentSandbox();
  if (!sandbox || isSandboxIntegrated()) return;
  const banner = element('div', 'pel-sandbox-banner');
  banner.id = BANNER_ID;
  banner.setAttribute('role', 'status');
  const title = element('div', 'pel-banner-title', 'Shared annotations');
  if (sandbox.source) title.append(` from "${sandbox.source}"`);
  const line = element(
    'div',
    'pel-banner-line',
    `${plural(sandbox.highlights.length, 'highlight')} · ${plural(sandbox.bookmarks.length, 'bookmark')} · Shown in teal — not saved to your library`,
  );
  const actions = element('div', 'pel-banner-actions');
  actions.append(
    button('View in notes panel', 'pel-banner-btn', () => {
      runAction('switchPanelTab', 'notes');
      togglePanel(true);
    }, { id: 'pel-banner-view' }),
    button('Integrate into my library', 'pel-banner-btn pel-banner-primary', () => runAction('integratePelAnnotations'), {
      id: 'pel-banner-integrate',
    }),
    button('Dismiss', 'pel-banner-btn', removePelSandboxBanner, { id: 'pel-banner-dismiss' }),
  );
  banner.append(title, line, actions);
  document.body.append(banner);
}

/** After the status refresh of an open, while a sandbox waits. */
export function scheduleSandboxBanner(): void {
  if (!currentSandbox() || isSandboxIntegrated()) return;
  setTimeout(() => {
    if (currentSandbox() && !isSandboxIntegrated()) showPelSandboxBanner();
  }, BANNER_DELAY_MS);
}
