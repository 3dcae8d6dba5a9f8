import type { PageBox } from './pdf-document';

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
