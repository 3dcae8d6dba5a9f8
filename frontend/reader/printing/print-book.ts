import { listen } from '../../bridge/events';
import { invoke } from '../../bridge/invoke';
import { libGet } from '../../platform/library';
import { state } from '../../shared/state';
import { hideLoading, setLoadMsg, showLoading } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { sanitizeErrMsg } from '../../shell/sanitize-error';
import { cleanFileName } from '../titles';

export const MSG_OPEN_FIRST = 'Open a book first';
export const MSG_OPENED = 'Opened in your PDF viewer — press ⌘P / Ctrl+P to print';
export const MSG_REOPEN = 'Re-open the book once, then print';
export const MSG_NOT_READY = 'Nothing to print yet — let the book finish loading';
export const MSG_PREPARING = 'Preparing print…';
export const MSG_FAILED = 'Print failed: ';
export const MSG_COMIC = 'A comic book has no text to print — print its pages from the comic file itself';
const MSG_TYPESETTING = 'Preparing print';

/** What the print commands answer: opened, or written where no PDF application took it. */
interface PrintAnswer {
  opened?: boolean;
  savedAt?: string;
}

function tellOutcome(answer: PrintAnswer | null): void {
  if (answer?.savedAt) notify(`No PDF viewer installed — file saved at ${answer.savedAt}`);
  else notify(MSG_OPENED);
}

/** A library PDF whose file is stored is printed from the store: its bytes never pass through the page. */
async function printStoredPdf(title: string): Promise<boolean> {
  if (!state._libId) return false;
  try {
    const record = await libGet(state._libId);
    if (!record || record.needsReopen) return false;
    tellOutcome(await invoke<PrintAnswer>('print_open_stored', { id: record.id, name: title }));
    return true;
  } catch (error) {
    console.warn('[print] the stored file could not be printed, trying the open bytes:', error);
    return false;
  }
}

async function printPdf(title: string): Promise<void> {
  if (await printStoredPdf(title)) return;
  const bytes = state.currentAB;
  if (!bytes || bytes.size === 0) return notify(MSG_REOPEN);
  tellOutcome(await invoke<PrintAnswer>('print_open', { name: title, blobId: bytes.blobId }));
}

/** Any other book is typeset from its text by core, with the overlay's percentage meanwhile. */
async function printText(title: string): Promise<void> {
  const text = state.fullText ?? '';
  if (!text.trim()) return notify(MSG_NOT_READY);
  notify(MSG_PREPARING);
  showLoading(MSG_TYPESETTING, 0);
  const unlisten = await listen<{ percent: number }>('print-progress', ({ payload }) => setLoadMsg(MSG_TYPESETTING, payload.percent));
  try {
    tellOutcome(await invoke<PrintAnswer>('print_text', { name: title, text }));
  } finally {
    unlisten();
    hideLoading();
  }
}

/** Prints the open book through the desktop's PDF application. */
export async function printBook(): Promise<void> {
  if (!state.fileName) return notify(MSG_OPEN_FIRST);
  const title = state.bookTitle || cleanFileName(state.fileName);
  try {
    if (state.fileType === 'pdf') await printPdf(title);
    else if (state.fileType === 'cbz') notify(MSG_COMIC);
    else await printText(title);
  } catch (error) {
    console.error('[print] failed:', error);
    notify(MSG_FAILED + sanitizeErrMsg(error));
  }
}
