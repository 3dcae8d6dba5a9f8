import { settingsWritten } from '../bridge/settings-mirror';
import { invoke } from '../bridge/invoke';
import { listen } from '../bridge/events';
import type { HostBytes } from '../bridge/host-bytes';
import type { PelioPageParts } from './backup-merge';

export const PELIO_FORMAT_VERSION = 3;
export const MSG_NOT_VALID = 'Not a valid .pelio file';
export const BACKUP_EXTENSIONS = ['pelio', 'json'];
/** The largest file core reads as a backup; a larger one is refused before it is read. */
export const MAX_BACKUP_BYTES = 512 * 1024 * 1024;
export const MSG_TOO_LARGE = 'File is too large for a backup (over 512 MB)';

/** A file name the import takes: .pelio or .json, any case. */
export const isBackupFileName = (name: string): boolean =>
  BACKUP_EXTENSIONS.some((extension) => name.toLowerCase().endsWith(`.${extension}`));

/** What core wrote: the file's name in the downloads folder and the lengths of its lists. */
export interface ExportAnswer {
  name: string;
  books: number;
  highlights: number;
  bookmarks: number;
  folders: number;
}

/** What core merged (new, updated and refused book entries, texts) and the parts the page merges. */
export interface ImportAnswer {
  books: number;
  booksUpdated: number;
  booksSkipped: number;
  fullTexts: number;
  version: number;
  exportedAt: string | null;
  safetyCopy: string;
  parts: PelioPageParts;
  /** The import's token while its page parts are pending in core (see settleImport). */
  pendingImport?: string;
}

interface BackupProgress {
  phase: 'export' | 'import';
  percent: number;
}

/** Runs a backup command while passing its progress events to `onProgress`. */
async function withProgress<T>(run: () => Promise<T>, onProgress?: (percent: number) => void): Promise<T> {
  const unlisten = onProgress ? await listen<BackupProgress>('backup-progress', ({ payload }) => onProgress(payload.percent)) : null;
  try {
    return await run();
  } finally {
    unlisten?.();
  }
}

/**
 * Builds the backup of the whole library and writes it into the downloads
 * folder as pelio-backup-YYYY-MM-DD.pelio. Core reads the library, the
 * stored texts and the settings map (once the page's latest writes have
 * reached it) and streams the file; nothing large passes through the page.
 */
export async function buildPelioBackup(onProgress?: (percent: number) => void): Promise<ExportAnswer> {
  await settingsWritten();
  return withProgress(() => invoke<ExportAnswer>('backup_export'), onProgress);
}

/**
 * Reads a backup file the host holds and merges its books, folders and
 * texts into the library (after a safety copy of the current state);
 * answers the rest for applyPelioData.
 */
export async function importBackupBytes(bytes: HostBytes, onProgress?: (percent: number) => void): Promise<ImportAnswer> {
  await settingsWritten();
  return withProgress(() => invoke<ImportAnswer>('backup_import', { blobId: bytes.blobId }), onProgress);
}
