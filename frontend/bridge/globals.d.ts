import type { PelioNativeApi } from './native';
import type { DocumentFile } from '../platform/document-file';

declare global {
  interface Window {
    /** Set by the host before any page script runs. */
    __PELIO_HOST__?: {
      version: string;
      automation: boolean;
      settingsSetAside: string | null;
      /** The folders the host keeps the user's data in. */
      paths?: { data: string; config: string; books: string; print: string; downloads: string };
    };
    /** Snapshot of pelio-settings.json taken by the host for this page load. */
    __PELIO_SETTINGS__?: Record<string, unknown>;
    /** The host calls this with an event name and its JSON payload text. */
    __pelioHostEvent?: (name: string, payloadText: string) => void;
    webkit?: { messageHandlers?: { pelio?: { postMessage(message: string): Promise<unknown> } } };
    PelioNative?: PelioNativeApi;
    loadFile?: (file: DocumentFile) => Promise<void>;
    /** The host calls this before the window closes and closes it once it resolves. */
    __pelioBeforeClose?: () => Promise<boolean>;
  }
}

export {};
