import type { View } from 'foliate-js/view.js';
import { listen } from '../../src/bridge/events';
import { invoke } from '../../src/bridge/invoke';
import { byId, setShown } from '../../shell/dom';
import { hideLoading, setLoadMsg } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { nextFrames } from '../../shell/timing';
import { completionSteps } from '../completion';
import type { LoadRequest } from '../loaders';
import { setBookTitle, showDropZone, showReaderMode } from '../reader-view';
import { state, type ChapterEntry } from '../state';
import { openFoliateBook, titleText } from './foliate-book';
import { onRelocated, onRendered } from './relocation';
import { endSession, later, isLive, startSession, type EpubSession, type OpenedBook } from './session';
import { forceEpubSingleColumn } from './single-column';
import { applyEpubStyles, liveDocuments } from './theme';
import { buildEpubTOC, buildTocLabelMap, showTocFailure } from './toc';
import { withTimeout } from './with-timeout';

export const DISPLAY_LIMIT_MS = 20_000;
/** Text extraction runs in the host; it is bounded by this much per spine item. */
export const TEXT_LIMIT_PER_ITEM_MS = 8_000;
export const MSG_DISPLAY_TIMEOUT = 'EPUB render timed out — try a different EPUB file';
const MIN_SIZE = 400;
const REASON_CHARS = 80;
const FALLBACK_TEXT_CHARS = 50;
const SIZE_SETTLE_MS = 100;
/** The renderer may lay out again just after the first display; the single column is forced again then. */
const SINGLE_COLUMN_AGAIN_MS = [100, 500];

const loadMessages = {
  engine: ['Loading EPUB engine…', 10],
  parsing: ['Parsing EPUB…', 35],
  rendering: ['Rendering…', 55],
  contents: ['Building contents…', 72],
  text: ['Extracting text…', 82],
  analysing: ['Analysing…', 92],
} as const;
const TEXT_PROGRESS_SPAN = 10;

function message(step: keyof typeof loadMessages): void {
  const [text, percent] = loadMessages[step];
  setLoadMsg(text, percent);
}

/** The reading area's size for a new rendition: W × H, each at least 400 px. */
function renditionSize(): { width: number; height: number } {
  const area = byId('canvas-area');
  const width = area.clientWidth || window.innerWidth - 300 || 760;
  const height = area.clientHeight || window.innerHeight - 100 || 600;
  return { width: Math.max(MIN_SIZE, width), height: Math.max(MIN_SIZE, height) };
}

function sizeContainer(width: number, height: number): void {
  const container = byId('epub-container');
  container.style.width = `${width}px`;
  container.style.height = `${height}px`;
}

function createView(session: EpubSession): View {
  const view = document.createElement('foliate-view') as View;
  view.addEventListener('relocate', (event) => onRelocated(session, (event as CustomEvent).detail));
  view.addEventListener('load', () => onRendered(session));
  byId('epub-container').append(view);
  return view;
}

/** Scrolled flow, one section at a time, never two columns. */
function configureRenderer(view: View): void {
  const renderer = view.renderer;
  renderer.setAttribute('flow', 'scrolled');
  renderer.setAttribute('max-column-count', '1');
  renderer.setAttribute('gap', '0%');
  renderer.setAttribute('margin', '0px');
}

function watchSize(session: EpubSession): void {
  const area = byId('canvas-area');
  session.sizeWatch = new ResizeObserver(() => {
    if (!isLive(session)) return;
    sizeContainer(area.clientWidth, area.clientHeight);
    later(session, SIZE_SETTLE_MS, () => forceEpubSingleColumn(session.view));
  });
  session.sizeWatch.observe(area);
}

function showTitle(opened: OpenedBook, session: EpubSession): void {
  try {
    const title = (opened.title ?? titleText(session.book?.metadata?.title)).trim();
    setBookTitle(title || null);
  } catch (error) {
    console.error('EPUB title failed:', error);
  }
}

function showContents(opened: OpenedBook, view: View): void {
  try {
    state._tocLabelMap = buildTocLabelMap(opened.toc);
    buildEpubTOC(opened.toc, view);
  } catch (error) {
    console.error('EPUB contents failed:', error);
    showTocFailure();
  }
}

