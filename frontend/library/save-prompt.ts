import { bookId } from '../platform/book-keys';
import { readDefaultStorage } from '../platform/setting-keys';
import type { StorageMode } from '../platform/storage';
import { hooks } from '../shared/hooks';
import { state, type FileWithBytes } from '../shared/state';
import { cleanFileName } from '../reader/titles';
import { button, element } from '../shell/dom';
import { layerOpened } from '../shell/layers';
import { notify } from '../shell/notify';
import { saveToLibrary } from './save-record';

export const AUTO_SAVE_MS = 30_000;
const FADE_MS = 220;
export const MSG_NOT_STORED = 'Location saved — the file itself could not be stored';

let prompt: { layer: HTMLElement; timer: ReturnType<typeof setTimeout>; countdown: ReturnType<typeof setInterval> } | null = null;

/** The prompt's title: T cut to 28 characters and "…" when longer than 30. */
export function promptTitle(title: string): string {
  const shown = title.length > 30 ? `${title.slice(0, 28)}…` : title;
  return `Add "${shown}" to library?`;
}

function currentEntry(): FileWithBytes | null {
  return state.currentFile && state.currentAB ? { file: state.currentFile, bytes: state.currentAB } : null;
}

/** Whether the book that `entry` belongs to is still the open one. */
const stillOpen = (entry: FileWithBytes) => state.currentFile === entry.file;

function buildPrompt(): { layer: HTMLElement; countdownLine: HTMLElement } {
  const layer = element('div', 'save-prompt-layer');
  layer.id = 'save-prompt';
  const box = element('div', 'save-prompt');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  const title = state.bookTitle || cleanFileName(state.fileName);
  const countdownLine = element('p', 'save-prompt-countdown');
  box.append(
    button('✕', 'save-prompt-close', dismissSavePrompt),
    element('p', 'save-prompt-title', promptTitle(title)),
    element('p', 'save-prompt-sub', 'Choose how to save — auto-saves to browser in 30s'),
    button('Save file in browser', 'dialog-btn dialog-btn-primary', () => void confirmSave('local')),
    button('Location only', 'dialog-btn', () => void confirmSave('locate')),
    countdownLine,
    button('Skip for now', 'save-prompt-skip', dismissSavePrompt),
  );
  layer.append(box);
  return { layer, countdownLine };
}

/** After a document loads without a library id: offer to save it, and save it by itself after 30 s. */
export function showSavePrompt(): void {
  if (state._libId) return;
  if (state._autoSaveLocal) {
    state._autoSaveLocal = null;
    state._lastPendingSave = state._pendingLibrarySave ?? currentEntry();
    void confirmSave('local');
    return;
  }
  state._lastPendingSave = state._pendingLibrarySave ?? state._lastPendingSave ?? currentEntry();
  closePrompt();
  const { layer, countdownLine } = buildPrompt();
  const where = readDefaultStorage() === 'local' ? 'browser' : 'location';
  let remaining = 29;
  const tick = () => (countdownLine.textContent = `Auto-saves to ${where} in ${remaining}s`);
  tick();
  const countdown = setInterval(() => {
    remaining = Math.max(0, remaining - 1);
    tick();
  }, 1000);
  const timer = setTimeout(() => {
    if (state._libId) dismissSavePrompt();
    else void confirmSave(readDefaultStorage());
  }, AUTO_SAVE_MS);
  document.body.append(layer);
  // A prompt closed before its first frame must not fade in afterwards.
  requestAnimationFrame(() => {
    if (prompt?.layer === layer) layer.classList.add('visible');
  });
  prompt = { layer, timer, countdown };
  layerOpened({ isOpen: () => prompt?.layer === layer, close: dismissSavePrompt });
}

function closePrompt(): void {
  if (!prompt) return;
  const { layer, timer, countdown } = prompt;
  prompt = null;
  clearTimeout(timer);
  clearInterval(countdown);
  layer.classList.remove('visible');
  setTimeout(() => layer.remove(), FADE_MS);
}

/** Closes the prompt; the last pending save stays for a later save from the header or menu. */
export function dismissSavePrompt(): void {
  closePrompt();
  state._pendingLibrarySave = null;
}

export const isSavePromptShown = () => prompt !== null;

/**
 * Saves `entry` as the open book. The library id is taken at once so that
 * no other path saves it twice, and given back when the save fails.
 */
async function saveOpenBook(entry: FileWithBytes, mode: StorageMode): Promise<{ stored: boolean } | null> {
  state._libId = bookId(entry.file.name, entry.file.size);
  try {
    const result = await saveToLibrary(entry.file, entry.bytes, mode);
    if (stillOpen(entry)) {
      state._libId = result.id;
      hooks.run('rekeyOpenTab');
      // Searchable across the library at once, not only from its next open.
      hooks.run('storeFullText');
    }
    return result;
  } catch {
    if (stillOpen(entry)) state._libId = null;
    return null;
  }
}

function savedMessage(mode: StorageMode, stored: boolean, fileText: string, locationText: string): string {
  if (mode === 'locate') return locationText;
  return stored ? fileText : MSG_NOT_STORED;
}

export async function confirmSave(mode: StorageMode): Promise<void> {
  dismissSavePrompt();
  const entry = state._lastPendingSave ?? currentEntry();
  if (!entry) {
    notify('Saving…');
    await saveCurrentToLib();
    return;
  }
  const result = await saveOpenBook(entry, mode);
  if (!result) return;
  if (state._lastPendingSave === entry) state._lastPendingSave = null;
  hooks.run('updateMenuState');
  notify(savedMessage(mode, result.stored, 'Saved to browser ✓', 'Location saved to library ✓'));
}

/** The header's Save button. */
export function showSavePromptManual(): void {
  if (state._libId) notify('Already in library');
  else if (!state.fileName) notify('Open a book first');
  else if (state._pendingLibrarySave || state._lastPendingSave) showSavePrompt();
  else void saveCurrentToLib();
}

/** Menu "Save file" / "Save location". Resolves to whether the book was saved. */
export async function saveCurrentToLibAs(mode: StorageMode): Promise<boolean> {
  const refuse = (message: string): false => {
    notify(message);
    return false;
  };
  if (!state.fileName) return refuse('Open a book first');
  if (state._libId) return refuse('Already in library');
  const entry = state._lastPendingSave ?? currentEntry();
  if (!entry) return refuse('Cannot save — please re-open the file');
  notify('Saving to library…');
  const result = await saveOpenBook(entry, mode);
  if (!result) return false;
  hooks.run('updateMenuState');
  notify(savedMessage(mode, result.stored, 'File saved to library ✓', 'Location saved to library ✓'));
  return true;
}

/** Saves the open book with the default storage mode. */
export async function saveCurrentToLib(): Promise<void> {
  if (!state.fileName) return notify('No file open');
  if (state._libId) return notify('Already saved to library');
  const entry = state._pendingLibrarySave ?? state._lastPendingSave ?? currentEntry();
  if (!entry) return notify('Cannot save — please re-open the file');
  notify('Saving to library…');
  const mode = readDefaultStorage();
  const result = await saveOpenBook(entry, mode);
  if (!result) return;
  hooks.run('updateMenuState');
  notify(savedMessage(mode, result.stored, 'Saved to library ✓', 'Location saved to library ✓'));
}
