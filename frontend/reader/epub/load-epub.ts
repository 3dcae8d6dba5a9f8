import type { View } from 'foliate-js/view.js';
import { invoke } from '../../bridge/invoke';
import { byId, setShown } from '../../shell/dom';
import { hideLoading, setLoadMsg } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { nextFrames } from '../../shell/timing';
import { completionSteps } from '../completion';
import type { LoadRequest } from '../loaders';
import { setBookTitle, showDropZone, showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { extractEpubText, startBookText, TEXT_MESSAGE, type TextRun } from './book-text';
import { openFoliateBook, titleText } from './foliate-book';
import { reflowRenderer, settleFixedLayout } from './page-layout';
import { layOutRenderer } from './reading-layout';
import { onRelocated, onRendered } from './relocation';
import { endSession, later, isLive, startSession, type EpubSession, type OpenedBook } from './session';
import { loadReadiumSheets } from './readium-sheets';
import { forceEpubSingleColumn } from './single-column';
import { applyEpubStyles } from './theme';
import { buildEpubTOC, buildTocLabelMap, showTocFailure } from './toc';
import { withTimeout } from './with-timeout';

export const DISPLAY_LIMIT_MS = 20_000;
export const MSG_DISPLAY_TIMEOUT = 'EPUB render timed out — try a different EPUB file';
const MIN_SIZE = 400;
const REASON_CHARS = 80;
const SIZE_SETTLE_MS = 100;
/** The renderer may lay out again just after the first display; the single column is forced again then. */
const SINGLE_COLUMN_AGAIN_MS = [100, 500];

const loadMessages = {
  engine: ['Loading EPUB engine…', 10],
  parsing: ['Parsing EPUB…', 35],
  rendering: ['Rendering…', 55],
  contents: ['Building contents…', 72],
  text: [TEXT_MESSAGE, 82],
  analysing: ['Analysing…', 92],
} as const;
/** A named point of the open on the page's performance timeline (the reader benchmark reads them). */
function mark(step: string): void {
  performance.mark(`epub:${step}`);
}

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

/** Reflowable books: the chosen layout, one section at a time, never two columns. Fixed pages fit the area as they are. */
function configureRenderer(view: View): void {
  const renderer = reflowRenderer(view);
  if (renderer) layOutRenderer(renderer);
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

function failureMessage(error: unknown): string {
  const reason = error instanceof Error ? error.message : String(error);
  if (reason.includes('Timeout') && reason.includes('display')) return MSG_DISPLAY_TIMEOUT;
  return `EPUB error: ${reason.slice(0, REASON_CHARS)}`;
}

/** The renderer's modules, fetched together rather than one after another as the view asks for them. */
function loadEngine(): Promise<unknown> {
  return Promise.all([import('foliate-js/view.js'), import('foliate-js/epub.js'), import('foliate-js/paginator.js')]);
}

/**
 * Opens an EPUB: shows its first section, then builds the contents,
 * extracts the text and runs the completion steps. The host opens the
 * book while the renderer's modules load, and the reader switches to the
 * book while the renderer reads the package. Nothing else competes with
 * the first section for the two of them: the whole text is extracted in
 * the host once that section is on screen, while the contents are built.
 */
export async function loadEPUB({ bytes, isCurrent }: LoadRequest): Promise<void> {
  let session: EpubSession | null = null;
  let text: TextRun | null = null;
  try {
    mark('start');
    message('engine');
    void loadReadiumSheets();
    const engine = loadEngine().then(() => {
      mark('engine');
      if (isCurrent()) message('parsing');
    });
    // Awaited below; a failure that comes first must not count as unhandled.
    engine.catch(() => undefined);
    const opened = await invoke<OpenedBook>('epub_open', { blobId: bytes.blobId });
    mark('opened');
    session = startSession(opened, isCurrent);
    if (!isCurrent()) return endSession(session);
    showReaderMode('epub');
    byId('epub-container').replaceChildren();
    const [book] = await Promise.all([engine.then(() => openFoliateBook(opened)), nextFrames(2)]);
    mark('book');
    if (!isLive(session)) return book.destroy();
    session.book = book;
    state.epubBook = book;

    const { width, height } = renditionSize();
    sizeContainer(width, height);
    const view = createView(session);
    session.view = view;
    settleFixedLayout(book);
    await view.open(book);
    if (!isLive(session)) return;
    configureRenderer(view);
    state.epubRendition = view;
    applyEpubStyles(view);
    mark('view');

    message('rendering');
    hideLoading();
    await nextFrames(2);
    mark('frames');
    if (!isLive(session)) return;
    const start = Math.max(0, book.sections.findIndex((section) => section.linear !== 'no'));
    await withTimeout(view.renderer.goTo({ index: start }), DISPLAY_LIMIT_MS, 'rendition.display');
    mark('display');
    if (!isLive(session)) return;
    text = startBookText(session);
    forceEpubSingleColumn(view);
    const live = session;
    for (const delay of SINGLE_COLUMN_AGAIN_MS) later(live, delay, () => forceEpubSingleColumn(view));
    if (view.lastLocation) onRelocated(live, view.lastLocation);

    showTitle(opened, live);
    watchSize(live);

    message('contents');
    showContents(opened, view);

    message('text');
    await extractEpubText(live, text);
    mark('text');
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
  } finally {
    text?.stop();
  }
}
