import type { DocumentFile } from '../platform/document-file';
import { openDialog } from '../bridge/files';
import { hostFile } from '../bridge/delivery';
import { HostBytes } from '../bridge/host-bytes';
import { runAction } from '../shell/actions';
import { button, element, setShown } from '../shell/dom';
import { hideLoading, setLoadMsg, showLoading } from '../shell/loading';
import { buildModalDialog } from '../shell/modal-dialog';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { showDownloadNotice } from '../shell/downloads/download-notice';
import { applyPelioData } from './backup-merge';
import { settleImport } from './pending-import';
import {
  BACKUP_EXTENSIONS,
  buildPelioBackup,
  importBackupBytes,
  isBackupFileName,
  MAX_BACKUP_BYTES,
  MSG_NOT_VALID,
  MSG_TOO_LARGE,
  PELIO_FORMAT_VERSION,
  type ExportAnswer,
  type ImportAnswer,
} from './backup-file';

declare global {
  interface Window {
    /** Redraws the cloud section of the backup view, when cloud sync is installed. */
    pelioCloudRefreshUI?: () => void;
  }
}

export const MSG_READY_FIRST = 'Ready to export';
export const MSG_READY = 'Ready — click Export to download your .pelio file';
export const MSG_SYNC_RUNNING = 'Import is not possible while a cloud sync runs — try again when it has finished';
const MSG_EXPORTING = 'Writing backup…';
const MSG_RESTORING = 'Restoring backup…';

let layer: HTMLElement | null = null;
let syncing = false;
let busy = false;

const plural = (count: number, noun: string) => `${count} ${noun}${count === 1 ? '' : 's'}`;

/** "✓ Exported: 2 books, 1 highlight, 0 bookmarks" and, with folders, ", 3 folders". */
export function exportedLine({ books, highlights, bookmarks, folders }: Omit<ExportAnswer, 'name'>): string {
  const parts = [plural(books, 'book'), plural(highlights, 'highlight'), plural(bookmarks, 'bookmark')];
  if (folders > 0) parts.push(plural(folders, 'folder'));
  return `✓ Exported: ${parts.join(', ')}`;
}

/** "✓ Restored (exported 1/2/2025): 1 new book records, 2 highlights, 0 bookmarks, 3 tags". */
export function restoredLine(
  result: { books: number; highlights: number; bookmarks: number; tags: number },
  exportedAt: string | null,
): string {
  const moment = exportedAt ? new Date(exportedAt) : null;
  const when = moment && !Number.isNaN(moment.getTime()) ? ` (exported ${moment.toLocaleDateString()})` : '';
  return `✓ Restored${when}: ${result.books} new book records, ${result.highlights} highlights, ${result.bookmarks} bookmarks, ${result.tags} tags`;
}

function safetyNote(answer: ImportAnswer): string {
  const count = answer.booksSkipped;
  const skipped = count > 0 ? ` ${count} book ${count === 1 ? 'entry' : 'entries'} with an unusable id skipped.` : '';
  return `Your library as it was before this import is kept in ${answer.safetyCopy}.${skipped}`;
}

/** The status line: errors in rose on light rose, the rest in the muted ink on paper. */
export function setBackupStatus(text: string, isError = false): void {
  const status = document.getElementById('backup-status');
  if (!status) return;
  status.textContent = text;
  status.classList.toggle('backup-status-error', isError);
}

function setNote(text: string): void {
  const note = document.getElementById('backup-note');
  if (!note) return;
  note.textContent = text;
  setShown(note, text !== '');
}

