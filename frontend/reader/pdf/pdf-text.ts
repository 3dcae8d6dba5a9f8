import { listen } from '../../bridge/events';
import { invoke } from '../../bridge/invoke';
import { setLoadMsg } from '../../shell/loading';
import { state, type ChapterEntry } from '../../shared/state';
import type { PdfDocumentInfo } from './pdf-document';

interface PdfText {
  fullText: string;
  pdfPageOffsets: number[];
  chapterTexts: ChapterEntry[];
}

interface TextProgress {
  docId: string;
  done: number;
  total: number;
}

export const MSG_EXTRACTING = 'Extracting text…';
/** The overlay moves from here towards the next step's percentage while pages are read. */
const PROGRESS_FROM = 40;
const PROGRESS_SPAN = 19;

/**
 * Fills `fullText`, `chapterTexts` and `pdfPageOffsets` from the core's
 * extraction, showing its progress on the loading overlay.
 */
export async function extractPDFText(doc: PdfDocumentInfo, isCurrent: () => boolean): Promise<void> {
  const unlisten = await listen<TextProgress>('pdf-text-progress', ({ payload }) => {
    if (payload?.docId !== doc.docId || !isCurrent() || !(payload.total > 0)) return;
    setLoadMsg(MSG_EXTRACTING, PROGRESS_FROM + Math.floor((PROGRESS_SPAN * payload.done) / payload.total));
  });
  try {
    const text = await invoke<PdfText>('pdf_text', { docId: doc.docId });
    if (!isCurrent()) return;
    state.fullText = text.fullText;
    state.chapterTexts = text.chapterTexts;
    state.pdfPageOffsets = text.pdfPageOffsets;
  } finally {
    unlisten();
  }
}
