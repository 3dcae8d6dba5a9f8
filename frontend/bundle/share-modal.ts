import { state } from '../shared/state';
import { button, element } from '../shell/dom';
import { buildModalDialog } from '../shell/modal-dialog';
import { notify } from '../shell/notify';
import type { ShareKind } from './share-text';
import { buildShareText, doShare, type ShareDestination } from './sharing';

export const MSG_OPEN_A_BOOK = 'Open a book first';

const KINDS: [ShareKind, string][] = [
  ['progress', 'Progress'],
  ['highlight', 'Highlight'],
  ['quote', 'Page quote'],
  ['stats', 'Stats'],
];
const DESTINATIONS: [ShareDestination, string][] = [
  ['x', 'X / Twitter'],
  ['bluesky', 'Bluesky'],
  ['whatsapp', 'WhatsApp'],
  ['copy', 'Copy'],
];

let layer: HTMLElement | null = null;
let chosen: ShareKind = 'progress';

function choose(kind: ShareKind): void {
  chosen = kind;
  layer?.querySelectorAll<HTMLButtonElement>('.share-kind').forEach((control) => {
    const on = control.dataset.kind === kind;
    control.classList.toggle('active', on);
    control.setAttribute('aria-pressed', String(on));
  });
  const preview = layer?.querySelector('.share-preview');
  if (preview) preview.textContent = buildShareText(kind);
}

function build(): HTMLElement {
  const dialog = buildModalDialog({ id: 'share-modal', name: 'share', titleId: 'share-title', close: closeShareModal });
  const title = element('h2', 'modal-title', 'Share reading');
  title.id = 'share-title';
  const kinds = element('div', 'share-kinds');
  for (const [kind, label] of KINDS) {
    const control = button(label, 'share-kind', () => choose(kind));
    control.dataset.kind = kind;
    kinds.append(control);
  }
  const preview = element('div', 'share-preview');
  preview.id = 'share-preview';
  preview.setAttribute('aria-live', 'polite');
  const actions = element('div', 'dialog-actions share-destinations');
  for (const [destination, label] of DESTINATIONS) {
    actions.append(button(label, 'dialog-btn share-dest', () => shareModal(destination), { id: `share-to-${destination}` }));
  }
  actions.append(button('Close', 'dialog-btn', closeShareModal, { id: 'share-close' }));
  dialog.box.append(title, kinds, preview, actions);
  document.body.append(dialog.layer);
  return dialog.layer;
}

/** The share view: a kind, the text it makes, and where to post it. */
export function openShareModal(): void {
  if (!state.fileName) {
    notify(MSG_OPEN_A_BOOK);
    return;
  }
  layer ??= build();
  layer.classList.remove('hidden');
  choose('progress');
  layer.querySelector<HTMLElement>('.share-kind')?.focus();
}

export function closeShareModal(): void {
  layer?.classList.add('hidden');
}

/** Closes the view and shares the text it showed. */
export function shareModal(destination: ShareDestination): void {
  const text = layer?.querySelector('.share-preview')?.textContent ?? buildShareText(chosen);
  closeShareModal();
  void doShare(destination, text);
}
