import { PelioSettings } from '../platform/settings';
import { readJson, writeSetting } from '../platform/setting-keys';

/**
 * A stored list of names. Anything but a JSON list reads as empty, entries
 * that are not text are dropped, and a damaged value is written back
 * repaired so it is read cleanly next time.
 */
export function readNameList(key: string): string[] {
  const stored = readJson(key);
  const names = Array.isArray(stored) ? stored.filter((name): name is string => typeof name === 'string') : [];
  const damaged = Array.isArray(stored) ? names.length !== stored.length : PelioSettings.get(key) !== null;
  if (damaged) writeSetting(key, names);
  return names;
}

const LONG_NAME = 80;

/** A user's name for a message: in straight double quotes, cut to a readable length. */
export function quoted(name: string): string {
  return `"${name.length > LONG_NAME ? `${name.slice(0, LONG_NAME - 1)}…` : name}"`;
}
