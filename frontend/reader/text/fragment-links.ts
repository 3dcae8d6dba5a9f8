import { byId } from '../../shell/dom';
import { state } from '../../shared/state';
import { renderTxtPage } from './text-pages';

/** The page (1-based) whose HTML carries an element with this id, or 0. */
export function pageHoldingId(pages: readonly string[], id: string): number {
  const attribute = `id="${id.replace(/&/g, '&amp;').replace(/"/g, '&quot;')}"`;
  const index = pages.findIndex((page) => page.includes(attribute));
  return index + 1;
}

/**
 * Links inside a document to a place in it (bookmarks, notes): the target is
 * scrolled into view, turning to the text page that holds it first.
 */
export function followFragmentLink(event: MouseEvent): void {
  const link = (event.target as Element | null)?.closest?.('a[href^="#"]');
  if (!link) return;
  event.preventDefault();
  let id: string;
  try {
    id = decodeURIComponent((link.getAttribute('href') ?? '').slice(1));
  } catch {
    return;
  }
  if (!id) return;
  let target = document.getElementById(id);
  if (!target || !byId('txt-viewer').contains(target)) {
    const page = pageHoldingId(state.txtPages, id);
    if (page === 0) return;
    renderTxtPage(page);
    target = document.getElementById(id);
  }
  target?.scrollIntoView({ block: 'start' });
}
