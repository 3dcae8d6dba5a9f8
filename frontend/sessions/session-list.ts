import { libTitles } from '../platform/library';
import { openFromLibrary } from '../library/open-from-library';
import { byId, element } from '../shell/dom';
import { currentSessionBookKey, liveEntry, storedSessions } from './sessions';
import { dateText, durationText, entryTitle, pageText, type SessionEntry } from './session-texts';

export const MAX_LISTED = 20;
export const MSG_NO_SESSIONS = 'No sessions yet — open a book to begin';
export const MSG_LOAD_FAILED = 'Could not load sessions';

/** Each rebuild gets a number; a slower older one never writes over a newer one. */
let rebuild = 0;

const isCollapsed = () => byId('sessions-section').classList.contains('collapsed');

function note(text: string): HTMLElement {
  return element('p', 'session-empty', text);
}

/**
 * The running session whose dot has pulsed. The dot pulses a few times when
 * its session first shows and then stays still: an endless animation keeps
 * the web view drawing every frame for as long as a book is open, which costs
 * power and slows every input event on a machine without a GPU.
 */
let pulsedSession: string | null = null;

function liveDot(entry: SessionEntry): HTMLElement {
  const dot = element('span', 'session-live-dot');
  const session = `${entry.bookKey}:${entry.date}`;
  if (session !== pulsedSession) {
    pulsedSession = session;
    dot.classList.add('pulsing');
  }
  return dot;
}

function titleRow(entry: SessionEntry, title: string): HTMLElement {
  if (entry.bookKey === currentSessionBookKey()) {
    const row = element('div', 'session-book current');
    if (entry.live) row.append(liveDot(entry));
    row.append(element('span', 'session-book-title', title));
    return row;
  }
  const row = element('button', 'session-book');
  row.type = 'button';
  row.title = `Open ${title}`;
  const icon = element('span', 'icon icon-book');
  icon.setAttribute('aria-hidden', 'true');
  row.append(icon, element('span', 'session-book-title', title));
  row.addEventListener('click', () => void openFromLibrary(entry.bookKey));
  return row;
}

function sessionRow(entry: SessionEntry, now: number): HTMLElement {
  const row = element('div', entry.live ? 'session-row live' : 'session-row');
  row.append(element('span', 'session-date', dateText(entry, now)), element('span', 'session-meta', durationText(entry.duration) + pageText(entry)));
  return row;
}

/**
 * The entries (newest first) gathered by book: books in the order of their
 * newest entry, each book's entries in their own order. A title row stands
 * only above its book's first row, so every row below it must be that book's.
 */
export function byBook(entries: readonly SessionEntry[]): SessionEntry[][] {
  const books = new Map<string, SessionEntry[]>();
  for (const entry of entries) {
    const book = books.get(entry.bookKey);
    if (book) book.push(entry);
    else books.set(entry.bookKey, [entry]);
  }
  return [...books.values()];
}

/** The rows of the list for these entries (at most MAX_LISTED), each book's under its title, titles looked up by key. */
export function sessionRows(entries: SessionEntry[], titles: Record<string, string>, now: number): HTMLElement[] {
  return byBook(entries.slice(0, MAX_LISTED)).flatMap((book) => {
    const newest = book[0]!;
    return [titleRow(newest, entryTitle(newest, titles[newest.bookKey])), ...book.map((entry) => sessionRow(entry, now))];
  });
}

/** Rebuilds the "Recent sessions" list: the running session first, then every book's, newest first. */
export async function renderSessionList(): Promise<void> {
  const generation = ++rebuild;
  const list = byId('session-list');
  if (isCollapsed()) return;
  const live = liveEntry();
  const entries = [...(live ? [live] : []), ...storedSessions()].slice(0, MAX_LISTED);
  if (entries.length === 0) {
    list.replaceChildren(note(MSG_NO_SESSIONS));
    return;
  }
  let titles: Record<string, string>;
  try {
    titles = await libTitles([...new Set(entries.map((entry) => entry.bookKey))]);
  } catch (error) {
    console.error('session titles could not be read:', error);
    if (generation === rebuild) list.replaceChildren(note(MSG_LOAD_FAILED));
    return;
  }
  if (generation !== rebuild) return;
  list.replaceChildren(...sessionRows(entries, titles, Date.now()));
}

export function loadSessions(): void {
  void renderSessionList();
}

/** Collapses or expands the section; expanding rebuilds the list. */
export function toggleSessionsPanel(): void {
  const section = byId('sessions-section');
  const collapsed = section.classList.toggle('collapsed');
  section.querySelector('.sessions-head')?.setAttribute('aria-expanded', String(!collapsed));
  if (!collapsed) void renderSessionList();
}
