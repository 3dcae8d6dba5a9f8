import { byId, element } from '../../shell/dom';
import type { TocEntry } from './core-results';
import { renderTxtPage } from './text-pages';

/**
 * Fills the contents list: one entry per chapter (or per evenly spaced page)
 * with its page at the right; choosing it shows that page, clamped to the last.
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
      item.addEventListener('click', () => renderTxtPage(entry.page));
      return item;
    }),
  );
}
