import { initHlLabels } from '../annotations/hl-settings';
import { persist } from '../platform/persistence';
import {
  DEFAULT_HL_LABELS,
  HL_COLOURS,
  HL_STYLES,
  readHlLabels,
  readList,
  SETTING,
  writeSetting,
  type HlColour,
  type HlStyle,
} from '../platform/setting-keys';
import { clampFontSize, clampLineHeight, clampMaxWidth, knownFamily } from '../reader/appearance/typography-values';
import { hooks } from '../shared/hooks';
import { state } from '../shared/state';
import { runAction } from '../shell/actions';
import { initCoverMode, updateStorageUI } from '../library/app-menu';
import { getFolderList, saveFolderList } from '../library/folders';
import { updateLibCount } from '../library/library-count';
import { refreshLibraryViews } from '../library/library-refresh';
import { readingListKey, type SavedItem } from '../library/reading-list';
import { updateReadlistCount } from '../library/saved-tab';
import { getSubjectList, saveSubjectList } from '../library/subject-list';

/** The settings object of a backup: each field the text stored under its key, null when absent. */
export const BACKUP_SETTING_KEYS = {
  defaultStorage: SETTING.defaultStorage,
  coverMode: SETTING.coverMode,
  readingStrip: SETTING.readingStrip,
  theme: SETTING.theme,
  fontSize: SETTING.fontSize,
  fontFamily: SETTING.fontFamily,
  lineHeight: SETTING.lineHeight,
  maxWidth: SETTING.maxWidth,
  ttsVoice: SETTING.ttsVoice,
  hlStyle: SETTING.hlStyle,
} as const;
export type BackupSettingField = keyof typeof BACKUP_SETTING_KEYS;

/**
 * The parts of a backup the page keeps in its settings map, as core hands
 * them over after checking the file (books, their folders and texts are
 * merged by core). `bookSubjects` are the subjects named by the book entries.
 */
export interface PelioPageParts {
  highlights?: unknown[];
  bookmarks?: unknown[];
  hlLabels?: Partial<Record<string, unknown>>;
  allTags?: unknown[];
  readingList?: unknown[];
  settings?: Partial<Record<BackupSettingField, unknown>>;
  folders?: unknown[];
  subjects?: unknown[];
  bookSubjects?: unknown[];
}

