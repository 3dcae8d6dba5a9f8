import { element, setShown } from '../shell/dom';
import { watchShownLayer } from '../shell/layers';

/**
 * A view floating over the window on a dimmed backdrop (concordance, entity
 * page): a click on the backdrop closes it, so does Escape.
 */
export interface FloatingView {
  layer: HTMLElement;
  box: HTMLElement;
  close(): void;
  isOpen(): boolean;
}

export function floatingView(id: string, className: string, onClose: () => void = () => undefined): FloatingView {
  const layer = element('div', `analysis-layer ${className} hidden`);
  layer.id = id;
  const box = element('div', 'analysis-box');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  layer.append(box);
  const view: FloatingView = {
    layer,
    box,
    close() {
      setShown(layer, false);
      onClose();
    },
    isOpen: () => !layer.classList.contains('hidden'),
  };
  layer.addEventListener('mousedown', (event) => {
    if (event.target === layer) view.close();
  });
  layer.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    view.close();
  });
  watchShownLayer(layer, () => view.close());
  document.body.append(layer);
  return view;
}

/** A header with a title area and a close button. */
export function viewHeader(view: FloatingView, ...title: HTMLElement[]): HTMLElement {
  const head = element('div', 'analysis-box-head');
  const close = element('button', 'tb-btn icon-btn small analysis-close');
  close.type = 'button';
  close.setAttribute('aria-label', 'Close');
  close.append(element('span', 'icon icon-close'));
  close.addEventListener('click', () => view.close());
  const titles = element('div', 'analysis-box-title');
  titles.append(...title);
  head.append(titles, close);
  return head;
}

export function openView(view: FloatingView): void {
  setShown(view.layer, true);
  view.box.tabIndex = -1;
  view.box.focus();
}
