import { PelioSettings } from '../../platform/settings';
import { SETTING } from '../../platform/setting-keys';
import { READIUM_FOLDER, READIUM_SHEETS } from './readium-files';

/** The sheets shipped with the app; a setting may name another location (a folder address ending in "/"). */
export const DEFAULT_READIUM_LOCATION = `pelio://app/${READIUM_FOLDER}/`;

export function readiumLocation(): string {
  const location = PelioSettings.get(SETTING.readiumCssLocation)?.trim();
  if (!location) return DEFAULT_READIUM_LOCATION;
  return location.endsWith('/') ? location : `${location}/`;
}

const ROLE_ATTRIBUTE = 'data-readium-css';

/**
 * Adds the Readium CSS sheets to a content document once, in their order,
 * ahead of `forcedRules` (our style element), so the forced rules still win
 * where both set a property. Readium's scroll view is switched on (the
 * renderer scrolls one section at a time; without it Readium lays the page
 * out in columns of one screen) and its line length follows ours.
 */
export function addReadiumSheets(doc: Document, forcedRules: Element, lineLengthPx: number, location = readiumLocation()): void {
  const root = doc.documentElement;
  root.style.setProperty('--USER__view', 'readium-scroll-on');
  root.style.setProperty('--RS__defaultLineLength', `${lineLengthPx}px`);
  if (doc.querySelector(`link[${ROLE_ATTRIBUTE}]`)) return;
  for (const [role, file] of READIUM_SHEETS) {
    const link = doc.createElement('link');
    link.rel = 'stylesheet';
    link.href = location + file;
    link.setAttribute(ROLE_ATTRIBUTE, role);
    forcedRules.before(link);
  }
}
