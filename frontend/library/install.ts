import './library.css';
import { registerHooks } from '../shared/hooks';
import { registerActions } from '../shell/actions';
import { byId } from '../shell/dom';
import { registerStartupStep } from '../shell/startup';
import { initCoverMode, toggleMenu, updateMenuState, updateStorageUI } from './app-menu';
import { updateLibCount } from './library-count';
import { activeLibTab, isLibraryOpen, registerLibraryTab, renderLibrary, switchLibTab, toggleLibrary } from './library-panel';
import { onLibraryChanged } from './library-refresh';
import { onReadingListChanged } from './reading-list';
import { renderReadingList, updateReadlistCount } from './saved-tab';
import { onStorageChanged } from './storage-mode';
import { dismissSavePrompt, saveCurrentToLib, showSavePrompt, showSavePromptManual } from './save-prompt';
import { setManagerOpener } from './subject-filter';
import { openSubjectManager } from './subject-manager';
import { reportReadOnlyLibrary } from './read-only-library';

/** Saving to the library, the library view, the header count and the main menu. */
export function install(): void {
  registerHooks({ showSavePrompt, dismissSavePrompt, updateMenuState });
  registerActions({
    toggleLibrary: () => toggleLibrary(),
    toggleMenu: () => toggleMenu(),
    showSavePromptManual: () => showSavePromptManual(),
    saveCurrentToLib: () => saveCurrentToLib(),
  });
  setManagerOpener(openSubjectManager);
  registerLibraryTab('readlist', { label: '★ Saved', show: renderReadingList });
  const refreshOpenTab = () => {
    if (!isLibraryOpen()) return;
    if (activeLibTab() === 'local') void renderLibrary();
    else if (activeLibTab() === 'readlist') switchLibTab('readlist');
  };
  onLibraryChanged(() => void updateLibCount());
  onLibraryChanged(() => void updateReadlistCount());
  onLibraryChanged(refreshOpenTab);
  onReadingListChanged(() => void updateReadlistCount());
  onReadingListChanged(refreshOpenTab);
  onStorageChanged(() => {
    if (!byId('app-menu').classList.contains('hidden')) updateStorageUI();
  });
  registerStartupStep('libraryCount', updateLibCount);
  registerStartupStep('libraryAccess', reportReadOnlyLibrary);

  registerStartupStep('storageMode', updateStorageUI);
  registerStartupStep('coverMode', initCoverMode);
  registerStartupStep('readingListCount', updateReadlistCount);
}
