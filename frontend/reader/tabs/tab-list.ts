import { bookId } from '../../platform/book-keys';
import { readJson, SETTING, writeSetting } from '../../platform/setting-keys';
import { state } from '../../shared/state';

/** A book kept open as a tab, under its book key. */
export interface OpenTab {
  id: string;
  title: string;
  fileType: string;
}

const isText = (value: unknown): value is string => typeof value === 'string';

/**
 * The stored tab list as it can be used: entries that are not objects with
 * a non-empty `id`, a `title` and a `fileType` are dropped, and so is every
 * later entry with an id already listed. Anything but a list is empty.
 */
export function parseStoredTabs(value: unknown): OpenTab[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const tabs: OpenTab[] = [];
  for (const entry of value as unknown[]) {
    if (typeof entry !== 'object' || entry === null) continue;
    const { id, title, fileType } = entry as Record<string, unknown>;
    if (!isText(id) || id === '' || !isText(title) || !isText(fileType) || seen.has(id)) continue;
    seen.add(id);
    tabs.push({ id, title, fileType });
  }
  return tabs;
}

export function readStoredTabs(): OpenTab[] {
  return parseStoredTabs(readJson(SETTING.openTabs));
}

export function writeStoredTabs(tabs: readonly OpenTab[]): void {
  writeSetting(
    SETTING.openTabs,
    tabs.map(({ id, title, fileType }) => ({ id, title, fileType })),
  );
}

/** The open document's file-name-and-size key; null with no document. */
export function fileKeyOfOpenBook(): string | null {
  if (!state.fileName) return null;
  return bookId(state.fileName, state.currentFile?.size ?? state.currentAB?.size ?? 0);
}

/** The open document's book key: its library id, else its file-name-and-size key; null with no document. */
export function currentBookKey(): string | null {
  if (!state.fileName) return null;
  return state._libId || fileKeyOfOpenBook();
}
