import type { SessionRecord } from './session-record';

/** A row of the list: a stored session, or the running one (`live`). */
export interface SessionEntry extends SessionRecord {
  bookKey: string;
  live?: boolean;
}

export const MAX_TITLE = 28;

const dayStart = (time: number): number => {
  const day = new Date(time);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
};

/** "Now", "Today", "Yesterday" or the short month and day; stored sessions add the local time. */
export function dateText(entry: SessionEntry, now: number = Date.now()): string {
  if (entry.live) return 'Now';
  const today = dayStart(now);
  const yesterday = new Date(today);
  yesterday.setDate(yesterday.getDate() - 1);
  const start = dayStart(entry.date);
  const date = new Date(entry.date);
  const day =
    start === today
      ? 'Today'
      : start === yesterday.getTime()
        ? 'Yesterday'
        : date.toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
  return `${day} ${date.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' })}`;
}

export function durationText(minutes: number): string {
  return minutes >= 60 ? `${Math.floor(minutes / 60)}h ${minutes % 60}m` : `${minutes} min`;
}

export function pageText(entry: SessionEntry): string {
  return entry.pages > 0 ? ` · p.${entry.endPage}` : '';
}

/** The record's title, else the library's title for its key, else the key; long ones are cut. */
export function entryTitle(entry: SessionEntry, libraryTitle: string | undefined): string {
  const title = entry.bookTitle || libraryTitle || entry.bookKey || 'Unknown book';
  return title.length > MAX_TITLE ? `${title.slice(0, MAX_TITLE - 2)}…` : title;
}
