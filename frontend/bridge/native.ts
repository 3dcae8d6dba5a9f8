import { listen } from './events';
import { openDialog, openUrl, readFile } from './files';
import { hostFetch } from './host-fetch';
import { invoke } from './invoke';
import { Store } from './store';

export interface PelioNativeApi {
  invoke: typeof invoke;
  openDialog: typeof openDialog;
  readFile: typeof readFile;
  Store: typeof Store;
  fetch: typeof hostFetch;
  openUrl: typeof openUrl;
  listen: typeof listen;
  preloadSettings?: Promise<void>;
}

export function createPelioNative(): PelioNativeApi {
  return { invoke, openDialog, readFile, Store, fetch: hostFetch, openUrl, listen };
}

/** Opens an outside link, falling back to a new-window link when the host refuses. */
export async function openExternalUrl(url: string): Promise<void> {
  try {
    await openUrl(url);
  } catch (error) {
    console.warn('openUrl failed, falling back to <a> click:', error);
    const link = document.createElement('a');
    link.href = url;
    link.target = '_blank';
    link.rel = 'noopener noreferrer';
    link.click();
  }
}