interface BookText {
  fullText: string;
  chapterTexts: ChapterEntry[];
}

/** The whole text from the host, section by section; the shown frames when the book yields none. */
async function extractEpubText(session: EpubSession): Promise<void> {
  const { bookId } = session.opened;
  const stopProgress = await listen<{ bookId: string; done: number; total: number }>(
    'epub-text-progress',
    ({ payload }) => {
      if (payload.bookId !== bookId || !isLive(session) || payload.total <= 0) return;
      setLoadMsg(loadMessages.text[0], loadMessages.text[1] + (payload.done / payload.total) * TEXT_PROGRESS_SPAN);
    },
  );
  try {
    const limit = TEXT_LIMIT_PER_ITEM_MS * Math.max(1, session.opened.spine.length);
    const text = await withTimeout(invoke<BookText>('epub_text', { bookId }), limit, 'epub_text');
    if (!isLive(session)) return;
    let fullText = text.fullText.trim();
    if (!fullText && session.view) {
      fullText = liveDocuments(session.view)
        .map((doc) => doc.body?.textContent?.replace(/\s+/g, ' ').trim() ?? '')
        .filter((frameText) => frameText.length > FALLBACK_TEXT_CHARS)
        .join('\n\n');
    }
    state.fullText = fullText;
    state.chapterTexts = text.chapterTexts;
  } catch (error) {
    console.error('EPUB text extraction failed:', error);
  } finally {
    stopProgress();
  }
}

function failureMessage(error: unknown): string {
  const reason = error instanceof Error ? error.message : String(error);
  if (reason.includes('Timeout') && reason.includes('display')) return MSG_DISPLAY_TIMEOUT;
  return `EPUB error: ${reason.slice(0, REASON_CHARS)}`;
}

/**
 * Opens an EPUB: shows its first section, then builds the contents,
 * extracts the text and runs the completion steps.
 */
export async function loadEPUB({ bytes, isCurrent }: LoadRequest): Promise<void> {
  let session: EpubSession | null = null;
  try {
    message('engine');
    await import('foliate-js/view.js');
    if (!isCurrent()) return;
    message('parsing');
    const opened = await invoke<OpenedBook>('epub_open', { blobId: bytes.blobId });
    session = startSession(opened, isCurrent);
    if (!isCurrent()) return endSession(session);
    session.book = await openFoliateBook(opened);
    if (!isLive(session)) return;
    state.epubBook = session.book;
    showReaderMode('epub');
    byId('epub-container').replaceChildren();

    await nextFrames(2);
    if (!isLive(session)) return;
    const { width, height } = renditionSize();
    sizeContainer(width, height);
    const view = createView(session);
    session.view = view;
    await view.open(session.book);
    if (!isLive(session)) return;
    configureRenderer(view);
    state.epubRendition = view;
    applyEpubStyles(view);

    message('rendering');
    hideLoading();
    await nextFrames(2);
    if (!isLive(session)) return;
    const start = Math.max(0, session.book.sections.findIndex((section) => section.linear !== 'no'));
    await withTimeout(view.renderer.goTo({ index: start }), DISPLAY_LIMIT_MS, 'rendition.display');
    if (!isLive(session)) return;
    forceEpubSingleColumn(view);
    const live = session;
    for (const delay of SINGLE_COLUMN_AGAIN_MS) later(live, delay, () => forceEpubSingleColumn(view));
    if (view.lastLocation) onRelocated(live, view.lastLocation);

    showTitle(opened, live);
    watchSize(live);

    message('contents');
    showContents(opened, view);

    message('text');
    await extractEpubText(live);
    if (!isLive(live)) return;

    message('analysing');
    const steps = completionSteps(isCurrent);
    await steps.analyse();
    if (!isLive(live)) return;
    await steps.status();
    steps.menu();
    steps.highlights();
    steps.savePrompt();
    steps.resume();
  } catch (error) {
    // A display that ran out of time is torn down, so its late events cannot touch the next document.
    if (session) endSession(session);
    if (!isCurrent()) return;
    state.epubBook = null;
    state.epubRendition = null;
    hideLoading();
    setShown(byId('epub-container'), false);
    showDropZone(true);
    notify(failureMessage(error));
  }
}
