import { listLibrary } from '../../library/listing';
import { openFromLibrary } from '../../library/open-from-library';
import { libGet } from '../../platform/library';
import { hooks } from '../../shared/hooks';
import { _sessionFileCache, state } from '../../shared/state';
import { byId } from '../../shell/dom';
import { isLoadingShown } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { loadFile, resetReader } from '../open-pipeline';
import { setBookTitle, showDropZone } from '../reader-view';
import { cleanFileName } from '../titles';
import { currentBookKey, fileKeyOfOpenBook, readStoredTabs, writeStoredTabs, type OpenTab } from './tab-list';
import { drawTabStrip } from './tab-strip';

export const MSG_TAB_LOST = 'Could not reopen this tab — please open the book again';

/** The open tabs in the order they were first registered, and the active one. */
let tabs: OpenTab[] = [];
let activeId: string | null = null;
/** Tabs read from storage and not opened in this run: kept only while their book is in the library. */
const restored = new Set<string>();

export const openTabs = (): readonly OpenTab[] => tabs;
export const activeTabId = (): string | null => activeId;

/** Takes the stored list at start, before any document of this run registers its tab. */
export function readTabsAtStart(): void {
  tabs = readStoredTabs();
  activeId = null;
  restored.clear();
  for (const tab of tabs) restored.add(tab.id);
}

export function persistTabs(): void {
  writeStoredTabs(tabs);
}

export function renderTabStrip(): void {
  drawTabStrip(byId('tab-strip'), tabs, activeId, { choose: chooseFromStrip, close: closeFromStrip });
}

// While an open runs, the strip takes no clicks.
function chooseFromStrip(id: string): void {
  if (!isLoadingShown()) void switchToTab(id);
}

function closeFromStrip(id: string): void {
  if (!isLoadingShown()) closeTab(id);
}

function keepBytesUnder(id: string): void {
  if (state.currentFile && state.currentAB) _sessionFileCache.set(id, { file: state.currentFile, bytes: state.currentAB });
}

/** After every open: the open document's tab is added or refreshed, and made active. */
export function registerOpenTab(): void {
  const id = currentBookKey();
  if (!id || !state.fileName) return;
  const title = state.bookTitle || cleanFileName(state.fileName);
  const fileType = state.fileType ?? '';
  const tab = tabs.find((entry) => entry.id === id);
  if (tab) Object.assign(tab, { title, fileType });
  else tabs.push({ id, title, fileType });
  restored.delete(id);
  activeId = id;
  keepBytesUnder(id);
  persistTabs();
  renderTabStrip();
}

/** The open document got its library id after its tab was made: the tab takes the id as its key. */
export function rekeyOpenTab(): void {
  const id = currentBookKey();
  if (!id || !activeId || id === activeId || activeId !== fileKeyOfOpenBook()) return;
  const tab = tabs.find((entry) => entry.id === activeId);
  if (!tab) return;
  if (tabs.some((entry) => entry.id === id)) tabs = tabs.filter((entry) => entry !== tab);
  else tab.id = id;
  restored.delete(id);
  activeId = id;
  keepBytesUnder(id);
  persistTabs();
  renderTabStrip();
}

/** Reopens a tab's book: from the library at its saved page, else from this run's file cache. */
export async function switchToTab(id: string): Promise<void> {
  if (id === activeId && state.fileName) return;
  const record = await libGet(id).catch((error) => {
    console.error('library lookup for a tab failed:', error);
    return null;
  });
  if (record) {
    await openFromLibrary(id);
    return;
  }
  const cached = _sessionFileCache.get(id);
  if (cached) {
    await loadFile(cached.file);
    return;
  }
  notify(MSG_TAB_LOST);
  closeTab(id);
}

/** Removes a tab; closing the active one moves to its neighbour, or empties the reader when none is left. */
export function closeTab(id: string): void {
  const index = tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return;
  tabs.splice(index, 1);
  restored.delete(id);
  persistTabs();
  if (id === activeId) {
    activeId = null;
    const next = tabs[index] ?? tabs[index - 1];
    if (next) {
      renderTabStrip();
      void switchToTab(next.id);
    } else {
      clearReaderToEmpty();
    }
  }
  renderTabStrip();
}

/** Ctrl+Tab and Ctrl+Shift+Tab: the next or previous tab, round the ends. */
export function cycleTab(step: 1 | -1): void {
  if (tabs.length < 2 || isLoadingShown()) return;
  const index = tabs.findIndex((tab) => tab.id === activeId);
  const from = index < 0 ? (step > 0 ? -1 : 0) : index;
  const next = tabs[(from + step + tabs.length) % tabs.length];
  if (next) void switchToTab(next.id);
}

/** Ctrl+W: closes the active tab. */
export function closeActiveTab(): void {
  if (activeId && !isLoadingShown()) closeTab(activeId);
}

/** The reader with no document: the drop zone and "Drop a book to begin". */
export function clearReaderToEmpty(): void {
  try {
    resetReader();
  } catch (error) {
    console.error('reset failed:', error);
  }
  state.fileName = '';
  state.fileType = null;
  state.fullText = '';
  showDropZone(true);
  setBookTitle(null);
  hooks.run('updateMenuState');
}

/**
 * At start: tabs of books that were never saved have nothing to return to
 * and are dropped; the list is stored again when that changed it. Without
 * the library the list stays as stored. No tab is opened.
 */
export async function loadTabsFromStorage(): Promise<void> {
  let libraryIds: Set<string> | null = null;
  try {
    libraryIds = new Set((await listLibrary()).map((book) => book.id));
  } catch (error) {
    console.error('listing the library for the tabs failed:', error);
  }
  if (libraryIds) {
    const kept = tabs.filter((tab) => !restored.has(tab.id) || libraryIds.has(tab.id));
    restored.clear();
    if (kept.length !== tabs.length) {
      tabs = kept;
      persistTabs();
    }
  }
  renderTabStrip();
}
