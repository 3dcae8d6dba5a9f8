import { element } from './dom';
import { watchShownLayer } from './layers';

export interface ModalDialog {
  /** The covering layer, hidden until shown; the caller appends it to the page. */
  layer: HTMLElement;
  /** The dialog box inside it, focusable, for the view's content. */
  box: HTMLElement;
}

/**
 * A view that covers the page (styled in assets/layers.css): a click beside its box or Escape closes it
 * (Escape only while `canClose` allows), and Escape stops there so that
 * it closes nothing behind the view.
 */
export function buildModalDialog(options: {
  id: string;
  /** Prefix of the view's own classes: `<name>-layer`, `<name>-box`. */
  name: string;
  titleId: string;
  close: () => void;
  canClose?: () => boolean;
}): ModalDialog {
  const { id, name, titleId, close, canClose = () => true } = options;
  const layer = element('div', `modal-layer ${name}-layer hidden`);
  layer.id = id;
  layer.addEventListener('mousedown', (event) => {
    if (event.target === layer) close();
  });
  layer.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !canClose()) return;
    event.preventDefault();
    close();
  });
  watchShownLayer(layer, () => canClose() && close());
  const box = element('div', `modal-box ${name}-box`);
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.setAttribute('aria-labelledby', titleId);
  box.tabIndex = -1;
  layer.append(box);
  return { layer, box };
}
