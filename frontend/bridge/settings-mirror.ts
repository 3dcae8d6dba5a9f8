import { Store, type StoreHandle } from './store';

export const SETTINGS_FILE = 'pelio-settings.json';
const PREFIX = 'pelio_';

let settingsFile: Promise<StoreHandle> | null = null;
let mirroring = false;
/** Copies still on their way to the host. */
const inFlight = new Set<Promise<void>>();

function track(copy: Promise<void>): void {
  const settled = copy.catch(() => undefined);
  inFlight.add(settled);
  void settled.then(() => inFlight.delete(settled));
}

/** Resolves once every write and removal mirrored so far has reached the host. */
export async function settingsWritten(): Promise<void> {
  while (inFlight.size > 0) await Promise.all([...inFlight]);
}

/** The settings file handle, loaded once per run (a failed load stays failed). */
function settingsHandle(): Promise<StoreHandle> {
  settingsFile ??= Store.load(SETTINGS_FILE);
  return settingsFile;
}

function mirrored(storage: Storage, key: unknown): key is string {
  return mirroring && storage === window.localStorage && typeof key === 'string' && key.startsWith(PREFIX);
}

/**
 * Copies every write and removal of a pelio_ key in the local settings map
 * into pelio-settings.json. The map stays synchronous; the copy is not.
 */
export function installSettingsMirror(): void {
  const proto = Storage.prototype;
  const setItem = proto.setItem;
  const removeItem = proto.removeItem;
  proto.setItem = function (this: Storage, key: string, value: string): void {
    setItem.call(this, key, value);
    if (mirrored(this, key)) {
      const text = String(value);
      track(
        settingsHandle().then(async (file) => {
          await file.set(key, text);
          await file.save();
        }),
      );
    }
  };
  proto.removeItem = function (this: Storage, key: string): void {
    removeItem.call(this, key);
    if (mirrored(this, key)) {
      track(
        settingsHandle().then(async (file) => {
          await file.delete(key);
          await file.save();
        }),
      );
    }
  };
  mirroring = true;
}

/**
 * Fills the settings map from the settings file: keys missing from the map
 * are restored (non-text values as their JSON text); keys present keep the
 * map's value. Nothing is mirrored back.
 */
export function fillSettingsMap(entries: Record<string, unknown>, storage: Storage = window.localStorage): void {
  const wasMirroring = mirroring;
  mirroring = false;
  try {
    for (const [key, value] of Object.entries(entries)) {
      if (!key || !key.startsWith(PREFIX) || storage.getItem(key) !== null) continue;
      storage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));
    }
  } finally {
    mirroring = wasMirroring;
  }
}

/** Restores the settings the host handed over before any page script ran. */
export async function preloadSettings(): Promise<void> {
  try {
    const snapshot = window.__PELIO_SETTINGS__;
    const entries = snapshot ?? Object.fromEntries(await (await settingsHandle()).entries());
    fillSettingsMap(entries);
  } catch (error) {
    console.error('preloadSettings failed:', error);
  }
}
