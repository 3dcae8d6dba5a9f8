import type { View } from 'foliate-js/view.js';
import { sectionAskedFor } from '../epub/section-turns';
import { liveSession } from '../epub/session';
import { applyEpubStyles } from '../epub/theme';
import { rerenderCurrentPage } from '../navigation';
import { state } from '../state';

/** Documents shown as text pages; they read the typography and palette when a page is drawn. */
const TEXT_PAGE_TYPES = new Set(['txt', 'docx', 'mobi', 'fb2']);

export const EPUB_REDISPLAY_MS = 50;
export const TEXT_RERENDER_MS = 30;

const startCfi = (view: View): string | null => view.lastLocation?.cfi ?? null;
const sectionOf = (view: View): number | null => view.lastLocation?.section?.current ?? null;

let redisplayTimer: ReturnType<typeof setTimeout> | null = null;

/**
 * Redraws an EPUB at the place it showed when the style changed. A newer
 * change replaces the pending redisplay, and a reader who moved on in the
 * meantime is left where they went.
 */
function redisplayEpubLater(view: View, place: { cfi: string | null; section: number | null }): void {
  const { cfi, section } = place;
  if (redisplayTimer) clearTimeout(redisplayTimer);
  redisplayTimer = setTimeout(() => {
    redisplayTimer = null;
    const session = liveSession();
    // The relayout itself may shift the location inside the section; another section, or a turn
    // under way, is the reader's own move.
    if (!cfi || !session || session.view !== view || sectionOf(view) !== section) return;
    if (sectionAskedFor(session) !== null) return;
    void Promise.resolve(view.goTo(cfi)).catch((error) => console.error('EPUB redisplay failed:', error));
  }, EPUB_REDISPLAY_MS);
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
    const place = { cfi: startCfi(view), section: sectionOf(view) };
    applyEpubStyles(view);
    // Relayout of the section may leave it elsewhere; come back to where the reader was.
    redisplayEpubLater(view, place);
    return;
  }
  if (state.fileType && TEXT_PAGE_TYPES.has(state.fileType)) rerenderTextPageKeepingPlace();
}

let textTimer: ReturnType<typeof setTimeout> | null = null;

/** Brings the open document in line with a theme change: EPUB content is redrawn, a text page re-rendered. */
export function applyThemeChange(): void {
  const view = liveSession()?.view;
  if (state.fileType === 'epub' && view) {
    const place = { cfi: startCfi(view), section: sectionOf(view) };
    applyEpubStyles(view);
    redisplayEpubLater(view, place);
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
