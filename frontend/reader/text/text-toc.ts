import { byId, element } from '../../shell/dom';
import type { TocEntry } from './core-results';
import { renderTxtPage } from './text-pages';

/**
 * Fills the contents list: one entry per chapter (or per evenly spaced page)
 * with its page at the right; choosing it shows that page, clamped to the last,
 * and brings the entry's element into view when it names one.
 */
export function buildTxtTOC(entries: TocEntry[]): void {
  const list = byId('toc-list');
  list.replaceChildren(
    ...entries.map((entry) => {
      const item = element('button', 'toc-item');
      item.type = 'button';
      const label = element('span', 'toc-label', entry.label);
      label.title = entry.label;
      item.append(label, element('span', 'toc-page', String(entry.page)));
      item.addEventListener('click', () => showEntry(entry));
      return item;
    }),
  );
}

function showEntry(entry: TocEntry): void {
  const viewer = byId('txt-viewer');
  const target = entry.id === undefined ? null : document.getElementById(entry.id);
  if (target && viewer.contains(target)) {
    target.scrollIntoView({ block: 'start' });
    return;
  }
  renderTxtPage(entry.page);
}