function cloudSection(): HTMLElement {
  const section = element('div', 'cloud-sync-section hidden');
  section.id = 'cloud-sync-section';
  const head = element('div', 'cloud-sync-head');
  const badge = element('span', 'cloud-sync-badge');
  badge.id = 'cloud-sync-badge';
  const status = element('span', 'cloud-sync-status', 'Not linked');
  status.id = 'cloud-sync-status';
  head.append(element('span', 'cloud-sync-title', 'Cloud sync'), badge, status);
  const buttons = element('div', 'cloud-sync-buttons');
  const gdrive = button('Connect Google Drive', 'dialog-btn', () => undefined, { id: 'cloud-gdrive-btn' });
  const now = button('Sync now', 'dialog-btn', () => undefined, { id: 'cloud-sync-now-btn' });
  const disconnect = button('Disconnect', 'dialog-btn', () => undefined, { id: 'cloud-disconnect-btn' });
  const onedrive = button('OneDrive (soon)', 'dialog-btn', () => undefined, { id: 'cloud-onedrive-btn' });
  onedrive.disabled = true;
  buttons.append(gdrive, now, disconnect, onedrive);
  section.append(head, buttons);
  return section;
}

function importInput(): HTMLInputElement {
  const input = element('input', 'hidden');
  input.id = 'pelio-import-input';
  input.type = 'file';
  input.accept = BACKUP_EXTENSIONS.map((extension) => `.${extension}`).join(',');
  input.addEventListener('change', () => {
    const chosen = input.files?.[0];
    input.value = '';
    if (chosen) void pelioImportFile(pickedFile(chosen));
  });
  return input;
}

/** A file chosen in the page's own chooser; its bytes go to the host once. */
function pickedFile(file: File): DocumentFile {
  return { name: file.name, size: file.size, read: () => HostBytes.upload(file) };
}

function build(): HTMLElement {
  const { layer: view, box } = buildModalDialog({
    id: 'pelio-backup-modal',
    name: 'backup',
    titleId: 'backup-title',
    close: closePelioBackup,
    canClose: () => !busy,
  });
  const title = element('h2', 'modal-title backup-title', 'Backup & restore');
  title.id = 'backup-title';
  const intro = element(
    'p',
    'backup-intro',
    'A .pelio file holds your whole library without the book files: book records with covers, highlights and notes, bookmarks, labels and tags, saved items, folders and subjects, settings, and the texts used for searching the library. Import merges it into this library: whatever is missing is added and nothing here is deleted. ',
  );
  intro.append(button('Learn more →', 'backup-link', () => runAction('openPelioHelp'), { id: 'backup-learn-more' }));
  const status = element('div', 'backup-status', MSG_READY_FIRST);
  status.id = 'backup-status';
  status.setAttribute('role', 'status');
  const note = element('div', 'backup-note hidden');
  note.id = 'backup-note';
  const actions = element('div', 'dialog-actions');
  actions.append(
    button('Import .pelio', 'dialog-btn', () => void pelioImportPick(), { id: 'backup-import-btn' }),
    button('Close', 'dialog-btn', closePelioBackup, { id: 'backup-close-btn' }),
    button('Export .pelio', 'dialog-btn dialog-btn-primary', () => void pelioExport(), { id: 'backup-export-btn' }),
  );
  box.append(title, intro, cloudSection(), status, note, actions, importInput());
  document.body.append(view);
  return view;
}

const backupView = (): HTMLElement => (layer?.isConnected ? layer : (layer = build()));

function markImportButton(): void {
  const control = document.getElementById('backup-import-btn') as HTMLButtonElement | null;
  if (!control) return;
  control.disabled = syncing || busy;
  control.title = syncing ? MSG_SYNC_RUNNING : '';
}

/** Cloud sync says when it starts and ends; no import may run meanwhile. */
export function setCloudSyncRunning(running: boolean): void {
  syncing = running;
  markImportButton();
}

export function openPelioBackup(): void {
  const view = backupView();
  setShown(view, true);
  setBackupStatus(MSG_READY);
  setNote('');
  markImportButton();
  window.pelioCloudRefreshUI?.();
  view.querySelector<HTMLElement>('.backup-box')?.focus();
}

export function closePelioBackup(): void {
  if (layer) setShown(layer, false);
}

