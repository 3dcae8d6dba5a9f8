import {
  isFullTextKey,
  libraryIdOfFullTextKey,
  readFullText,
  removeFullText,
  writeFullText,
} from './full-texts';

/** The local settings map; the host mirrors every pelio_ key that reaches it into pelio-settings.json. */
export const settingsMap = (): Storage => window.localStorage;

const logFailure = (what: string) => (error: unknown) => console.error(`${what} failed:`, error);

/**
 * Plain get, set and remove on the settings map. Book texts (`pelio_ft_`
 * keys) are routed to core's full-text store instead, so they never reach
 * the map or the settings file; they are read with `read`.
 */
export const PelioSettings = {
  get(key: string, fallback: string | null = null): string | null {
    if (isFullTextKey(key)) throw new Error(`${key} holds a book text; read it with PelioSettings.read`);
    return settingsMap().getItem(key) ?? fallback;
  },

  /** Throws when the map is full; book texts are written in the background (failures are logged). */
  set(key: string, value: string): void {
    if (isFullTextKey(key)) {
      void writeFullText(libraryIdOfFullTextKey(key), String(value)).catch(logFailure(`writing ${key}`));
      return;
    }
    settingsMap().setItem(key, value);
  },

  remove(key: string): void {
    if (isFullTextKey(key)) {
      void removeFullText(libraryIdOfFullTextKey(key)).catch(logFailure(`removing ${key}`));
      return;
    }
    settingsMap().removeItem(key);
  },

  /** Any key, book texts included. */
  async read(key: string, fallback: string | null = null): Promise<string | null> {
    if (isFullTextKey(key)) return (await readFullText(libraryIdOfFullTextKey(key))) ?? fallback;
    return PelioSettings.get(key, fallback);
  },
};
