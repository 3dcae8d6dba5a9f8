import { hooks } from '../../shared/hooks';
import { EPUB_LAYOUTS, epubLayout, storeEpubLayout, type EpubLayout } from '../epub/reading-layout';

export const LAYOUT_LABELS: Readonly<Record<EpubLayout, string>> = { scroll: 'Scroll', pages: 'Pages' };

/** Marks the drawer's option of the stored layout. */
export function markLayoutOption(): void {
  const current = epubLayout();
  document.querySelectorAll<HTMLElement>('#layout-row [data-layout]').forEach((option) => {
    const active = option.dataset.layout === current;
    option.classList.toggle('active', active);
    option.setAttribute('aria-pressed', String(active));
  });
}

/** Stores the layout of reflowable books and lays an open one out in it. */
export function setEpubLayout(layout: EpubLayout): void {
  if (!EPUB_LAYOUTS.includes(layout)) return;
  storeEpubLayout(layout);
  markLayoutOption();
  hooks.run('applyEpubLayout');
}
