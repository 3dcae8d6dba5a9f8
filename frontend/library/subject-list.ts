import { SETTING, writeSetting } from '../platform/setting-keys';
import { readNameList } from './name-lists';

export const MAX_SUBJECTS_LISTED = 100;

/** Every subject used or added, in first-use order. */
export function getSubjectList(): string[] {
  return readNameList(SETTING.subjects);
}

/** Stored without duplicates and cut to the first 100. */
export function saveSubjectList(list: readonly string[]): void {
  writeSetting(SETTING.subjects, [...new Set(list)].slice(0, MAX_SUBJECTS_LISTED));
}

/** Adds a subject at the end; false when the list is full and it could not be added. */
export function addToSubjectList(subject: string): boolean {
  const list = getSubjectList();
  if (list.includes(subject)) return true;
  if (list.length >= MAX_SUBJECTS_LISTED) return false;
  saveSubjectList([...list, subject]);
  return true;
}
