import type { Paginator } from 'foliate-js/view.js';
import { PelioSettings } from '../../platform/settings';
import { SETTING, writeSetting } from '../../platform/setting-keys';

/** How a reflowable book is laid out: one scrolling content document, or screen-sized pages of it. */
export const EPUB_LAYOUTS = ['scroll', 'pages'] as const;
export type EpubLayout = (typeof EPUB_LAYOUTS)[number];

/** The margin above and below a screen of text in the Pages layout (the scrolled one has none). */
const PAGE_MARGIN = '32px';

/** The stored layout; anything but "pages" is the scrolled one. */
export function epubLayout(): EpubLayout {
  try {
    return PelioSettings.get(SETTING.epubLayout) === 'pages' ? 'pages' : 'scroll';
  } catch {
    return 'scroll';
  }
}

export function storeEpubLayout(layout: EpubLayout): void {
  writeSetting(SETTING.epubLayout, layout);
}

/**
 * Puts the renderer in the stored layout: the scrolled flow, or the
 * paginated flow at one column (a page a screen, never two side by side).
 * Setting an attribute to the value it has does not lay the book out again.
 */
export function layOutRenderer(renderer: Paginator): void {
  const pages = epubLayout() === 'pages';
  const wanted: Record<string, string> = {
    flow: pages ? 'paginated' : 'scrolled',
    'max-column-count': '1',
    gap: '0%',
    margin: pages ? PAGE_MARGIN : '0px',
  };
  for (const [name, value] of Object.entries(wanted)) {
    if (renderer.getAttribute(name) !== value) renderer.setAttribute(name, value);
  }
}
