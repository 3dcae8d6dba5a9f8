import './backup.css';
import { registerHooks } from '../shared/hooks';
import { registerActions } from '../shell/actions';
import { showConfirm } from '../shell/dialogs';
import { registerStartupStep } from '../shell/startup';
import type { DocumentFile } from '../platform/document-file';
import { applyPelioData, type PelioPageParts } from './backup-merge';
import {
  closePelioBackup,
  openPelioBackup,
  pelioExport,
  pelioImportFile,
  pelioImportPick,
  setCloudSyncRunning,
} from './backup-view';
import { completePendingImport } from './pending-import';

export const MSG_CONFIRM_IMPORT = (name: string) =>
  `Restore the backup "${name}"? Missing books, highlights, bookmarks and lists are added and its settings replace yours; nothing is deleted, and a copy of your current data is kept first.`;

/** A .pelio file opened with the application (command line, Open with, drop) is imported once confirmed. */
function importOpenedBackup(file: DocumentFile): void {
  showConfirm(
    MSG_CONFIRM_IMPORT(file.name),
    () => {
      openPelioBackup();
      void pelioImportFile(file);
    },
    { confirmLabel: 'Import' },
  );
}

export function install(): void {
  registerActions({
    openPelioBackup: () => openPelioBackup(),
    closePelioBackup: () => closePelioBackup(),
    pelioExport: () => pelioExport(),
    pelioImportPick: () => pelioImportPick(),
  });
  registerHooks({
    importBackupFile: importOpenedBackup,
    // Cloud sync hands the page the settings-map parts of a pulled backup
    // (core has merged its books) and locks the import while it runs.
    applyPelioData: (parts, books) => applyPelioData(parts as PelioPageParts, books),
    setCloudSyncRunning,
  });
  registerStartupStep('pendingImport', completePendingImport);
}
