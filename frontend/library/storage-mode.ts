import { libGet, libPut, type LibraryRecord } from '../platform/library';
import { PelioStorage, type StorageMode } from '../platform/storage';
import { state } from '../shared/state';
import { element } from '../shell/dom';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import type { HostBytes } from '../bridge/host-bytes';
import { invoke } from '../bridge/invoke';
import { refreshLibraryViews } from './library-refresh';

export const MSG_NOT_IN_LIBRARY = 'Book not in library';
export const MSG_OPEN_FIRST = 'Open this book first, then switch to File storage';

/** Whether the record's bytes are in the book file store: asks the store, the record's flag may be stale. */
export async function isStoredLocally(record: Pick<LibraryRecord, 'id' | 'needsReopen'>): Promise<boolean> {
  if (record.needsReopen) return false;
  return invoke<boolean>('book_exists', { id: record.id }).catch(() => false);
}

export const storageModeOf = (record: Pick<LibraryRecord, 'needsReopen'>): StorageMode =>
  record.needsReopen ? 'locate' : 'local';

/**
 * The open document's bytes when `record` is the open book. The book is
 * matched by library id or content fingerprint, never by file name: two
 * different files may share a name, and storing one under the other's
 * record would swap books.
 */
function openBookBytes(record: LibraryRecord): HostBytes | null {
  const isOpenBook =
    (state._libId !== null && state._libId === record.id) ||
    (Boolean(state._contentHash) && record.contentHash === state._contentHash);
  if (!isOpenBook) return null;
  const bytes = state.currentAB ?? state._lastPendingSave?.bytes ?? null;
  return bytes && bytes.size > 0 ? bytes : null;
}

function markPressed(pressed: HTMLElement | undefined): void {
  if (!pressed?.parentElement) return;
  for (const sibling of pressed.parentElement.querySelectorAll<HTMLElement>('.storage-btn'))
    sibling.classList.toggle('active', sibling === pressed);
}

const storageListeners = new Set<() => void>();
/** Runs after every storage change (the menu's per-book row listens). */
export function onStorageChanged(listener: () => void): void {
  storageListeners.add(listener);
}

/** Switches one book (`id` null: the open book) between a stored file and a location only. */
export async function libChangeStorage(id: string | null, mode: StorageMode, pressed?: HTMLElement): Promise<void> {
  try {
    const recordId = id ?? state._libId;
    const record = recordId ? await libGet(recordId) : null;
    if (!record) return notify(MSG_NOT_IN_LIBRARY);
    const local = await isStoredLocally(record);
    if (mode === 'locate' && local) {
      await PelioStorage.deleteFile({ ...record, _shellFs: true });
      await libPut({ ...record, _shellFs: false, needsReopen: true });
      markPressed(pressed);
      notify('File data removed — location saved');
    } else if (mode === 'local' && !local) {
      const bytes = openBookBytes(record);
      if (!bytes) return notify(MSG_OPEN_FIRST);
      await libPut(await PelioStorage.saveFile(record, bytes, 'local'));
      markPressed(pressed);
      notify('File stored locally ✓');
    } else {
      markPressed(pressed);
    }
    refreshLibraryViews();
  } catch (error) {
    notify(`Storage change failed: ${sanitizeErrMsg(error)}`);
  } finally {
    for (const listener of storageListeners) listener();
  }
}

/** The "File" / "Location" pair of a card or row, the book's current mode marked. */
export function buildStorageButtons(book: Pick<LibraryRecord, 'id' | 'needsReopen'>, locationLabel = 'Location'): HTMLElement {
  const row = element('div', 'storage-btns');
  const current = storageModeOf(book);
  for (const [mode, label] of [['local', 'File'], ['locate', locationLabel]] as const) {
    const control = element('button', `storage-btn${mode === current ? ' active' : ''}`, label);
    control.type = 'button';
    control.dataset.mode = mode;
    control.addEventListener('click', (event) => {
      event.stopPropagation();
      void libChangeStorage(book.id, mode, control);
    });
    row.append(control);
  }
  return row;
}
