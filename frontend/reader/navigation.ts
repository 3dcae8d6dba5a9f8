import { byId } from '../shell/dom';
import { notify } from '../shell/notify';
import { hooks } from '../shared/hooks';
import { state } from '../shared/state';
import { getCachedWordCount } from './word-count';

/**
 * How one kind of document turns pages. Formats register theirs; the
 * navigation operations below pick it by the open document's type, so a new
 * format joins by registering, never by editing these operations.
 */
export interface PageNavigator {
  /** Shows page n (already clamped by the caller where the format clamps). */
  show(page: number): void | Promise<void>;
  /** Overrides of the default ±1 page moves (EPUB asks its rendition; PDF steps by two in spreads). */
  prev?(): void | Promise<void>;
  next?(): void | Promise<void>;
  /** Reflowable formats change the font size on zoom instead of the scale. */
  reflowable?: boolean;
  /** Re-renders the current page after a zoom or spread change. */
  rerender?(): void | Promise<void>;
  /** Fits the page to the reading area's width. */
  fitWidth?(): void | Promise<void>;
  /** EPUB: displays a content document by its path; resolves once it is shown. */
  showHref?(href: string): Promise<void>;
  /** EPUB: the documents of the sections on screen, for finding painted marks. */
  sectionDocuments?(): Document[];
  /** EPUB: shows a place inside page n (a CFI saved with it); the page alone when the place is not on it. */
  showPlace?(page: number, location: string): Promise<void>;
}

export type NavigatorKind = 'pdf' | 'epub' | 'text' | 'comic' | 'single';
const navigators = new Map<NavigatorKind, PageNavigator>();

export function registerNavigator(kind: NavigatorKind, navigator: PageNavigator): void {
  navigators.set(kind, navigator);
}

function kindOf(): NavigatorKind | null {
  switch (state.fileType) {
    case 'pdf':
      return 'pdf';
    case 'epub':
      return 'epub';
    case 'cbz':
      return 'comic';
    case 'html':
    case 'md':
      return 'single';
    case 'txt':
    case 'docx':
    case 'mobi':
    case 'fb2':
      return 'text';
    default:
      return null;
  }
}

function current(): PageNavigator | undefined {
  const kind = kindOf();
  return kind ? navigators.get(kind) : undefined;
}

const run = (result: void | Promise<void>) =>
  void Promise.resolve(result).catch((error) => console.error('navigation failed:', error));

export function prevPage(): void {
  hooks.run('ttsStop');
  const navigator = current();
  if (!navigator || kindOf() === 'single') return;
  if (navigator.prev) return run(navigator.prev());
  if (state.currentPage > 1) run(navigator.show(state.currentPage - 1));
}

export function nextPage(): void {
  hooks.run('ttsStop');
  const navigator = current();
  if (!navigator || kindOf() === 'single') return;
  if (navigator.next) return run(navigator.next());
  if (state.currentPage < state.totalPages) run(navigator.show(state.currentPage + 1));
}

/** Shows page n; text pages clamp, comic pages outside the book show nothing new. */
export function goToPage(page: number): void {
  if (!Number.isFinite(page)) return;
  const navigator = current();
  const kind = kindOf();
  if (!navigator || kind === 'single') return;
  const n = Math.trunc(page);
  if (kind === 'comic' && (n < 1 || n > state.totalPages)) return;
  if (kind === 'pdf' || kind === 'text') {
    if (state.totalPages < 1) return;
    return run(navigator.show(Math.min(Math.max(n, 1), state.totalPages)));
  }
  run(navigator.show(n));
}

/**
 * Shows page n at a place inside it saved with it, where the format keeps
 * such places; else page n. Resolves once the place is shown.
 */
export async function goToPlace(page: number, location: string | null): Promise<void> {
  const navigator = current();
  if (!location || !navigator?.showPlace) return goToPage(page);
  await navigator.showPlace(Math.trunc(page), location).catch((error) => console.error('navigation failed:', error));
}

/** Re-renders the page on screen (after a typography change). */
export function rerenderCurrentPage(): void {
  const rerender = current()?.rerender;
  if (rerender) run(rerender());
}

/** The place of a highlight, as far as jumping to it needs. */
export interface HighlightPlace {
  id: string;
  page: number;
  epubHref?: string | null;
}

const markOf = (doc: Document, id: string) => doc.querySelector<HTMLElement>(`[data-pelio-hl="${CSS.escape(id)}"]`);

function centreMark(docs: Document[], id: string): void {
  for (const doc of docs) {
    const mark = markOf(doc, id);
    if (mark) {
      mark.scrollIntoView({ behavior: 'smooth', block: 'center' });
      return;
    }
  }
}

/** Shows the place of a highlight and brings its mark into view. */
export function jumpToHighlight(highlight: HighlightPlace): void {
  const navigator = current();
  const kind = kindOf();
  if (kind === 'epub' && highlight.epubHref && navigator?.showHref) {
    const repaintAndCentre = () => {
      hooks.run('restoreHighlights');
      setTimeout(() => hooks.run('restoreHighlights'), 250);
      setTimeout(() => centreMark(navigator.sectionDocuments?.() ?? [], highlight.id), 500);
    };
    navigator.showHref(highlight.epubHref).then(repaintAndCentre, (error) => {
      console.error('showing the highlight failed:', error);
      goToPage(highlight.page);
    });
    return;
  }
  goToPage(highlight.page);
  if (kind === 'text') setTimeout(() => centreMark([document], highlight.id), 120);
}

