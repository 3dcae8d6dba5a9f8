import { readList, SETTING, writeSetting } from '../platform/setting-keys';
import { element } from '../shell/dom';

/** A book or paper saved from a catalogue card. */
export interface SavedItem {
  source: string;
  id?: string | null;
  title?: string | null;
  authors?: string[];
  year?: number | string | null;
  venue?: string | null;
  pdfUrl?: string | null;
  absUrl?: string | null;
  url?: string | null;
  epubUrl?: string | null;
  cover?: string | null;
  savedAt?: number;
}

const KEY_FIELDS = ['id', 'url', 'absUrl', 'pdfUrl', 'title'] as const;

/** Two items are the same when their keys match. */
export function readingListKey(item: SavedItem): string {
  const first = KEY_FIELDS.map((field) => item[field]).find((value) => typeof value === 'string' && value !== '');
  return `${item.source}:${String(first ?? '').slice(0, 200)}`;
}

const isSavedItem = (value: unknown): value is SavedItem =>
  typeof value === 'object' && value !== null && typeof (value as SavedItem).source === 'string';

export function getReadingList(): SavedItem[] {
  return readList<unknown>(SETTING.readingList).filter(isSavedItem);
}

const listeners = new Set<() => void>();
/** Runs after every change to the saved items. */
export function onReadingListChanged(listener: () => void): void {
  listeners.add(listener);
}

export function saveReadingList(list: readonly SavedItem[]): void {
  writeSetting(SETTING.readingList, list);
  for (const listener of listeners) listener();
}

export function isInReadingList(item: SavedItem): boolean {
  const key = readingListKey(item);
  return getReadingList().some((saved) => readingListKey(saved) === key);
}

/** Removes the item when saved, else saves a copy stamped now. Returns true when it was added. */
export function toggleReadingListItem(item: SavedItem, now = Date.now()): boolean {
  const key = readingListKey(item);
  const list = getReadingList();
  const kept = list.filter((saved) => readingListKey(saved) !== key);
  const added = kept.length === list.length;
  saveReadingList(added ? [...list, { ...item, savedAt: now }] : kept);
  for (const heart of document.querySelectorAll<HTMLElement>('.heart-btn')) {
    if (heart.dataset.key === key) paintHeart(heart, added);
  }
  return added;
}

export function clearReadingList(): void {
  saveReadingList([]);
}

function paintHeart(heart: HTMLElement, saved: boolean): void {
  heart.textContent = saved ? '♥' : '♡';
  heart.title = saved ? 'Remove from Saved' : 'Save to ★ Saved tab';
  heart.classList.toggle('saved', saved);
}

/** The heart on a catalogue card that saves or unsaves its item. */
export function buildHeartBtn(item: SavedItem): HTMLButtonElement {
  const heart = element('button', 'heart-btn');
  heart.type = 'button';
  heart.dataset.key = readingListKey(item);
  paintHeart(heart, isInReadingList(item));
  heart.addEventListener('click', (event) => {
    event.stopPropagation();
    toggleReadingListItem(item);
  });
  return heart;
}
