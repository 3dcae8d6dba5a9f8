import { registerHooks } from '../shared/hooks';
import { registerStartupStep } from '../shell/startup';
import { exposeForAutomation } from './automation';
import { computeContentHash } from './book-keys';
import {
  findLibraryBookByKey,
  findLibraryBookByContentHash,
  restoreStoredBytes,
  updateLibraryProgress,
} from './library-hooks';
import { checkStorageHealth, loadPersisted, moveFullTextsOutOfSettings } from './persistence';
import { watchSettingsSaves } from './settings-save-notice';

/** Runs before every other feature: the persisted settings are in place before any view is built. */
export const order = 0;

export function install(): void {
  loadPersisted();
  watchSettingsSaves();
  void moveFullTextsOutOfSettings().catch((error) => console.error('moving book texts failed:', error));
  registerHooks({
    findLibraryBookByKey,
    findLibraryBookByContentHash,
    computeContentHash,
    restoreStoredBytes,
    updateLibraryProgress,
  });
  registerStartupStep('storageCheck', checkStorageHealth);
  exposeForAutomation();
}
