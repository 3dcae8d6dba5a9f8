import { libGet, libPut } from '../platform/library';
import { SETTING, writeSetting } from '../platform/setting-keys';
import { invoke } from '../bridge/invoke';
import { showConfirm, showInlineInput } from '../shell/dialogs';
import { element } from '../shell/dom';
import { notify } from '../shell/notify';
import { refreshLibraryViews } from './library-refresh';
import { quoted, readNameList } from './name-lists';

/** The user's folders in creation order; a rename may leave a name twice. */
export function getFolderList(): string[] {
  return readNameList(SETTING.folders);
}

export function saveFolderList(list: readonly string[]): void {
  writeSetting(SETTING.folders, [...list]);
}

function addFolderIfAbsent(name: string): void {
  const list = getFolderList();
  if (!list.includes(name)) saveFolderList([...list, name]);
}

export function libCreateFolder(): void {
  showInlineInput('New folder name:', 'My Folder', (name) => {
    if (!name) return;
    addFolderIfAbsent(name);
    refreshLibraryViews();
    notify(`Folder ${quoted(name)} created — drag books into it or right-click a book`);
  });
}

/** Moves every book of `oldName` to `newName` in one step in core, then renames the folder in the list in place. */
export async function doRenameFolder(oldName: string, newName: string): Promise<void> {
  try {
    await invoke<number>('lib_rename_folder', { from: oldName, to: newName });
  } catch (error) {
    console.error('folder rename failed:', error);
    notify('Could not rename the folder');
    return;
  }
  saveFolderList(getFolderList().map((name) => (name === oldName ? newName : name)));
  refreshLibraryViews();
  notify(`Renamed to ${quoted(newName)}`);
}

/**
 * Turns a section's name into a field with its text selected. Enter or
 * leaving the field renames once; Escape puts the old name back.
 */
export function libInlineRenameFolder(nameElement: HTMLElement, oldName: string): void {
  const field = element('input', 'lib-folder-rename');
  field.type = 'text';
  field.value = oldName;
  field.setAttribute('aria-label', 'Folder name');
  let settled = false;
  const finish = (commit: boolean) => {
    if (settled) return;
    settled = true;
    const typed = field.value.trim();
    nameElement.textContent = commit && typed ? typed : oldName;
    field.replaceWith(nameElement);
    if (commit && typed && typed !== oldName) void doRenameFolder(oldName, typed);
  };
  field.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      finish(true);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      finish(false);
    }
  });
  field.addEventListener('blur', () => finish(true));
  for (const type of ['click', 'mousedown', 'dblclick'] as const) field.addEventListener(type, (event) => event.stopPropagation());
  nameElement.replaceWith(field);
  field.focus();
  field.select();
}

/** Asks first; the folder's books stay in the library without a folder and every entry of the name leaves the list. */
export function libDeleteFolder(name: string): void {
  showConfirm(
    `Delete folder ${quoted(name)}? Books will move to Uncategorised.`,
    () => void deleteFolder(name),
    { confirmLabel: 'Delete', destructive: true },
  );
}

async function deleteFolder(name: string): Promise<void> {
  try {
    await invoke<number>('lib_clear_folder', { name });
  } catch (error) {
    console.error('folder delete failed:', error);
    notify('Could not delete the folder');
    return;
  }
  saveFolderList(getFolderList().filter((entry) => entry !== name));
  refreshLibraryViews();
  notify(`Folder ${quoted(name)} deleted`);
}

/** Puts a book in a folder, or takes it out of its folder when none is given. */
export async function libMoveBookToFolder(id: string, folder?: string | null): Promise<void> {
  try {
    const record = await libGet(id);
    if (!record) return;
    await libPut({ ...record, folder: folder || null });
  } catch (error) {
    console.error('moving a book failed:', error);
    notify('Could not move the book');
    return;
  }
  if (folder) addFolderIfAbsent(folder);
  refreshLibraryViews();
  notify(folder ? `Moved to ${quoted(folder)}` : 'Removed from folder');
}
