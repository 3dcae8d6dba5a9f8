import { invoke } from '../../bridge/invoke';
import { finishTextPages } from './finish-text-pages';
import { setLoadMsg, showLoading } from '../../shell/loading';
import { EmptyDocumentError, type LoadRequest } from '../loaders';
import { currentOpenGeneration } from '../open-pipeline';
import { setBookTitle, showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { chapterEntries, type PlainTextLayout, type TextLoadResult } from './core-results';
import { reportLoadFailure } from './load-failure';
import { buildTxtTOC } from './text-toc';
import { paginateTxt } from './text-pages';

export const TXT_ERROR_PREFIX = 'Error reading TXT: ';

export type LaidOutText = PlainTextLayout & { text: string };

/** Opens a plain text file: core decodes it, detects chapters and cuts pages. */
export async function loadTxtFile({ bytes, isCurrent }: LoadRequest): Promise<void> {
  await openPlainText(isCurrent, async () => {
    const result = await invoke<TextLoadResult>('text_load', { blobId: bytes.blobId });
    if (result.blank) throw new EmptyDocumentError();
    return result;
  });
}

/**
 * Opens decoded text as a plain text document (books other formats turn into
 * text, the sample text). Without `isCurrent`, it belongs to the open in progress.
 */
export async function loadTXT(text: string, isCurrent?: () => boolean): Promise<void> {
  const generation = currentOpenGeneration();
  const current = isCurrent ?? (() => currentOpenGeneration() === generation);
  await openPlainText(current, async () => ({
    ...(await invoke<PlainTextLayout>('text_layout', { text })),
    text,
  }));
}

async function openPlainText(isCurrent: () => boolean, layOut: () => Promise<LaidOutText>): Promise<void> {
  try {
    showLoading('Parsing text…', 30);
    showReaderMode('txt');
    const layout = await layOut();
    if (!isCurrent()) return;
    await showPlainText(layout, isCurrent);
  } catch (error) {
    reportLoadFailure(error, isCurrent, TXT_ERROR_PREFIX, { showDropZone: true });
  }
}

/** Shows text that core has laid out: pages, chapters, contents, then the completion steps. */
export async function showPlainText(layout: LaidOutText, isCurrent: () => boolean): Promise<void> {
  state.fullText = layout.text;
  if (layout.title) setBookTitle(layout.title);
  state.chapterTexts = chapterEntries(layout.chapters, layout.text, true);
  paginateTxt(layout.text, layout.pages);

  setLoadMsg('Building structure…', 55);
  buildTxtTOC(layout.toc);

  await finishTextPages(isCurrent, { analysis: 75, render: 90 });
}
