import type { PageBox } from './pdf-document';

export const MSG_PAGE_FAILED = 'This page could not be displayed';

export interface PageView {
  view: HTMLElement;
  layer: HTMLElement;
}

/**
 * A page view: the page image, its text layer of the same size on top, and
 * the page-number badge. The image is shown at the page size times the
 * zoom even when the core drew it at a lower, capped scale.
 */
export function createPageView(page: number, box: PageBox, zoom: number, image: HTMLImageElement): PageView {
  const width = `${box.width * zoom}px`;
  const height = `${box.height * zoom}px`;
  const view = document.createElement('div');
  view.className = 'pdf-page-view';
  view.dataset.page = String(page);
  view.style.width = width;
  view.style.height = height;

  image.className = 'pdf-page-image';
  image.alt = '';
  image.draggable = false;
  image.style.width = width;
  image.style.height = height;

  const layer = document.createElement('div');
  layer.className = 'pdf-text-layer';
  layer.dataset.page = String(page);

  const badge = document.createElement('span');
  badge.className = 'pdf-page-badge';
  badge.textContent = String(page);

  view.append(image, layer, badge);
  return { view, layer };
}

/** The page view of a page that could not be drawn: its size, its number and a plain message. */
export function createFailedPageView(page: number, box: PageBox | undefined, zoom: number): HTMLElement {
  const view = document.createElement('div');
  view.className = 'pdf-page-view pdf-page-failed';
  view.dataset.page = String(page);
  if (box) {
    view.style.width = `${box.width * zoom}px`;
    view.style.height = `${box.height * zoom}px`;
  }
  const message = document.createElement('p');
  message.className = 'pdf-page-error';
  message.setAttribute('role', 'note');
  message.textContent = MSG_PAGE_FAILED;

  const badge = document.createElement('span');
  badge.className = 'pdf-page-badge';
  badge.textContent = String(page);

  view.append(message, badge);
  return view;
}