export const MIN_ZOOM = 0.4;
export const MAX_ZOOM = 3.0;
const ZOOM_STEP = 0.15;

/** Stores the PDF scale, shows it, and re-renders a PDF page. */
export function setZoom(scale: number): void {
  state.zoom = scale;
  byId('zoom-val').textContent = `${Math.round(scale * 100)}%`;
  if (kindOf() === 'pdf') {
    const rerender = navigators.get('pdf')?.rerender;
    if (rerender) run(rerender());
  }
}

function zoomBy(direction: 1 | -1): void {
  if (current()?.reflowable) {
    hooks.run('setFontSize', Math.min(28, Math.max(11, state.fontSize + direction)));
    return;
  }
  const target = state.zoom + direction * ZOOM_STEP;
  setZoom(Math.round(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, target)) * 100) / 100);
}

export const zoomIn = () => zoomBy(1);
export const zoomOut = () => zoomBy(-1);

export function fitWidth(): void {
  const navigator = current();
  if (navigator?.reflowable) {
    notify('Use the Aa panel to adjust text size and width');
    hooks.run('openTypographyDrawer');
    return;
  }
  if (navigator?.fitWidth) run(navigator.fitWidth());
}

export function toggleSpread(): void {
  if (state.fileType === 'epub') {
    notify('Spread mode is for PDF only');
    return;
  }
  state.spreadMode = !state.spreadMode;
  byId('spread-btn').classList.toggle('active', state.spreadMode);
  if (kindOf() === 'pdf') {
    const rerender = navigators.get('pdf')?.rerender;
    if (rerender) run(rerender());
  }
}

export const POSITION_SAVE_DELAY_MS = 3000;
let positionSave: { timer: ReturnType<typeof setTimeout>; run: () => void } | null = null;

/**
 * Writes the reading position of the book it was scheduled for. The book
 * and its page are captured now, so switching books within the delay never
 * writes one book's page onto another.
 */
function schedulePositionSave(): void {
  cancelPositionSave();
  const libraryId = state._libId;
  if (!libraryId) return;
  const position = { libraryId, page: state.currentPage, totalPages: state.totalPages, location: state.pageLocation };
  const save = () => {
    positionSave = null;
    void Promise.resolve(hooks.run('updateLibraryProgress', position)).catch((error) =>
      console.error('progress write failed:', error),
    );
  };
  positionSave = { timer: setTimeout(save, POSITION_SAVE_DELAY_MS), run: save };
}

function cancelPositionSave(): void {
  if (positionSave) clearTimeout(positionSave.timer);
  positionSave = null;
}

/** Writes a pending position save at once (the reader is about to leave the book). */
export function flushPositionSave(): void {
  if (!positionSave) return;
  clearTimeout(positionSave.timer);
  positionSave.run();
}

/**
 * The page an open shows first is not a reading position: written back, it
 * would replace a later saved one before the reader is taken there. The
 * position is saved once the reader has left that page (the resume step
 * counts), or once it is known that nothing later is saved.
 */
let openingPage: { page: number | null; left: boolean } = { page: null, left: true };

/** A new open begins: its first shown page is held back. */
export function holdOpeningPage(): void {
  cancelPositionSave();
  openingPage = { page: null, left: false };
}

/** The saved position is not beyond the opening page: every page may be written. */
export function releaseOpeningPage(): void {
  if (openingPage.left) return;
  openingPage.left = true;
  if (openingPage.page !== null) schedulePositionSave();
}

/** Whether the reader is still on the page the open showed first. */
export function onOpeningPage(): boolean {
  return !openingPage.left;
}

function positionMayBeSaved(): boolean {
  if (openingPage.left) return true;
  if (openingPage.page === null) openingPage.page = state.currentPage;
  else if (openingPage.page !== state.currentPage) openingPage.left = true;
  return openingPage.left;
}

/** After every shown page: the percentage read and the delayed position save. */
export function updateProgress(): void {
  if (state.totalPages > 0) {
    const percent = Math.round((state.currentPage / state.totalPages) * 100);
    byId('progress-bar').style.width = `${percent}%`;
    byId('stat-pct').textContent = `${percent}%`;
  }
  if (positionMayBeSaved()) schedulePositionSave();
  if (state.readingMode) hooks.run('updateReadingStripActive');
}

/** Shows the page in the page field and total. Renderers call this when they show a page. */
export function showPagePosition(): void {
  const input = byId<HTMLInputElement>('page-input');
  input.value = String(state.currentPage);
  input.max = String(Math.max(1, state.totalPages));
  byId('page-total').textContent = `/ ${state.totalPages}`;
}

/** The status display after an open. */
export async function updateStatus(): Promise<void> {
  hooks.run('startSession');
  hooks.run('showBundleBanner');
  hooks.run('applyGutenbergMeta');
  hooks.run('storeFullText');
  const words = await getCachedWordCount().catch(() => 0);
  byId('stat-words').textContent = words > 0 ? `${words.toLocaleString()} words` : '—';
  updateProgress();
  hooks.run('registerOpenTab');
}

/** EPUB: starts showing the section at `href`; false when no book section can be shown. */
export function showSectionAt(href: string): boolean {
  const navigator = current();
  if (kindOf() !== 'epub' || !navigator?.showHref) return false;
  run(navigator.showHref(href));
  return true;
}
