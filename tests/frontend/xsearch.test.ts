import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LibraryRecord } from '../../frontend/platform/library';
import { state } from '../../frontend/shared/state';
import { closeXSearch, openXSearch, runXSearch } from '../../frontend/xsearch/xsearch';
import { pageOfHit, resultsStatus, type BookHits } from '../../frontend/xsearch/xsearch-results';
import { hostAnswering, type CommandHandler } from './host-channel';

type OpenOptions = { page?: number; mark?: { query: string; page: number } };
const opened = vi.hoisted(() => [] as [string, OpenOptions][]);
vi.mock('../../frontend/library/open-from-library', () => ({
  openFromLibrary: async (id: string, options: OpenOptions = {}) => void opened.push([id, options]),
}));
const shownPages = vi.hoisted(() => [] as number[]);
vi.mock('../../frontend/reader/navigation', () => ({ goToPage: (page: number) => void shownPages.push(page) }));

const records: LibraryRecord[] = [
  { id: 'moby', name: 'moby-dick.txt', title: 'Moby Dick', totalPages: 200 } as LibraryRecord,
  { id: 'emma', name: 'emma_austen.txt', totalPages: 0 } as LibraryRecord,
];

const hit = (sentence: string, fraction: number, ranges: { start: number; length: number }[] = [], page: number | null = null) => ({
  sentence,
  position: 0,
  fraction,
  page,
  ranges,
});

const text = (id: string) => document.getElementById(id)?.textContent;

function host(search: CommandHandler, extra: Record<string, CommandHandler> = {}) {
  return hostAnswering({ lib_get_all: () => records, ft_sentence_search: search, ...extra });
}

beforeEach(() => {
  state.fullText = '';
  state.fileName = '';
  state._libId = null;
  state.fileType = null;
  state.txtPages = [];
  state._hitMark = null;
  openXSearch();
});

