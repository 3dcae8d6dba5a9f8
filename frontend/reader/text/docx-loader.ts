import { invoke } from '../../bridge/invoke';
import { finishTextPages } from './finish-text-pages';
import { hideLoading, setLoadMsg, showLoading } from '../../shell/loading';
import { notify } from '../../shell/notify';
import type { LoadRequest } from '../loaders';
import { showDropZone, showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { chapterEntries, type DocxResult } from './core-results';
import { reportLoadFailure } from './load-failure';
import { buildTxtTOC } from './text-toc';
import { paginateTxt } from './text-pages';

export const DOCX_ERROR_PREFIX = 'DOCX error: ';

/**
 * Opens a Word document. Core checks the signature, converts it to text and
 * sanitised HTML, and cuts pages of 8 blocks (600 words without HTML). The
 * title stays the one made from the file name.
 */
export async function loadDOCX({ bytes, isCurrent }: LoadRequest): Promise<void> {
  try {
    showLoading('Loading DOCX engine…', 20);
    showReaderMode('txt');
    setLoadMsg('Extracting document…', 40);
    const result = await invoke<DocxResult>('docx_convert', { blobId: bytes.blobId });
    if (!isCurrent()) return;
    if (result.problem !== null) {
      refuse(result.problem, result.message);
      return;
    }

    setLoadMsg('Parsing structure…', 60);
    state.fullText = result.text;
    state.chapterTexts = chapterEntries(result.chapters, result.text, false);
    state._docxHtml = result.html;
    setLoadMsg('Building structure…', 75);
    paginateTxt(result.text, result.pages, result.pageKind === 'html' ? result.html : null);
    buildTxtTOC(result.toc);

    await finishTextPages(isCurrent, { analysis: 88, render: 95 });
  } catch (error) {
    reportLoadFailure(error, isCurrent, DOCX_ERROR_PREFIX, { showDropZone: false });
  }
}

/** A file that is not a Word document shows the drop zone again; an empty one leaves the viewer. */
function refuse(problem: 'legacy_doc' | 'password_protected' | 'not_docx' | 'empty', message: string): void {
  hideLoading();
  if (problem !== 'empty') showDropZone(true);
  notify(message);
}
