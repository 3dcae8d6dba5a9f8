import type { View } from 'foliate-js/view.js';
import { sectionAskedFor } from '../epub/section-turns';
import { liveSession } from '../epub/session';
import { reflowRenderer } from '../epub/page-layout';
import { applyEpubStyles, liveDocuments } from '../epub/theme';
import { rerenderCurrentPage } from '../navigation';
import { state } from '../../shared/state';

/** Documents shown as text pages; they read the typography and palette when a page is drawn. */
const TEXT_PAGE_TYPES = new Set(['txt', 'docx', 'mobi', 'fb2']);

export const EPUB_REDISPLAY_MS = 50;
export const TEXT_RERENDER_MS = 30;

const sectionOf = (view: View): number | null => view.lastLocation?.section?.current ?? null;

const BLOCKS = 'p, h1, h2, h3, h4, h5, h6, li, blockquote, pre, figure, img, table, hr';

/** The first block of the shown section that reaches below the top of the reading area. */
function topBlock(view: View): Element | null {
  const doc = liveDocuments(view)[0];
  const frame = doc?.defaultView?.frameElement;
  if (!doc?.body || !frame) return null;
  const top = view.getBoundingClientRect().top - frame.getBoundingClientRect().top;
  for (const block of Array.from(doc.body.querySelectorAll(BLOCKS))) {
    if (block.getBoundingClientRect().bottom > top + 1) return block;
  }
  return null;
}

/**
 * Restyles the book and keeps the block that was at the top there: the
 * renderer is told to hold that place through the relayouts the new rules
 * cause (it would otherwise return to the place it recorded after the last
 * scroll, which lags behind the reader). A reader who turned to another
 * section meanwhile is left there.
 */
function restyleEpub(view: View): void {
  const block = topBlock(view);
  const section = sectionOf(view);
  const renderer = reflowRenderer(view);
  const hold = () => {
    const session = liveSession();
    if (!renderer || !block?.isConnected || !session || session.view !== view) return;
    if (sectionOf(view) !== section || sectionAskedFor(session) !== null) return;
    const range = block.ownerDocument.createRange();
    range.selectNodeContents(block);
    range.collapse(true);
    void renderer.scrollToAnchor(range).catch((error: unknown) => console.error('keeping the place failed:', error));
  };
  hold();
  applyEpubStyles(view);
  if (redisplayTimer) clearTimeout(redisplayTimer);
  redisplayTimer = setTimeout(() => {
    redisplayTimer = null;
    hold();
  }, EPUB_REDISPLAY_MS);
}

let redisplayTimer: ReturnType<typeof setTimeout> | null = null;
let restyleFrame: number | null = null;

/** Restyles once per display frame: a slider drag's later values overtake the earlier ones. */
function restyleEpubSoon(view: View): void {
  if (restyleFrame !== null) return;
  restyleFrame = requestAnimationFrame(() => {
    restyleFrame = null;
    if (liveSession()?.view === view) restyleEpub(view);
  });
}

/** The part of the page a text page shows at its top, as a fraction of the page, to come back to. */
function textPlace(): number {
  const area = document.getElementById('canvas-area');
  if (!area || area.scrollHeight <= area.clientHeight) return 0;
  return area.scrollTop / area.scrollHeight;
}

function restoreTextPlace(fraction: number): void {
  const area = document.getElementById('canvas-area');
  if (area && fraction > 0) area.scrollTop = Math.round(fraction * area.scrollHeight);
}

function rerenderTextPageKeepingPlace(): void {
  const place = textPlace();
  rerenderCurrentPage();
  restoreTextPlace(place);
}

/** Brings the open document in line with a typography change. */
export function applyTypographyChange(): void {
  const view = liveSession()?.view;
  if (state.fileType === 'epub' && view) {
    restyleEpubSoon(view);
    return;
  }
  if (state.fileType && TEXT_PAGE_TYPES.has(state.fileType)) rerenderTextPageKeepingPlace();
}

let textTimer: ReturnType<typeof setTimeout> | null = null;

/** Brings the open document in line with a theme change: EPUB content is redrawn, a text page re-rendered. */
export function applyThemeChange(): void {
  const view = liveSession()?.view;
  if (state.fileType === 'epub' && view) {
    restyleEpubSoon(view);
    return;
  }
  if (state.fileType && TEXT_PAGE_TYPES.has(state.fileType)) {
    if (textTimer) clearTimeout(textTimer);
    textTimer = setTimeout(() => {
      textTimer = null;
      rerenderTextPageKeepingPlace();
    }, TEXT_RERENDER_MS);
  }
}
