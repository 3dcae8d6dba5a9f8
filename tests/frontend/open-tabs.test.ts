import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { parseStoredTabs } from '../../frontend/reader/tabs/tab-list';
import { closeTab, loadTabsFromStorage, openTabs, readTabsAtStart, registerOpenTab, rekeyOpenTab } from '../../frontend/reader/tabs/tabs';
import { pickResumption, resumptionText } from '../../frontend/shell/resumption/resumption-choice';
import { state } from '../../frontend/shared/state';
import { hostAnswering } from './host-channel';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

describe('stored tab list', () => {
  const tab = (id: string, title = id, fileType = 'pdf') => ({ id, title, fileType });
  it.each<[string, unknown, ReturnType<typeof tab>[]]>([
    ['not a list', { id: 'a', title: 'A', fileType: 'pdf' }, []],
    ['nothing stored', undefined, []],
    ['whole entries kept in order', [tab('b'), tab('a', 'A', 'epub')], [tab('b'), tab('a', 'A', 'epub')]],
    ['entries missing a field dropped', [{ id: 'a', title: 'A' }, { title: 'B', fileType: 'pdf' }, { id: 'c', fileType: 'txt' }, tab('d')], [tab('d')]],
    ['wrongly typed fields and empty ids dropped', [{ id: 7, title: 'A', fileType: 'pdf' }, tab(''), null, 'x', tab('e')], [tab('e')]],
    ['later duplicates dropped', [tab('a', 'First'), tab('b'), tab('a', 'Second')], [tab('a', 'First'), tab('b')]],
  ])('%s', (_case, stored, expected) => {
    expect(parseStoredTabs(stored)).toEqual(expected);
  });
});

describe('tabs of the open books', () => {
  const strip = () => document.getElementById('tab-strip')!;
  const shownTabs = () =>
    strip().classList.contains('hidden')
      ? []
      : [...strip().querySelectorAll('.book-tab')].map((t) => `${t.classList.contains('active') ? '*' : ''}${t.querySelector('.book-tab-title')!.textContent}`);
  const open = (fileName: string, bookTitle: string, libId: string | null = null) => {
    Object.assign(state, { fileName, bookTitle, fileType: 'txt', _libId: libId, currentFile: null, currentAB: null });
    registerOpenTab();
  };

  beforeEach(() => {
    document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
    localStorage.clear();
    readTabsAtStart();
  });

  it('shows no strip for one book, two tabs for two with the second active, and stores them', () => {
    open('one.txt', 'One');
    expect(shownTabs()).toEqual([]);
    open('two.txt', 'Two');
    expect(shownTabs()).toEqual(['One', '*Two']);
    expect(JSON.parse(localStorage.getItem('pelio_open_tabs')!)).toEqual([
      { id: 'one_txt_0', title: 'One', fileType: 'txt' },
      { id: 'two_txt_0', title: 'Two', fileType: 'txt' },
    ]);
  });

  it('a tab made before its book had a library id takes that id', () => {
    open('one.txt', 'One');
    state._libId = 'lib-one';
    rekeyOpenTab();
    expect(openTabs().map((t) => t.id)).toEqual(['lib-one']);
  });

  it('closing the active middle tab goes to the tab on its right; closing the last empties the reader', async () => {
    const asked: string[] = [];
    hostAnswering({ lib_get: ({ id }) => void asked.push(String(id)) });
    open('a.txt', 'A');
    open('b.txt', 'B');
    open('c.txt', 'C');
    open('b.txt', 'B');
    closeTab('b_txt_0');
    await new Promise((r) => setTimeout(r, 0));
    // Its book is neither in the library nor in this run's cache: that tab goes too, with the message.
    expect(asked).toEqual(['c_txt_0']);
    expect(document.getElementById('toast')!.textContent).toBe('Could not reopen this tab — please open the book again');
    expect(openTabs().map((t) => t.id)).toEqual(['a_txt_0']);
    open('a.txt', 'A');
    closeTab('a_txt_0');
    expect([openTabs().length, state.fileName, document.getElementById('book-title')!.textContent]).toEqual([0, '', 'Drop a book to begin']);
    expect(document.getElementById('drop-zone')!.classList.contains('hidden')).toBe(false);
  });

  it('after a restart lists only the tabs of library books, and keeps a book opened meanwhile', async () => {
    localStorage.setItem('pelio_open_tabs', JSON.stringify([
      { id: 'lib-a', title: 'A', fileType: 'pdf' },
      { id: 'never_saved_txt_5', title: 'Never saved', fileType: 'txt' },
      { id: 'lib-b', title: 'B', fileType: 'epub' },
    ]));
    readTabsAtStart();
    hostAnswering({ library_list: () => ({ columns: ['id', 'name'], rows: [['lib-a', 'a.pdf'], ['lib-b', 'b.epub']] }) });
    open('handed.txt', 'Handed over');
    await loadTabsFromStorage();
    expect(shownTabs()).toEqual(['A', 'B', '*Handed over']);
    expect(JSON.parse(localStorage.getItem('pelio_open_tabs')!).map((t: { id: string }) => t.id)).toEqual(['lib-a', 'lib-b', 'handed_txt_0']);
  });
});

describe('resumption card', () => {
  const NOW = Date.UTC(2026, 0, 10, 12);
  const book = (lastPage: number, secondsAgo: number, extra = {}) => ({ id: 'b', name: 'b.pdf', lastPage, totalPages: 20, lastOpened: NOW - secondsAgo * 1000, ...extra });
  it.each<[string, ReturnType<typeof book>[], string | null]>([
    ['page 2, 61 s ago', [book(2, 61)], 'b'],
    ['page 2, 59 s ago', [book(2, 59)], null],
    ['page 1, 61 s ago', [book(1, 61)], null],
    ['page 1, a week ago', [book(1, 604800)], null],
    ['no page count', [book(5, 3600, { totalPages: 0 })], null],
    ['the latest of those read past page 1', [book(3, 7200, { id: 'old' }), book(1, 120, { id: 'p1' }), book(4, 3600, { id: 'new' })], 'new'],
    ['the latest is too recent: nothing, not an older one', [book(3, 7200, { id: 'old' }), book(4, 30, { id: 'now' })], null],
  ])('%s', (_case, books, expected) => {
    expect(pickResumption(books, NOW)?.id ?? null).toBe(expected);
  });

  it('shows the title cut past 32 characters, the page, the share read and the time', () => {
    expect(resumptionText(book(5, 120, { title: 'A Title Of Exactly Thirty-Two Ch' }), NOW)).toEqual({
      title: 'A Title Of Exactly Thirty-Two Ch',
      detail: 'p.5/20 · 25% · 2m ago',
    });
    expect(resumptionText(book(7, 7200, { title: 'A Considerably Longer Title Than The Card Holds' }), NOW)).toEqual({
      title: 'A Considerably Longer Title Th…',
      detail: 'p.7/20 · 35% · 2h ago',
    });
  });
});
