export type ShareKind = 'progress' | 'highlight' | 'quote' | 'stats';

export const APP_SHARE_TEXT =
  "📚 I've been using Pelio Reader — a free, private, browser-based reader for PDFs, EPUBs & more. NLP analysis, highlights, cross-book search, no signup. Check it out!";

const SHARE_CUT = 240;
const QUOTE_WINDOW = 600;
const QUOTE_FALLBACK = 200;
const WORDS_PER_MINUTE = 238;
/** A run of at least 30 characters without sentence ends, ending in one. */
const SENTENCE_RUN = /[^.!?]{30,}[.!?]/g;

/** What the share texts are made from, as the reader state holds it. */
export interface ShareFacts {
  title: string;
  page: number;
  pages: number;
  words: number;
  fkGrade: number | null;
  highlights: readonly string[];
  fullText: string;
}

function progressText(f: ShareFacts): string {
  const percent = f.pages > 0 ? Math.round((100 * f.page) / f.pages) : 0;
  const thousands = Math.round(f.words / 1000);
  return `📖 ${percent}% through "${f.title}"${thousands > 0 ? ` (${thousands}k words)` : ''} — reading with Pelio Reader`;
}

function highlightText(f: ShareFacts): string {
  if (f.highlights.length === 0) return progressText(f);
  const longest = f.highlights.reduce((best, text) => (text.length > best.length ? text : best));
  const flat = longest.replace(/\r\n|\r|\n/g, ' ').trim();
  const cut = flat.length > SHARE_CUT;
  return `"${cut ? flat.slice(0, SHARE_CUT) : flat}${cut ? '…' : ''}"\n\n— ${f.title}`;
}

function quoteText(f: ShareFacts): string {
  if (!f.fullText || f.pages <= 0) return progressText(f);
  const start = Math.floor(((f.page - 1) / f.pages) * f.fullText.length);
  const chunk = f.fullText.slice(start, start + QUOTE_WINDOW);
  let best = '';
  for (const match of chunk.matchAll(SENTENCE_RUN)) if (match[0].length > best.length) best = match[0];
  const quote = (best || chunk.slice(0, QUOTE_FALLBACK)).trim().slice(0, SHARE_CUT);
  return `"${quote}" — ${f.title}`;
}

/** Minutes as "1h 5m" from an hour on, else "45m". */
export function readTime(minutes: number): string {
  return minutes >= 60 ? `${Math.floor(minutes / 60)}h ${minutes % 60}m` : `${minutes}m`;
}

function statsText(f: ShareFacts): string {
  const grade = f.fkGrade != null && Number.isFinite(f.fkGrade) ? `, grade ${f.fkGrade.toFixed(1)}` : '';
  const count = f.highlights.length;
  const marks = count > 0 ? `, ${count} highlight${count === 1 ? '' : 's'}` : '';
  const time = readTime(Math.round(f.words / WORDS_PER_MINUTE));
  return `📚 "${f.title}": ${f.words.toLocaleString()} words${grade}, ~${time} read time${marks} — Pelio Reader`;
}

/** The text shared for a reading moment. */
export function shareTextFor(kind: ShareKind, facts: ShareFacts): string {
  switch (kind) {
    case 'highlight':
      return highlightText(facts);
    case 'quote':
      return quoteText(facts);
    case 'stats':
      return statsText(facts);
    default:
      return progressText(facts);
  }
}
