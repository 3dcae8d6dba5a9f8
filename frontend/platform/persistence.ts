import { hooks } from '../shared/hooks';
import { clampFontSize, clampLineHeight, clampMaxWidth, knownFamily } from '../reader/appearance/typography-values';
import { state, type Theme } from '../shared/state';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { isFullTextKey, libraryIdOfFullTextKey, writeFullText } from './full-texts';
import { libCheck } from './library';
import {
  DEFAULTS,
  SETTING,
  readCoverMode,
  readDefaultStorage,
  readFontFamily,
  readHlLabels,
  readHlStyle,
  readList,
  readNumber,
  readReadingStrip,
  readTheme,
  settingText,
  type CoverMode,
  type HlColour,
  type HlStyle,
} from './setting-keys';
import { settingsMap } from './settings';
import type { StorageMode } from './storage';

export const MSG_STORAGE_FULL = 'Storage full — export a .pelio backup to free space (⋮ → Backup)';
export const MARGIN_MARKS_DELAY_MS = 50;

/** A write refused because the settings map has no room left. */
export function isStorageFullError(error: unknown): boolean {
  if (!(error instanceof DOMException)) return false;
  return error.name === 'QuotaExceededError' || error.name === 'NS_ERROR_DOM_QUOTA_REACHED' || error.code === 22;
}

/**
 * Writes both annotation lists whole after a change. A failure is logged
 * (and, when the map is full, shown every time); the margin marks are
 * repainted whatever happened.
 */
export function persist(): void {
  let full = false;
  const lists: [string, unknown[]][] = [
    [SETTING.highlights, state.highlights],
    [SETTING.bookmarks, state.bookmarks],
  ];
  for (const [key, list] of lists) {
    try {
      settingsMap().setItem(key, settingText(list));
    } catch (error) {
      console.error('persist failed:', error);
      full ||= isStorageFullError(error);
    }
  }
  if (full) notify(MSG_STORAGE_FULL);
  setTimeout(() => hooks.run('renderMarginMarks'), MARGIN_MARKS_DELAY_MS);
}

/** Settings the reader's modules take over as they initialise. */
export interface RestoredSettings {
  highlights: unknown[];
  bookmarks: unknown[];
  fontSize: number;
  lineHeight: number;
  maxWidth: number;
  fontFamily: string;
  theme: Theme;
  coverMode: CoverMode;
  readingStrip: boolean;
  hlStyle: HlStyle;
  hlLabels: Record<HlColour, string>;
  defaultStorage: StorageMode;
}

/** The theme attribute of the page: the theme's name, none for light. */
export function applyThemeAttribute(theme: Theme): void {
  if (theme === 'light') delete document.documentElement.dataset.theme;
  else document.documentElement.dataset.theme = theme;
}

/**
 * The start-up restore, run before any view is built: the annotation
 * lists, typography, theme, then the values the cover, reading-strip and
 * highlight-style modules take over. A missing or unreadable value leaves
 * its default.
 */
export function loadPersisted(): RestoredSettings {
  state.highlights = readList(SETTING.highlights);
  state.bookmarks = readList(SETTING.bookmarks);

  // Values from an older version or a hand-edited file are brought back into the controls' ranges.
  state.fontSize = clampFontSize(readNumber(SETTING.fontSize, DEFAULTS.fontSize));
  state.lineHeight = clampLineHeight(readNumber(SETTING.lineHeight, DEFAULTS.lineHeight));
  state.maxWidth = clampMaxWidth(readNumber(SETTING.maxWidth, DEFAULTS.maxWidth));
  state.fontFamily = knownFamily(readFontFamily());

  state.theme = readTheme();
  applyThemeAttribute(state.theme);

  return {
    highlights: state.highlights,
    bookmarks: state.bookmarks,
    fontSize: state.fontSize,
    lineHeight: state.lineHeight,
    maxWidth: state.maxWidth,
    fontFamily: state.fontFamily,
    theme: state.theme,
    coverMode: readCoverMode(),
    readingStrip: readReadingStrip(),
    hlStyle: readHlStyle(),
    hlLabels: readHlLabels(),
    defaultStorage: readDefaultStorage(),
  };
}

export const MSG_STORAGE_UNREADABLE = 'Library could not be read — the database file was left untouched';

/**
 * Reads the whole library once at start (in core: a large library's
 * pictures never travel to the page for it). An empty library is normal; a
 * library that cannot be read is logged and told to the user once.
 */
export async function checkStorageHealth(): Promise<void> {
  try {
    await libCheck();
  } catch (error) {
    console.error('Storage health check failed:', error);
    notify(`${MSG_STORAGE_UNREADABLE}: ${sanitizeErrMsg(error)}`);
  }
}

/**
 * Book texts found in the settings map (from a settings file written
 * before they moved to the library database) go to core's full-text
 * store; each leaves the map only once it is stored there.
 */
export async function moveFullTextsOutOfSettings(): Promise<void> {
  const map = settingsMap();
  const keys: string[] = [];
  for (let i = 0; i < map.length; i++) {
    const key = map.key(i);
    if (key && isFullTextKey(key)) keys.push(key);
  }
  for (const key of keys) {
    const text = map.getItem(key);
    if (text === null) continue;
    try {
      await writeFullText(libraryIdOfFullTextKey(key), text);
      map.removeItem(key);
    } catch (error) {
      console.error(`moving ${key} failed:`, error);
    }
  }
}
