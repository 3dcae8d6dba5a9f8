import type { View } from 'foliate-js/view.js';
import { byId } from '../../shell/dom';
import { isVertical, writingModeOf } from './writing-mode';

const SINGLE_COLUMN = {
  'column-count': '1',
  'column-gap': '0',
  'column-width': 'auto',
  'overflow-x': 'hidden',
} as const;

const RENDERER_VIEW_CLASS = /epub|view|layout|spread|page/i;

function setImportant(element: HTMLElement, styles: Readonly<Record<string, string>>): void {
  for (const [name, value] of Object.entries(styles)) element.style.setProperty(name, value, 'important');
}

/**
 * A width forced on a frame while its document was still loading (and so
 * not yet known to be vertical) would hold the frame at the container's
 * width and cut the text off: it is taken back and the renderer sizes the
 * frame again.
 */
function releaseFrameWidth(frame: HTMLElement, view: View): void {
  if (frame.style.getPropertyPriority('width') !== 'important') return;
  frame.style.removeProperty('width');
  frame.style.removeProperty('max-width');
  (view.renderer as { render?: () => void }).render?.();
}

/**
 * Keeps the book in one column: the container, its children and
 * grandchildren, and any view element the renderer made in it; every
 * content frame of horizontal text takes the container's exact width.
 */
export function forceEpubSingleColumn(view: View | null): void {
  // Fixed pages have no columns, and their frames are sized to the page.
  if (view?.isFixedLayout) return;
  const container = byId('epub-container');
  const targets = new Set<HTMLElement>([container]);
  for (const child of container.children) {
    if (child instanceof HTMLElement) targets.add(child);
    for (const grandchild of child.children) if (grandchild instanceof HTMLElement) targets.add(grandchild);
  }
  container.querySelectorAll<HTMLElement>('[class]').forEach((element) => {
    if (RENDERER_VIEW_CLASS.test(element.className)) targets.add(element);
  });
  for (const target of targets) setImportant(target, SINGLE_COLUMN);

  const width = container.clientWidth;
  // Pages: the renderer lays out its one column a screen and sizes the frame across them.
  if (!width || !view || !(view.renderer as { scrolled?: boolean }).scrolled) return;
  for (const { doc } of view.renderer.getContents()) {
    const frame = doc?.defaultView?.frameElement;
    // A vertical document grows across the page: the renderer sizes its frame to it.
    if (doc && isVertical(writingModeOf(doc))) {
      if (frame instanceof HTMLElement) releaseFrameWidth(frame, view);
      continue;
    }
    if (frame instanceof HTMLElement) {
      frame.style.setProperty('width', `${width}px`, 'important');
      frame.style.setProperty('max-width', `${width}px`, 'important');
    }
    if (doc?.documentElement) {
      doc.documentElement.style.setProperty('column-count', '1', 'important');
      doc.documentElement.style.setProperty('overflow-x', 'hidden', 'important');
    }
  }
}
