import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createReaderState, state } from '../../frontend/shared/state';
import { renderSessionList, MSG_LOAD_FAILED, MSG_NO_SESSIONS, toggleSessionsPanel } from '../../frontend/sessions/session-list';
import { MAX_SESSIONS_PER_BOOK, type SessionRecord } from '../../frontend/sessions/session-record';
import { endSession, onSessionsChanged, startSession } from '../../frontend/sessions/sessions';
import { dateText, durationText, entryTitle, pageText } from '../../frontend/sessions/session-texts';
import { installSettingsMirror } from '../../frontend/bridge/settings-mirror';
import { onBeforeClose, runBeforeClose } from '../../frontend/bridge/before-close';
import { hostAnswering, type CommandHandler } from './host-channel';

const MINUTE = 60_000;
let clock = 0;

function answering(extra: Record<string, CommandHandler> = {}, titles: Record<string, string> = {}) {
  return hostAnswering({
    lib_titles: (args) => Object.fromEntries((args.keys as string[]).filter((key) => key in titles).map((key) => [key, titles[key]])),
    ...extra,
  });
}

function openBook(fields: Partial<typeof state>): void {
  Object.assign(state, createReaderState(), { fileName: 'book.pdf', bookTitle: 'A Book', totalPages: 300 }, fields);
}

/** A session of `minutes` from `fromPage` to `toPage`, stored through the real start and end. */
function readFor(minutes: number, fromPage: number, toPage: number): void {
  state.currentPage = fromPage;
  startSession();
  clock += minutes * MINUTE;
  state.currentPage = toPage;
  endSession();
}

const stored = (key: string) => JSON.parse(localStorage.getItem(`pelio_sess_${key}`) ?? '[]') as SessionRecord[];
const rows = () =>
  [...document.querySelectorAll('#session-list > *')].map((row) =>
    row.classList.contains('session-row')
      ? `${row.querySelector('.session-date')!.textContent} | ${row.querySelector('.session-meta')!.textContent}`
      : `# ${row.textContent}`,
  );

beforeEach(() => {
  localStorage.clear();
  document.body.innerHTML =
    '<section id="sessions-section"><button class="sessions-head"></button><div id="session-list"></div></section><div id="toast"></div>';
  clock = 1_000_000;
  vi.spyOn(performance, 'now').mockImplementation(() => clock);
  onSessionsChanged(() => undefined);
  openBook({});
  answering();
});
afterEach(() => {
  endSession();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('session records', () => {
  it('stores one record per session, newest first, keeping twenty per book', () => {
    for (let i = 1; i <= MAX_SESSIONS_PER_BOOK + 1; i++) readFor(i, 1, 1 + i);
    const list = stored('book.pdf');
    expect(list).toHaveLength(MAX_SESSIONS_PER_BOOK);
    expect(list[0]).toMatchObject({ duration: 21, startPage: 1, endPage: 22, pages: 21, bookTitle: 'A Book' });
    expect(list.at(-1)).toMatchObject({ duration: 2 }); // the first session was dropped
  });

  it('keys by library id, else file name; a quick switch stores 0 minutes', () => {
    readFor(0.4, 3, 3);
    openBook({ _libId: 'lib-7', fileName: 'other.epub', bookTitle: '' });
    readFor(95, 10, 4);
    expect(stored('book.pdf')).toEqual([expect.objectContaining({ duration: 0, pages: 0 })]);
    expect(stored('lib-7')).toEqual([expect.objectContaining({ duration: 95, pages: 6, bookTitle: 'other.epub' })]);
  });

  it('does not count the resume jump as reading', () => {
    openBook({ _resumePage: 200, currentPage: 1 });
    startSession();
    state._resumePage = null;
    state.currentPage = 200; // the jump
    clock += 5 * MINUTE;
    state.currentPage = 203;
    endSession();
    expect(stored('book.pdf')[0]).toMatchObject({ startPage: 200, endPage: 203, pages: 3 });
  });

  it('measures time on the monotonic clock, whatever the wall clock does', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 5, 1, 12, 0));
    startSession();
    vi.setSystemTime(new Date(2026, 4, 1)); // the wall clock jumps back a month
    clock += 2 * MINUTE;
    endSession();
    expect(stored('book.pdf')[0]).toMatchObject({ duration: 2, date: new Date(2026, 5, 1, 12, 0).getTime() });
  });

  it('asks cloud sync to run after a session when it is installed', () => {
    const sync = vi.fn();
    window.pelioCloudScheduleSync = sync;
    readFor(1, 1, 2);
    delete window.pelioCloudScheduleSync;
    expect(sync).toHaveBeenCalledTimes(1);
  });
});

