import type { AnalysisResult } from '../analysis/analysis-result';
import { cleanFileName } from '../reader/titles';
import { state } from '../shared/state';
import { copyToClipboard } from '../shell/clipboard';
import { button, element, setShown } from '../shell/dom';
import { MSG_DOWNLOAD_FAILED, offerDownload } from '../shell/downloads/download';
import { showDownloadNotice } from '../shell/downloads/download-notice';
import { buildModalDialog } from '../shell/modal-dialog';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { buildExportTextFrom, exportFileName, exportViewTitle, type ExportFormat } from './export-text';
import { getHlLabels } from './hl-look';
import { allBookmarks, currentBookHighlights, belongsToCurrentBook, getCurrentBookKey } from './records';

export const MSG_NO_ANNOTATIONS = 'No annotations for this book yet';
export const MSG_COPIED = 'Copied to clipboard!';
export const MSG_COPY_FAILED = 'Could not copy — please select and copy manually';

const FORMAT_BUTTONS: [ExportFormat, string][] = [
  ['md', 'Markdown'],
  ['txt', 'Plain text'],
  ['csv', 'CSV'],
];

/** The chosen format lasts for the run of the application. */
let exportFormat: ExportFormat = 'md';
let view: HTMLElement | null = null;
let openedFrom: HTMLElement | null = null;

function bookTitle(): string {
  return state.bookTitle || cleanFileName(state.fileName || 'Unknown');
}

/** Bookmarks go with a book under the loose rule of highlights: one without a key goes with every book. */
function exportedBookmarks() {
  const key = getCurrentBookKey();
  return allBookmarks().filter((b) => belongsToCurrentBook(b, key));
}

function shortDate(ts: string | undefined): string {
  if (!ts) return '';
  const date = new Date(ts);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString(undefined, { dateStyle: 'short' });
}

export function buildExportText(format: ExportFormat): string {
  return buildExportTextFrom(format, {
    title: bookTitle(),
    highlights: currentBookHighlights(),
    bookmarks: exportedBookmarks(),
    labels: getHlLabels(),
    stats: (state.nlp as AnalysisResult | null) ?? null,
    formatDate: shortDate,
    formatCount: (value) => value.toLocaleString(),
  });
}

function build(): HTMLElement {
  const { layer, box } = buildModalDialog({ id: 'export-modal', name: 'export', titleId: 'export-modal-title', close: closeExport });
  const title = element('h2', 'modal-title export-title');
  title.id = 'export-modal-title';
  const formats = element('div', 'export-formats');
  formats.setAttribute('role', 'group');
  formats.setAttribute('aria-label', 'Format');
  for (const [format, label] of FORMAT_BUTTONS) {
    formats.append(button(label, 'export-fmt-btn', () => setExportFormat(format), { id: `export-fmt-${format}` }));
  }
  const text = element('textarea', 'export-text');
  text.id = 'export-text';
  text.readOnly = true;
  text.spellcheck = false;
  text.setAttribute('aria-label', 'Exported annotations');
  const actions = element('div', 'dialog-actions export-actions');
  actions.append(
    button('Copy', 'dialog-btn', () => void copyExport(), { id: 'export-copy' }),
    button('Download file', 'dialog-btn', () => void downloadExport(), { id: 'export-download' }),
    element('span', 'export-actions-gap'),
    button('Close', 'dialog-btn dialog-btn-primary', closeExport, { id: 'export-close' }),
  );
  box.append(title, formats, text, actions);
  document.body.append(layer);
  return layer;
}

function show(): void {
  if (!view?.isConnected) view = build();
  view.querySelector('#export-modal-title')!.textContent = exportViewTitle(bookTitle());
  for (const [format] of FORMAT_BUTTONS) {
    const control = view.querySelector<HTMLElement>(`#export-fmt-${format}`)!;
    control.classList.toggle('active', format === exportFormat);
    control.setAttribute('aria-pressed', String(format === exportFormat));
  }
  view.querySelector<HTMLTextAreaElement>('#export-text')!.value = buildExportText(exportFormat);
  if (view.classList.contains('hidden')) {
    openedFrom = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    setShown(view, true);
    view.querySelector<HTMLElement>(`#export-fmt-${exportFormat}`)?.focus();
  }
}

/** Opens the export of the open book's highlights, notes and bookmarks. */
export function openExport(): void {
  if (currentBookHighlights().length === 0 && exportedBookmarks().length === 0) {
    notify(MSG_NO_ANNOTATIONS);
    return;
  }
  show();
}

export function setExportFormat(format: ExportFormat): void {
  exportFormat = format;
  show();
}

export function closeExport(): void {
  if (!view || view.classList.contains('hidden')) return;
  setShown(view, false);
  if (openedFrom?.isConnected) openedFrom.focus();
  openedFrom = null;
}

const shownText = (): string => view?.querySelector<HTMLTextAreaElement>('#export-text')?.value ?? '';

export async function copyExport(): Promise<void> {
  notify((await copyToClipboard(shownText())) ? MSG_COPIED : MSG_COPY_FAILED);
}

export async function downloadExport(): Promise<void> {
  const text = shownText();
  if (!text) return;
  try {
    const written = await offerDownload(text, exportFileName(bookTitle(), exportFormat));
    showDownloadNotice(written);
  } catch (error) {
    notify(MSG_DOWNLOAD_FAILED + sanitizeErrMsg(error));
  }
}

export const isExportShown = (): boolean => view !== null && !view.classList.contains('hidden');
