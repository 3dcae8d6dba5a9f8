import { reflowRenderer } from './page-layout';
import { layOutRenderer } from './reading-layout';
import { liveSession } from './session';
import { applyEpubStyles } from './theme';

/** What keeping one column in the scrolled layout forces on frames and documents; pages need them gone. */
function releaseScrolledSizes(doc: Document): void {
  const frame = doc.defaultView?.frameElement;
  if (frame instanceof HTMLElement) {
    frame.style.removeProperty('width');
    frame.style.removeProperty('max-width');
  }
  doc.documentElement?.style.removeProperty('column-count');
  doc.documentElement?.style.removeProperty('overflow-x');
}

/**
 * Lays the open book out again in the stored layout. The renderer keeps the
 * reading place through the change (it shows the text that was at the top).
 */
export function relayOutBook(): void {
  const view = liveSession()?.view;
  const renderer = view ? reflowRenderer(view) : null;
  if (!view || !renderer) return;
  for (const { doc } of renderer.getContents()) if (doc) releaseScrolledSizes(doc);
  layOutRenderer(renderer);
  applyEpubStyles(view);
}
