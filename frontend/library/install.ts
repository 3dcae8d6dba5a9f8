import './library.css';
import { registerHooks } from '../reader/hooks';
import { registerActions } from '../shell/actions';
import { registerStartupStep } from '../shell/startup';
import { closeMenu, initCoverMode, toggleMenu, updateMenuState, updateStorageUI } from './app-menu';
import { updateLibCount } from './library-count';
import { isLibraryOpen, renderLibrary, toggleLibrary } from './library-panel';
import { onLibraryChanged } from './library-refresh';
import { dismissSavePrompt, showSavePrompt, showSavePromptManual } from './save-prompt';

/** Saving to the library, the library view, the header count and the main menu. */
export function install(): void {
  registerHooks({ showSavePrompt, dismissSavePrompt, updateMenuState });
  registerActions({
    toggleLibrary: () => toggleLibrary(),
    toggleMenu: () => toggleMenu(),
    showSavePromptManual: () => showSavePromptManual(),
  });
  onLibraryChanged(() => void updateLibCount());
  onLibraryChanged(() => {
    if (isLibraryOpen()) void renderLibrary();
  });
  registerStartupStep('libraryCount', updateLibCount);
  registerStartupStep('storageMode', updateStorageUI);
  registerStartupStep('coverMode', initCoverMode);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeMenu();
  });
}
