import type { Theme } from '../shared/state';
import { PelioSettings } from './settings';
import { STORAGE_MODES, type StorageMode } from './storage';

/** Every fixed key of the settings map. Values are text; lists and objects are JSON text. */
export const SETTING = {
  highlights: 'pelio_highlights',
  bookmarks: 'pelio_bookmarks',
  hlStyle: 'pelio_hl_style',
  hlLabels: 'pelio_hl_labels',
  allTags: 'pelio_all_tags',
  defaultStorage: 'pelio_default_storage',
  coverMode: 'pelio_cover_mode',
  readingStrip: 'pelio_reading_strip',
  analysisScope: 'pelio_analysis_scope',
  theme: 'pelio_theme',
  fontSize: 'pelio_font_size',
  fontFamily: 'pelio_font_family',
  lineHeight: 'pelio_line_height',
  maxWidth: 'pelio_max_width',
  joinLines: 'pelio_join_lines',
  epubLayout: 'pelio_epub_layout',
  ttsVoice: 'pelio_tts_voice',
  readingList: 'pelio_reading_list',
  folders: 'pelio_folders',
  subjects: 'pelio_subjects',
  openTabs: 'pelio_open_tabs',
  seen: 'pelio_seen',
  seenSample: 'pelio_seen_sample',
  readiumCssLocation: 'pelio_readium_css_location',
} as const;

/** Reading sessions of one book, by its library id or else its file name. */
export const SESSION_PREFIX = 'pelio_sess_';
export const sessionKey = (bookKey: string) => SESSION_PREFIX + bookKey;

export const HL_STYLES = ['fill', 'line', 'over', 'box'] as const;
export type HlStyle = (typeof HL_STYLES)[number];
export const HL_COLOURS = ['yellow', 'teal', 'rose', 'blue'] as const;
export type HlColour = (typeof HL_COLOURS)[number];
export const COVER_MODES = ['art', 'real'] as const;
export type CoverMode = (typeof COVER_MODES)[number];
export const THEMES: readonly Theme[] = ['light', 'sepia', 'dark'];

export const DEFAULT_HL_LABELS: Readonly<Record<HlColour, string>> = {
  yellow: 'Key idea',
  teal: 'Evidence',
  rose: 'Question',
  blue: 'Vocab',
};

export const DEFAULTS = {
  fontSize: 17,
  fontFamily: 'Lora',
  lineHeight: 1.7,
  maxWidth: 680,
  theme: 'light' as Theme,
  hlStyle: 'fill' as HlStyle,
  coverMode: 'art' as CoverMode,
  readingStrip: true,
  defaultStorage: 'local' as StorageMode,
} as const;

/** The parsed JSON under a key; undefined when the key is absent or its text does not parse. */
export function readJson(key: string): unknown {
  const text = PelioSettings.get(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** A JSON list; anything else reads as the empty list. */
export function readList<T = unknown>(key: string): T[] {
  const value = readJson(key);
  return Array.isArray(value) ? (value as T[]) : [];
}

/** A positive number; anything else reads as the default. */
export function readNumber(key: string, fallback: number): number {
  const text = PelioSettings.get(key);
  const value = text === null || text.trim() === '' ? Number.NaN : Number(text);
  return Number.isFinite(value) && value > 0 ? value : fallback;
}

function readToken<T extends string>(key: string, allowed: readonly T[], fallback: T): T {
  const text = PelioSettings.get(key);
  return allowed.includes(text as T) ? (text as T) : fallback;
}

export const readHlStyle = () => readToken(SETTING.hlStyle, HL_STYLES, DEFAULTS.hlStyle);
export const readCoverMode = () => readToken(SETTING.coverMode, COVER_MODES, DEFAULTS.coverMode);
export const readTheme = () => readToken(SETTING.theme, THEMES, DEFAULTS.theme);
export const readDefaultStorage = () => readToken(SETTING.defaultStorage, STORAGE_MODES, DEFAULTS.defaultStorage);
/** Anything but "off" means on. */
export const readReadingStrip = () => PelioSettings.get(SETTING.readingStrip) !== 'off';
export const readFontFamily = () => PelioSettings.get(SETTING.fontFamily) || DEFAULTS.fontFamily;

/** The stored labels laid over the defaults, colour by colour. */
export function readHlLabels(): Record<HlColour, string> {
  const stored = readJson(SETTING.hlLabels);
  const labels = { ...DEFAULT_HL_LABELS };
  if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
    for (const colour of HL_COLOURS) {
      const label = (stored as Record<string, unknown>)[colour];
      if (typeof label === 'string') labels[colour] = label;
    }
  }
  return labels;
}

/** The text a value is stored as: tokens as they are, numbers in shortest decimal form, the rest as JSON. */
export function settingText(value: string | number | object): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  return JSON.stringify(value);
}

/** Writes one setting whole. A failed write is logged and otherwise ignored; returns whether it was stored. */
export function writeSetting(key: string, value: string | number | object): boolean {
  try {
    PelioSettings.set(key, settingText(value));
    return true;
  } catch (error) {
    console.error(`writing ${key} failed:`, error);
    return false;
  }
}