export const isBackupShown = (): boolean => layer !== null && !layer.classList.contains('hidden');

/** Long work shows the loading overlay above the view, with core's percentage. */
async function withOverlay<T>(message: string, work: (onProgress: (percent: number) => void) => Promise<T>): Promise<T> {
  busy = true;
  markImportButton();
  layer?.classList.add('backup-busy');
  showLoading(message, 0);
  try {
    return await work((percent) => setLoadMsg(message, percent));
  } finally {
    hideLoading();
    layer?.classList.remove('backup-busy');
    busy = false;
    markImportButton();
  }
}

export async function pelioExport(): Promise<void> {
  if (busy) return;
  setBackupStatus('Gathering data…');
  setNote('');
  try {
    const answer = await withOverlay(MSG_EXPORTING, (onProgress) => buildPelioBackup(onProgress));
    setBackupStatus(exportedLine(answer));
    setNote(`Saved as ${answer.name} in your downloads folder.`);
    showDownloadNotice(answer.name);
  } catch (error) {
    console.error('backup export failed:', error);
    setBackupStatus(`Export failed: ${sanitizeErrMsg(error)}`, true);
  }
}

/** Opens the desktop's file chooser for a .pelio or .json file; nothing happens when none is chosen. */
export async function pelioImportPick(): Promise<void> {
  if (syncing || busy) return;
  let chosen: string | string[] | null;
  try {
    chosen = await openDialog({ multiple: false, directory: false, filters: [{ name: 'Pelio backup', extensions: BACKUP_EXTENSIONS }] });
  } catch (error) {
    setBackupStatus(`Import failed: ${sanitizeErrMsg(error)}`, true);
    return;
  }
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  if (!path) return;
  try {
    await pelioImportFile(await hostFile(path));
  } catch (error) {
    setBackupStatus(`Import failed: ${sanitizeErrMsg(error)}`, true);
  }
}

function importFailure(error: unknown): string {
  const reason = sanitizeErrMsg(error);
  return reason === MSG_NOT_VALID ? MSG_NOT_VALID : `Import failed: ${reason}`;
}

/** Reads a backup file, lets core merge the library part, then merges the rest into the page's settings. */
export async function pelioImportFile(file: DocumentFile): Promise<void> {
  if (busy) return;
  if (syncing) {
    setBackupStatus(MSG_SYNC_RUNNING, true);
    return;
  }
  if (!isBackupFileName(file.name)) {
    setBackupStatus('Import failed: choose a .pelio or .json file', true);
    return;
  }
  if (file.size > MAX_BACKUP_BYTES) {
    setBackupStatus(`Import failed: ${MSG_TOO_LARGE}`, true);
    return;
  }
  setBackupStatus('Reading file…');
  setNote('');
  let answer: ImportAnswer;
  try {
    answer = await withOverlay(MSG_RESTORING, async (onProgress) => {
      const bytes = await file.read();
      try {
        return await importBackupBytes(bytes, onProgress);
      } finally {
        void bytes.release().catch(() => undefined);
      }
    });
  } catch (error) {
    console.error('backup import failed:', error);
    setBackupStatus(importFailure(error), true);
    return;
  }
  if (answer.version > PELIO_FORMAT_VERSION) {
    setBackupStatus(`File is from a newer version (v${answer.version}). Some data may not restore correctly.`);
  }
  try {
    const result = applyPelioData(answer.parts, answer.books);
    setBackupStatus(restoredLine(result, answer.exportedAt));
    setNote(safetyNote(answer));
  } catch (error) {
    console.error('backup merge failed:', error);
    setBackupStatus(`Import failed: ${sanitizeErrMsg(error)}`, true);
    return;
  }
  // Until it is settled, the next start merges the page parts again (nothing is added twice);
  // a settings file that cannot be written is told by its own notice.
  await settleImport(answer.pendingImport).catch((error) => console.error('settling the import failed:', error));
}