describe('row texts', () => {
  const now = new Date(2026, 2, 15, 18, 30).getTime();
  const entry = (fields: Partial<SessionRecord> & { live?: boolean }) => ({
    date: now,
    duration: 0,
    startPage: 4,
    endPage: 4,
    pages: 0,
    bookTitle: '',
    bookKey: 'k',
    ...fields,
  });
  const time = (date: Date) => date.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
  it.each([
    ['running', entry({ live: true, duration: 1 }), 'Now', '1 min'],
    ['today, 0 min', entry({ date: new Date(2026, 2, 15, 0, 5).getTime() }), `Today ${time(new Date(2026, 2, 15, 0, 5))}`, '0 min'],
    ['yesterday, 95 min', entry({ date: new Date(2026, 2, 14, 23, 59).getTime(), duration: 95, endPage: 9, pages: 5 }), `Yesterday ${time(new Date(2026, 2, 14, 23, 59))}`, '1h 35m · p.9'],
    ['earlier, exactly an hour', entry({ date: new Date(2026, 0, 2, 9, 7).getTime(), duration: 60 }), `${new Date(2026, 0, 2).toLocaleDateString(undefined, { month: 'short', day: 'numeric' })} ${time(new Date(2026, 0, 2, 9, 7))}`, '1h 0m'],
  ])('%s', (_name, row, date, meta) => {
    expect(dateText(row, now)).toBe(date);
    expect(durationText(row.duration) + pageText(row)).toBe(meta);
  });

  it.each([
    ['own title', { bookTitle: 'Moby Dick' }, 'Lib', 'Moby Dick'],
    ['library title', { bookTitle: '' }, 'From Library', 'From Library'],
    ['the key', { bookTitle: '', bookKey: 'notes.txt' }, undefined, 'notes.txt'],
    ['nothing at all', { bookTitle: '', bookKey: '' }, undefined, 'Unknown book'],
    ['cut at 28', { bookTitle: 'A Very Long Title That Goes On' }, undefined, 'A Very Long Title That Goe…'],
  ])('title: %s', (_name, fields, libraryTitle, expected) => {
    expect(entryTitle(entry(fields), libraryTitle)).toBe(expected);
  });
});

