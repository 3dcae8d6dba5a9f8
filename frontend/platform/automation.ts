import { state } from '../shared/state';
import { computeContentHash, getBestBookKey } from './book-keys';
import { PelioFiles } from './files';
import { readFullText, writeFullText } from './full-texts';
import { libClear, libDelete, libGet, libGetAll, libPut } from './library';
import { loadPersisted, persist } from './persistence';
import { writeSetting } from './setting-keys';
import { PelioSettings } from './settings';
import { PelioStorage } from './storage';

const platform = {
  libGet,
  libGetAll,
  libPut,
  libDelete,
  libClear,
  PelioStorage,
  PelioFiles,
  PelioSettings,
  persist,
  loadPersisted,
  writeSetting,
  readFullText,
  writeFullText,
  computeContentHash,
  getBestBookKey,
  state,
};

declare global {
  interface Window {
    /** The storage layer, reachable by end-to-end journeys; present only in automation sessions. */
    __pelioPlatform?: typeof platform;
  }
}

/** Lets WebDriver journeys drive the storage layer; the page under normal use never has it. */
export function exposeForAutomation(): void {
  if (window.__PELIO_HOST__?.automation) window.__pelioPlatform = platform;
}
