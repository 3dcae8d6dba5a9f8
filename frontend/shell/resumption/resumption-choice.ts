import { timeAgo } from '../../library/time-ago';
import { cleanFileName } from '../../reader/titles';

/** The fields of a library record the card needs. */
export interface ResumableBook {
  id: string;
  name: string;
  title?: string | null;
  lastPage?: number;
  totalPages?: number;
  lastOpened?: number;
}

/** A book opened more recently than this is still fresh in mind: no card. */
export const RECENT_MS = 60_000;
const TITLE_LIMIT = 32;
const TITLE_CUT = 30;

/** The book to offer: the most recently opened one read past page 1, unless opened within the last minute. */
export function pickResumption<T extends ResumableBook>(books: readonly T[], now = Date.now()): T | null {
  let latest: T | null = null;
  for (const book of books) {
    if (!((book.lastPage ?? 0) > 1 && (book.totalPages ?? 0) > 0)) continue;
    if (!latest || (book.lastOpened ?? 0) > (latest.lastOpened ?? 0)) latest = book;
  }
  if (!latest || now - (latest.lastOpened ?? 0) < RECENT_MS) return null;
  return latest;
}

/** The card's two lines: the title (cut to 30 characters and "…" past 32), and the place and time. */
export function resumptionText(book: ResumableBook, now = Date.now()): { title: string; detail: string } {
  const full = book.title || cleanFileName(book.name);
  const title = full.length > TITLE_LIMIT ? `${full.slice(0, TITLE_CUT)}…` : full;
  const lastPage = book.lastPage ?? 1;
  const totalPages = book.totalPages ?? 1;
  const percent = Math.round((lastPage / totalPages) * 100);
  return { title, detail: `p.${lastPage}/${totalPages} · ${percent}% · ${timeAgo(book.lastOpened ?? 0, now)}` };
}