/** What an import added: new book records, highlights, bookmarks, and the backup's tag count. */
export interface MergeResult {
  books: number;
  highlights: number;
  bookmarks: number;
  tags: number;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const texts = (list: unknown[] | undefined): string[] =>
  Array.isArray(list) ? list.filter((item): item is string => typeof item === 'string' && item !== '') : [];
const idOf = (record: unknown): string | null => {
  const id = isObject(record) ? record.id : undefined;
  return typeof id === 'number' || typeof id === 'string' ? String(id) : null;
};

/** Appends the backup's records whose id the list lacks, in backup order; answers how many. */
function appendNew(list: unknown[], incoming: unknown[] | undefined): number {
  if (!Array.isArray(incoming)) return 0;
  const known = new Set(list.map(idOf));
  let added = 0;
  for (const record of incoming) {
    const id = idOf(record);
    if (id === null || known.has(id)) continue;
    known.add(id);
    list.push(record);
    added++;
  }
  return added;
}

function mergeAnnotations(data: PelioPageParts): { highlights: number; bookmarks: number } {
  // Re-read right before appending: a highlight saved while the import ran is kept.
  state.highlights = readList(SETTING.highlights);
  state.bookmarks = readList(SETTING.bookmarks);
  const highlights = appendNew(state.highlights, data.highlights);
  const bookmarks = appendNew(state.bookmarks, data.bookmarks);
  if (highlights > 0 || bookmarks > 0) persist();
  return { highlights, bookmarks };
}

function mergeLabels(incoming: PelioPageParts['hlLabels']): void {
  if (!isObject(incoming)) return;
  const labels: Record<HlColour, string> = { ...DEFAULT_HL_LABELS, ...readHlLabels() };
  let any = false;
  for (const colour of HL_COLOURS) {
    const label = incoming[colour];
    if (typeof label !== 'string') continue;
    labels[colour] = label;
    any = true;
  }
  if (!any) return;
  writeSetting(SETTING.hlLabels, labels);
  initHlLabels();
}

function mergeTags(incoming: unknown[] | undefined): number {
  const tags = texts(incoming);
  if (tags.length === 0) return Array.isArray(incoming) ? incoming.length : 0;
  writeSetting(SETTING.allTags, [...new Set([...texts(readList(SETTING.allTags)), ...tags])]);
  return incoming!.length;
}

const present = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** Writes and applies each setting the backup holds; numbers are brought into the controls' ranges. */
function mergeSettings(settings: PelioPageParts['settings']): void {
  if (!isObject(settings)) return;
  const { coverMode, readingStrip, theme, fontSize, lineHeight, maxWidth, fontFamily, ttsVoice, hlStyle, defaultStorage } =
    settings as Partial<Record<BackupSettingField, unknown>>;
  if (present(defaultStorage)) writeSetting(SETTING.defaultStorage, defaultStorage);
  if (present(coverMode)) {
    writeSetting(SETTING.coverMode, coverMode);
    initCoverMode();
  }
  if (present(readingStrip)) {
    writeSetting(SETTING.readingStrip, readingStrip);
    runAction('setReadingStrip', readingStrip);
  }
  if (present(theme)) {
    writeSetting(SETTING.theme, theme);
    runAction('setTheme', theme);
  }
  const numbers: [unknown, string, (value: number) => number, 'fontSize' | 'lineHeight' | 'maxWidth'][] = [
    [fontSize, SETTING.fontSize, clampFontSize, 'fontSize'],
    [lineHeight, SETTING.lineHeight, clampLineHeight, 'lineHeight'],
    [maxWidth, SETTING.maxWidth, clampMaxWidth, 'maxWidth'],
  ];
  for (const [value, key, clamp, field] of numbers) {
    if (!present(value) || !Number.isFinite(Number(value))) continue;
    state[field] = clamp(Number(value));
    writeSetting(key, state[field]);
  }
  if (present(fontFamily)) {
    state.fontFamily = knownFamily(fontFamily);
    writeSetting(SETTING.fontFamily, state.fontFamily);
  }
  if (present(ttsVoice)) writeSetting(SETTING.ttsVoice, ttsVoice);
  if (present(hlStyle) && HL_STYLES.includes(hlStyle as HlStyle)) {
    writeSetting(SETTING.hlStyle, hlStyle);
    runAction('setHlStyle', hlStyle);
  }
  updateStorageUI();
}

function mergeReadingList(incoming: unknown[] | undefined): void {
  if (!Array.isArray(incoming) || incoming.length === 0) return;
  const list = readList<SavedItem>(SETTING.readingList);
  const keys = new Set(list.map(readingListKey));
  for (const item of incoming) {
    if (!isObject(item) || typeof item.source !== 'string') continue;
    const key = readingListKey(item as unknown as SavedItem);
    if (keys.has(key)) continue;
    keys.add(key);
    list.push(item as unknown as SavedItem);
  }
  writeSetting(SETTING.readingList, list);
  void updateReadlistCount().catch((error) => console.error('saved count refresh failed:', error));
}

function mergeNameLists(data: PelioPageParts): void {
  const subjects = [...texts(data.subjects), ...texts(data.bookSubjects)];
  if (subjects.length > 0) saveSubjectList([...getSubjectList(), ...subjects]);
  const local = getFolderList();
  const added = [...new Set(texts(data.folders))].filter((name) => !local.includes(name));
  if (added.length > 0) saveFolderList([...local, ...added]);
}

/**
 * Folds the page's parts of a checked backup into the settings map: the
 * missing highlights, bookmarks, saved items, tags, subjects and folders are
 * added (nothing local is removed or changed), the backup's labels and
 * settings replace the local ones. `books` is the count of new library
 * records core made. Then the views are refreshed.
 */
export function applyPelioData(data: PelioPageParts, books = 0): MergeResult {
  const { highlights, bookmarks } = mergeAnnotations(data);
  mergeLabels(data.hlLabels);
  const tags = mergeTags(data.allTags);
  mergeSettings(data.settings);
  mergeReadingList(data.readingList);
  mergeNameLists(data);
  void updateLibCount().catch((error) => console.error('library count refresh failed:', error));
  hooks.run('renderNotesPanel');
  refreshLibraryViews();
  return { books, highlights, bookmarks, tags };
}
