import { SESSION_PREFIX, sessionKey, writeSetting } from '../platform/setting-keys';
import { PelioSettings, settingsMap } from '../platform/settings';
import { state } from '../shared/state';
import { makeRecord, parseSessions, withSession } from './session-record';
import type { SessionEntry } from './session-texts';

export const SESSION_REFRESH_MS = 10_000;

declare global {
  interface Window {
    /** Installed by cloud sync: a debounced push after a finished session. */
    pelioCloudScheduleSync?: () => void;
  }
}

interface RunningSession {
  /** Wall-clock start, stored as the session's date. */
  date: number;
  /** Monotonic start: elapsed time never goes negative or jumps with the clock. */
  startedAt: number;
  startPage: number;
  timer: ReturnType<typeof setInterval>;
}

let running: RunningSession | null = null;
let listChanged: () => void = () => undefined;

/** What rebuilds the list when a session starts, ends or ticks. */
export function onSessionsChanged(rebuild: () => void): void {
  listChanged = rebuild;
}

/** The library id of the open book, else its file name. */
export function currentSessionBookKey(): string {
  return state._libId || state.fileName;
}

/**
 * The page the open settles on: a resume page handed to the open is where
 * the reader is about to jump, so the jump is not counted as reading.
 */
function settledPage(): number {
  const resume = state._resumePage ?? 0;
  if (resume > 1) return state.totalPages > 0 ? Math.min(resume, state.totalPages) : resume;
  return state.currentPage;
}

export function startSession(): void {
  if (running) return;
  running = {
    date: Date.now(),
    startedAt: performance.now(),
    startPage: settledPage(),
    timer: setInterval(() => listChanged(), SESSION_REFRESH_MS),
  };
  listChanged();
}

export function endSession(): void {
  if (!running) return;
  const session = running;
  running = null;
  clearInterval(session.timer);
  const key = sessionKey(currentSessionBookKey());
  const record = makeRecord(
    session.date,
    performance.now() - session.startedAt,
    session.startPage,
    state.currentPage,
    state.bookTitle || state.fileName || '',
  );
  let stored = parseSessions(PelioSettings.get(key)) ?? [];
  stored = withSession(stored, record);
  writeSetting(key, stored);
  listChanged();
  try {
    window.pelioCloudScheduleSync?.();
  } catch (error) {
    console.error('scheduling cloud sync failed:', error);
  }
}

export function isSessionRunning(): boolean {
  return running !== null;
}

/** The running session as a list entry, or null. */
export function liveEntry(): SessionEntry | null {
  if (!running) return null;
  const elapsed = performance.now() - running.startedAt;
  const endPage = state.currentPage;
  return {
    date: running.date,
    duration: Math.max(1, Math.round(elapsed / 60_000)),
    startPage: running.startPage,
    endPage,
    pages: Math.abs(endPage - running.startPage),
    bookTitle: state.bookTitle || state.fileName || 'Current book',
    bookKey: currentSessionBookKey(),
    live: true,
  };
}

/**
 * Every stored session of every book, newest first. A key whose value is
 * not a list of sessions is skipped; the other books still show.
 */
export function storedSessions(): SessionEntry[] {
  const map = settingsMap();
  const entries: SessionEntry[] = [];
  for (let i = 0; i < map.length; i++) {
    const key = map.key(i);
    if (!key?.startsWith(SESSION_PREFIX)) continue;
    const records = parseSessions(map.getItem(key));
    if (!records) {
      console.warn(`unreadable sessions under ${key} skipped`);
      continue;
    }
    const bookKey = key.slice(SESSION_PREFIX.length);
    for (const record of records) entries.push({ ...record, bookKey });
  }
  return entries.sort((a, b) => b.date - a.date);
}
