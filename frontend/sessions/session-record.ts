/** One finished reading session of a book, as stored. */
export interface SessionRecord {
  /** Start, milliseconds since the epoch. */
  date: number;
  /** Whole minutes, rounded to the nearest. */
  duration: number;
  startPage: number;
  endPage: number;
  pages: number;
  bookTitle: string;
}

/** At most this many sessions are kept per book. */
export const MAX_SESSIONS_PER_BOOK = 20;

export const minutesOf = (elapsedMs: number): number => Math.round(Math.max(0, elapsedMs) / 60_000);

export function makeRecord(
  date: number,
  elapsedMs: number,
  startPage: number,
  endPage: number,
  bookTitle: string,
): SessionRecord {
  return { date, duration: minutesOf(elapsedMs), startPage, endPage, pages: Math.abs(endPage - startPage), bookTitle };
}

const isWhole = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function asRecord(value: unknown): SessionRecord | null {
  if (!value || typeof value !== 'object') return null;
  const entry = value as Record<string, unknown>;
  if (!isWhole(entry.date)) return null;
  const number = (key: string) => (isWhole(entry[key]) ? (entry[key] as number) : 0);
  return {
    date: entry.date,
    duration: number('duration'),
    startPage: number('startPage'),
    endPage: number('endPage'),
    pages: number('pages'),
    bookTitle: typeof entry.bookTitle === 'string' ? entry.bookTitle : '',
  };
}

/** The sessions stored under one key, or null when the text is not a list of them. */
export function parseSessions(text: string | null): SessionRecord[] | null {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(value)) return null;
  return value.map(asRecord).filter((record): record is SessionRecord => record !== null);
}

/** The record first, then the older ones, keeping the newest MAX_SESSIONS_PER_BOOK. */
export function withSession(stored: SessionRecord[], record: SessionRecord): SessionRecord[] {
  return [record, ...stored].slice(0, MAX_SESSIONS_PER_BOOK);
}