describe('search across the library', () => {
  it('ignores a one-character query without asking core', async () => {
    const calls = host(() => []);
    await runXSearch('w');
    expect(text('xs-status')).toBe('Type to search your library');
    expect(calls).toEqual([]);
  });

  it('lists hits per book with counts, places and emphasis built from text', async () => {
    const books: BookHits[] = [
      { id: 'moby', length: 1000, hits: [hit('The <b>whale</b> was white.', 0.4, [{ start: 7, length: 5 }]), hit('A whale again, far away.', 0.9)] },
      { id: 'emma', length: 10, hits: [hit('Emma saw no WHALE at all today.', 0.256, [{ start: 12, length: 5 }])] },
      { id: 'not-in-library', length: 10, hits: [hit('A removed book about a whale.', 0.5)] },
    ];
    const calls = host(() => books);
    await runXSearch('whale');
    expect(calls[1]).toMatchObject({ cmd: 'ft_sentence_search', args: { query: 'whale', ids: ['moby', 'emma'], current: null } });
    expect(text('xs-status')).toBe('3 results in 2 books');
    const titles = [...document.querySelectorAll('.xs-book-header')].map((header) => header.textContent);
    expect(titles).toEqual(['📖Moby Dick(2)', '📖Emma Austen(1)']);
    const places = [...document.querySelectorAll('.xs-hit-loc')].map((loc) => loc.textContent);
    expect(places).toEqual(['p. 80', 'p. 180', '26%']);
    const first = document.querySelector('.xs-hit-text')!;
    expect(first.querySelector('b')).toBeNull();
    expect(first.querySelector('mark')?.textContent).toBe('whale');
    expect(first.textContent).toBe('The <b>whale</b> was white.');
  });

  it('searches the open document first, under "current" when it has no library id, and marks the chosen hit on its page', async () => {
    state.fullText = 'Call me Ishmael, said the sailor. To the whale he spoke of the sea.';
    state.fileName = 'notes.txt';
    state.fileType = 'txt';
    state.txtPages = ['Call me Ishmael, said the sailor. ', 'To the whale he spoke of the sea.'];
    state.totalPages = 4;
    const calls = host((args) => [{ id: (args.current as { id: string }).id, length: 40, hits: [hit(state.fullText, 0.2, [], 2)] }]);
    await runXSearch('whale');
    expect(calls[1]!.args.current).toEqual({ id: 'current', text: state.fullText, pageOffsets: [0, 34] });
    expect(text('xs-status')).toBe('1 result in 1 book');
    expect(text('xs-results')).toContain('p. 2');
    (document.querySelector('.xs-hit') as HTMLElement).click();
    expect(shownPages.at(-1)).toBe(2);
    expect(state._hitMark).toEqual({ query: 'whale', page: 2 });
  });

  it("opens another book with the hit's page handed to its open, and moves through hits with the keys", async () => {
    host(() => [
      { id: 'moby', length: 100, hits: [hit('The first whale sentence is here.', 0.1), hit('The second whale sentence is here.', 0.4, [], 81)] },
      { id: 'emma', length: 100, hits: [hit('A whale in Highbury would be news.', 0.5)] },
    ]);
    await runXSearch('whale');
    const input = document.getElementById('xsearch-input')!;
    const press = (key: string) => input.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    press('ArrowDown');
    press('ArrowDown');
    expect(document.querySelector('.xs-hit.active')?.textContent).toBe('p. 81The second whale sentence is here.');
    press('Enter');
    expect(opened).toEqual([['moby', { page: 81, mark: { query: 'whale', page: 81 } }]]);
    expect(document.getElementById('xsearch-modal')!.classList.contains('hidden')).toBe(true);

    openXSearch();
    await runXSearch('whale');
    press('ArrowUp');
    press('Enter');
    expect(opened[1]).toEqual(['emma', {}]);
  });

  it('says so when nothing matches and when the library cannot be read', async () => {
    host(() => []);
    await runXSearch('kraken');
    expect(text('xs-status')).toBe('No results');
    expect(text('xs-results')).toBe('No results for "kraken"');

    host(() => [], { lib_get_all: () => Promise.reject(new Error('disk gone')) });
    await runXSearch('kraken');
    expect(text('xs-status')).toBe('Library unavailable');
  });

  it('never lets an older, slower search replace a newer one', async () => {
    let releaseSlow: (() => void) | null = null;
    host(async (args) => {
      if (args.query === 'whale') await new Promise<void>((resolve) => (releaseSlow = resolve));
      return [{ id: 'moby', length: 10, hits: [hit(`About the ${args.query as string} here and now.`, 0.1)] }];
    });
    const slow = runXSearch('whale');
    await vi.waitFor(() => expect(releaseSlow).not.toBeNull());
    await runXSearch('ship');
    releaseSlow!();
    await slow;
    expect(text('xs-results')).toContain('About the ship');
    expect(text('xs-results')).not.toContain('whale');

    // Closing drops an answer still on its way.
    releaseSlow = null;
    const late = runXSearch('whale');
    await vi.waitFor(() => expect(releaseSlow).not.toBeNull());
    closeXSearch();
    releaseSlow!();
    await late;
    expect(text('xs-results')).toBe('');
    expect(text('xs-status')).toBe('Searching…');
  });
});

describe('result wording', () => {
  it.each([
    [1, 1, '1 result in 1 book'],
    [15, 1, '15 results in 1 book'],
    [2, 3, '2 results in 3 books'],
  ])('%i hits in %i books', (hits, books, expected) => expect(resultsStatus(hits, books)).toBe(expected));

  it.each([
    [0, null, 200, 1],
    [0.4, null, 1000, 400],
    [0.5, null, null, null],
    [0.5, null, 0, null],
    [0.4, 50, 100, 50],
    [0.4, 50, null, 50],
    [0.4, 120, 100, 100],
  ])('fraction %f (page offsets say %s) of %s pages is page %s', (fraction, placed, pages, page) =>
    expect(pageOfHit({ fraction, page: placed }, pages)).toBe(page),
  );
});
