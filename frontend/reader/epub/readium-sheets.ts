import { PelioSettings } from '../../platform/settings';
import { SETTING } from '../../platform/setting-keys';
import { READIUM_FOLDER, READIUM_SHEETS } from './readium-files';

/** The sheets shipped with the app; a setting may name another location (a folder address). */
export const DEFAULT_READIUM_LOCATION = `pelio://app/${READIUM_FOLDER}/`;
const ROLE_ATTRIBUTE = 'data-readium-css';

export function readiumLocation(): string {
  const location = PelioSettings.get(SETTING.readiumCssLocation)?.trim();
  if (!location) return DEFAULT_READIUM_LOCATION;
  return location.endsWith('/') ? location : `${location}/`;
}

interface ReadiumSheet {
  role: string;
  css: string;
}

interface SheetCache {
  location: string;
  loaded: Promise<ReadiumSheet[]>;
  sheets: ReadiumSheet[] | null;
}
let cache: SheetCache | null = null;

async function fetchSheets(location: string): Promise<ReadiumSheet[]> {
  try {
    return await Promise.all(
      READIUM_SHEETS.map(async ([role, file]) => {
        const response = await fetch(location + file);
        if (!response.ok) throw new Error(`${file}: ${response.status}`);
        return { role, css: await response.text() };
      }),
    );
  } catch (error) {
    console.warn('Readium CSS not loaded; the forced rules alone apply:', error);
    return [];
  }
}

/** Reads the sheets once per location; each book document then takes them without a request of its own. */
export function loadReadiumSheets(location = readiumLocation()): Promise<ReadiumSheet[]> {
  if (cache?.location !== location) {
    const entry: SheetCache = { location, loaded: fetchSheets(location), sheets: null };
    void entry.loaded.then((sheets) => (entry.sheets = sheets));
    cache = entry;
  }
  return cache.loaded;
}

function placeSheets(doc: Document, forcedRules: Element, sheets: ReadiumSheet[]): void {
  if (!forcedRules.isConnected || doc.querySelector(`[${ROLE_ATTRIBUTE}]`)) return;
  for (const { role, css } of sheets) {
    const style = doc.createElement('style');
    style.setAttribute(ROLE_ATTRIBUTE, role);
    style.textContent = css;
    forcedRules.before(style);
  }
}

/**
 * Adds the Readium CSS sheets to a content document once, in their order,
 * ahead of `forcedRules` (our style element), so the forced rules still win
 * where both set a property. Readium's scroll view is switched on (the
 * renderer scrolls one section at a time; without it Readium lays the page
 * out in columns of one screen) and its line length follows ours.
 */
export function addReadiumSheets(doc: Document, forcedRules: Element, lineLengthPx: number): void {
  const root = doc.documentElement;
  root.style.setProperty('--USER__view', 'readium-scroll-on');
  root.style.setProperty('--RS__defaultLineLength', `${lineLengthPx}px`);
  const loaded = loadReadiumSheets();
  if (cache?.sheets) placeSheets(doc, forcedRules, cache.sheets);
  else void loaded.then((sheets) => placeSheets(doc, forcedRules, sheets));
}
