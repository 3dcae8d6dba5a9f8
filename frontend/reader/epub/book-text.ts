import { listen } from '../../bridge/events';
import { invoke } from '../../bridge/invoke';
import { setLoadMsg } from '../../shell/loading';
import { state, type ChapterEntry } from '../../shared/state';
import type { CoreChapter } from '../text/core-results';
import { isLive, type EpubSession } from './session';
import { liveDocuments } from './theme';
import { withTimeout } from './with-timeout';

/** Text extraction runs in the host; it is bounded by this much per spine item. */
export const TEXT_LIMIT_PER_ITEM_MS = 8_000;
const FALLBACK_TEXT_CHARS = 50;
export const TEXT_MESSAGE = 'Extracting text…';
const TEXT_PERCENT = 82;
const TEXT_PROGRESS_SPAN = 10;

/** The host's answer: chapters are UTF-16 bounds in the one full text. */
interface BookText {
  fullText: string;
  chapterTexts: (CoreChapter & { href?: string })[];
}

function chapterEntry(fullText: string, { title, pos, end, href }: CoreChapter & { href?: string }): ChapterEntry {
  const entry: ChapterEntry = { title, text: fullText.slice(pos, end), pos };
  if (href !== undefined) entry.href = href;
  return entry;
}

/** The host's extraction of a book's text, started early and collected once the book is shown. */
export interface TextRun {
  readonly result: Promise<BookText>;
  /** From now on the extraction's progress shows in the loading message. */
  showProgress(): void;
  /** Stops reporting progress; the extraction itself ends on its own. */
  stop(): void;
}

/**
 * Starts extracting the whole text in the host (on its worker, alongside
 * the first display). Its progress shows once the open has reached this
 * step, so the loading message never goes back.
 */
export function startBookText(session: EpubSession): TextRun {
  const { bookId } = session.opened;
  let stopProgress: (() => void) | null = null;
  let progressShown = false;
  void listen<{ bookId: string; done: number; total: number }>('epub-text-progress', ({ payload }) => {
    if (!progressShown || payload.bookId !== bookId || !isLive(session) || payload.total <= 0) return;
    setLoadMsg(TEXT_MESSAGE, TEXT_PERCENT + (payload.done / payload.total) * TEXT_PROGRESS_SPAN);
  }).then((stop) => {
    stopProgress = stop;
  });
  const limit = TEXT_LIMIT_PER_ITEM_MS * Math.max(1, session.opened.spine.length);
  const result = withTimeout(invoke<BookText>('epub_text', { bookId }), limit, 'epub_text');
  // Collected later; a failure before then must not count as unhandled.
  result.catch(() => undefined);
  return {
    result,
    showProgress: () => {
      progressShown = true;
    },
    stop: () => {
      const stop = stopProgress;
      stopProgress = null;
      stop?.();
    },
  };
}

/** The whole text from the host, section by section; the shown frames when the book yields none. */
export async function extractEpubText(session: EpubSession, run: TextRun): Promise<void> {
  run.showProgress();
  try {
    const text = await run.result;
    if (!isLive(session)) return;
    const chapters = text.chapterTexts.map((chapter) => chapterEntry(text.fullText, chapter));
    let fullText = text.fullText.trim();
    if (!fullText && session.view) {
      fullText = liveDocuments(session.view)
        .map((doc) => doc.body?.textContent?.replace(/\s+/g, ' ').trim() ?? '')
        .filter((frameText) => frameText.length > FALLBACK_TEXT_CHARS)
        .join('\n\n');
    }
    state.fullText = fullText;
    state.chapterTexts = chapters;
  } catch (error) {
    console.error('EPUB text extraction failed:', error);
  } finally {
    run.stop();
  }
}
