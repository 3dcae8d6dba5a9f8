import { invoke } from '../bridge/invoke';
import { settingsWritten } from '../bridge/settings-mirror';
import { notify } from '../shell/notify';
import { applyPelioData, type MergeResult, type PelioPageParts } from './backup-merge';

/** An import whose books core committed but whose page parts were never saved (the app was stopped in between). */
interface PendingImport {
  token: string;
  parts: PelioPageParts;
}

const plural = (count: number, noun: string) => `${count} ${noun}${count === 1 ? '' : 's'}`;

export function completedImportNotice({ highlights, bookmarks }: MergeResult): string {
  const restored = highlights + bookmarks > 0 ? `: ${plural(highlights, 'highlight')} and ${plural(bookmarks, 'bookmark')} restored` : '';
  return `A backup import that was stopped before it finished has been completed${restored}`;
}

/**
 * Tells core the page parts of import `token` are in the settings map: once
 * every mirrored write has reached it, core saves the settings file and
 * forgets the import's pending copy.
 */
export async function settleImport(token: string | undefined): Promise<void> {
  if (!token) return;
  await settingsWritten();
  await invoke('backup_import_settle', { token });
}

/** At start: merges the page parts of an import that was cut short after core committed its books, and says so. */
export async function completePendingImport(): Promise<void> {
  const pending = await invoke<PendingImport | null>('backup_pending_import');
  if (!pending) return;
  const result = applyPelioData(pending.parts, 0);
  await settleImport(pending.token);
  notify(completedImportNotice(result));
}
