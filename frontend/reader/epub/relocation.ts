import type { RelocateDetail } from 'foliate-js/view.js';
import { byId } from '../../shell/dom';
import { debounce } from '../../shell/timing';
import { hooks } from '../../shared/hooks';
import { showPagePosition, updateProgress } from '../navigation';
import { state } from '../../shared/state';
import { applyEpubStyles } from './theme';
import { reflowRenderer } from './page-layout';
import { forceEpubSingleColumn } from './single-column';
import { sectionAskedFor } from './section-turns';
import { isLive, later, type EpubSession, type SpineItem } from './session';
import { markActiveTocEntries, withoutFragment } from './toc';

const HIGHLIGHT_REPAINT_DELAY_MS = 250;
const READING_STRIP_DELAY_MS = 200;
const SINGLE_COLUMN_AGAIN_MS = 150;

/** Index of the spine item shown at this start path, or -1. */
export function spineIndexOf(spine: readonly SpineItem[], startPath: string): number {
  const start = withoutFragment(startPath);
  return spine.findIndex((item) => {
    const path = withoutFragment(item.href);
    return path === start || (path !== '' && start !== '' && (path.endsWith(start) || start.endsWith(path)));
  });
}

/** Page and page count inside the shown document, as the renderer reports them (1-based). */
export interface ShownPage {
  page?: number;
  pages?: number;
}

/**
 * The reader's position after a move: the spine position of the shown
 * document; for a document outside the spine, its own page and page count
 * (page 1 and the old count when the renderer does not say).
 */
export function positionAfterRelocation(
  spine: readonly SpineItem[],
  startPath: string,
  shown: ShownPage,
  totalPages: number,
): { currentPage: number; totalPages: number } {
  const index = spine.length > 0 ? spineIndexOf(spine, startPath) : -1;
  if (index >= 0) return { currentPage: index + 1, totalPages: spine.length };
  const known = (n: number | undefined): n is number => n !== undefined && Number.isFinite(n) && n >= 1;
  return {
    currentPage: known(shown.page) ? Math.floor(shown.page) : 1,
    totalPages: known(shown.pages) ? Math.floor(shown.pages) : totalPages,
  };
}

function shownPageOf(session: EpubSession): ShownPage {
  const view = session.view;
  const renderer = view ? reflowRenderer(view) : null;
  if (!renderer) return {};
  return { page: renderer.page + 1, pages: renderer.pages };
}

/** The content-document path the renderer is showing, or ''. */
function startPathOf(session: EpubSession, detail: RelocateDetail): string {
  const sections = session.book?.sections ?? [];
  const index = detail.section?.current ?? session.view?.renderer.getContents()[0]?.index;
  return (index !== undefined ? sections[index]?.id : undefined) ?? '';
}

/** Page = spine position + 1 of the shown document; then the page field, progress and active contents entry. */
export function onRelocated(session: EpubSession, detail: RelocateDetail): void {
  if (!isLive(session)) return;
  try {
    const startPath = startPathOf(session, detail);
    const spine = session.opened.spine;
    const index = spine.length > 0 ? spineIndexOf(spine, startPath) : -1;
    // A section passed through on the way to the one asked for is not the reader's place.
    const asked = sectionAskedFor(session);
    if (asked !== null && asked !== index) return;
    Object.assign(state, positionAfterRelocation(spine, startPath, shownPageOf(session), state.totalPages));
    state.pageLocation = detail.cfi ?? null;
    if (state.totalPages >= 1) showPagePosition();
    else byId<HTMLInputElement>('page-input').value = String(state.currentPage);
    updateProgress();
    markActiveTocEntries(startPath, detail.tocItem?.href);
  } catch (error) {
    console.error('EPUB relocation failed:', error);
  }
}

const repaintHighlights = debounce(() => hooks.run('reapplyEpubHighlights'), HIGHLIGHT_REPAINT_DELAY_MS);

/** After a content document is laid out: styles, one column, reading strip, highlights. */
export function onRendered(session: EpubSession): void {
  const view = session.view;
  if (!isLive(session) || !view) return;
  applyEpubStyles(view);
  forceEpubSingleColumn(view);
  later(session, SINGLE_COLUMN_AGAIN_MS, () => forceEpubSingleColumn(view));
  if (state.readingMode) later(session, READING_STRIP_DELAY_MS, () => hooks.run('updateReadingStripActive'));
  repaintHighlights();
}