describe('the list', () => {
  it('shows the running session first with the current book in its own row, then stored ones by book', async () => {
    localStorage.setItem('pelio_sess_lib-2', JSON.stringify([{ date: Date.now() - 1000, duration: 5, startPage: 1, endPage: 1, pages: 0, bookTitle: '' }]));
    localStorage.setItem('pelio_sess_lost.txt', JSON.stringify([{ date: Date.now() - 2000, duration: 3, startPage: 1, endPage: 2, pages: 1, bookTitle: '' }]));
    const calls = answering({}, { 'lib-2': 'Second Book' });
    clock += 20_000;
    startSession();
    await renderSessionList();
    const shown = rows();
    expect(shown[0]).toBe('# A Book');
    expect(shown[1]).toBe('Now | 1 min');
    expect(shown[2]).toBe('# Second Book');
    expect(shown[3]).toMatch(/^Today .* \| 5 min$/);
    expect(shown[4]).toBe('# lost.txt');
    expect(shown[5]).toMatch(/^Today .* \| 3 min · p\.2$/);
    expect(document.querySelector('.session-book.current .session-live-dot')).not.toBeNull();
    expect(calls.map((call) => call.cmd)).toEqual(['lib_titles']);
  });

  it("lists every row under its own book's title when two books' sessions interleave", async () => {
    const session = (minutesAgo: number, duration: number, bookTitle: string) =>
      ({ date: Date.now() - minutesAgo * MINUTE, duration, startPage: 1, endPage: 1, pages: 0, bookTitle }) satisfies SessionRecord;
    localStorage.setItem('pelio_sess_dracula', JSON.stringify([session(10, 4, 'Dracula'), session(30, 6, 'Dracula')]));
    localStorage.setItem('pelio_sess_think', JSON.stringify([session(20, 5, 'Thinkpython2'), session(40, 7, 'Thinkpython2')]));
    openBook({ _libId: 'dracula', bookTitle: 'Dracula' });
    startSession();
    await renderSessionList();
    const durations = rows().map((row) => (row.startsWith('#') ? row : row.split(' | ')[1]));
    expect(durations).toEqual(['# Dracula', '1 min', '4 min', '6 min', '# Thinkpython2', '5 min', '7 min']);
  });

  it('skips an unreadable entry and still lists every other book', async () => {
    localStorage.setItem('pelio_sess_broken', '{not json');
    localStorage.setItem('pelio_sess_object', '{"date": 5}');
    localStorage.setItem('pelio_sess_fine', JSON.stringify([{ date: Date.now(), duration: 2, startPage: 1, endPage: 1, pages: 0, bookTitle: 'Fine' }, 'junk']));
    await renderSessionList();
    expect(rows()).toEqual(['# Fine', expect.stringMatching(/^Today .* \| 2 min$/)]);
    // Writing to an unreadable entry replaces it.
    openBook({ fileName: 'broken', bookTitle: 'Broken' });
    readFor(1, 1, 1);
    expect(stored('broken')).toHaveLength(1);
  });

  it('says so when there is nothing, and when titles cannot be read', async () => {
    await renderSessionList();
    expect(rows()).toEqual([`# ${MSG_NO_SESSIONS}`]);
    answering({ lib_titles: () => Promise.reject(new Error('database locked')) });
    startSession();
    await renderSessionList();
    expect(rows()).toEqual([`# ${MSG_LOAD_FAILED}`]);
  });

  it('never lets an older, slower rebuild overwrite a newer one', async () => {
    localStorage.setItem('pelio_sess_lib-9', JSON.stringify([{ date: 1, duration: 2, startPage: 1, endPage: 1, pages: 0, bookTitle: '' }]));
    let releaseSlow: () => void = () => undefined;
    let first = true;
    answering({
      lib_titles: async () => {
        if (!first) return { 'lib-9': 'Newer' };
        first = false;
        await new Promise<void>((resolve) => (releaseSlow = resolve));
        return { 'lib-9': 'Older' };
      },
    });
    const slow = renderSessionList();
    await renderSessionList();
    releaseSlow();
    await slow;
    expect(rows()[0]).toBe('# Newer');
  });

  it('collapses to its title and rebuilds on expanding', async () => {
    startSession();
    toggleSessionsPanel();
    await renderSessionList();
    expect(rows()).toEqual([]);
    toggleSessionsPanel();
    await vi.waitFor(() => expect(rows()[0]).toBe('# A Book'));
  });
});

describe('closing the window', () => {
  it('stores the running session and waits until the settings file has it', async () => {
    const written: string[] = [];
    let releaseWrite: () => void = () => undefined;
    let writing = false;
    hostAnswering({
      store_load: () => ({}),
      store_set: async (args) => {
        writing = true;
        await new Promise<void>((resolve) => (releaseWrite = resolve));
        written.push(args.key as string);
      },
      store_save: () => null,
      lib_titles: () => ({}),
    });
    installSettingsMirror();
    onBeforeClose(endSession);
    startSession();
    clock += 3 * MINUTE;
    let closed = false;
    const closing = runBeforeClose().then(() => (closed = true));
    await vi.waitFor(() => expect(writing).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(closed).toBe(false);
    releaseWrite();
    await closing;
    expect(written).toEqual(['pelio_sess_book.pdf']);
  });
});
