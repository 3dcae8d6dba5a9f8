import { beforeEach, describe, expect, it, vi } from 'vitest';
import { doRenameFolder, getFolderList, libInlineRenameFolder, libMoveBookToFolder } from '../../frontend/library/folders';
import { makeFolderDropTarget, BOOK_DRAG_TYPE, showMoveToFolderMenu } from '../../frontend/library/folder-menu';
import { addToSubjectList, getSubjectList, saveSubjectList } from '../../frontend/library/subject-list';
import { addToListFromManager } from '../../frontend/library/subject-manager';
import { pickerContent, slotsText } from '../../frontend/library/subject-picker';
import { scoreSubjects, SUBJECT_KEYWORDS, SUBJECT_TAXONOMY } from '../../frontend/library/subject-taxonomy';
import { addSubjectToBook } from '../../frontend/library/subjects';
import { hostAnswering } from './host-channel';

const toast = () => document.getElementById('toast')!.textContent;

beforeEach(() => {
  localStorage.clear();
  document.body.innerHTML = '<div id="toast"></div>';
});

describe('subject recommendations', () => {
  it('has 78 subjects in six disciplines and keywords for 52 of them', () => {
    expect(SUBJECT_TAXONOMY.map((group) => group.subjects.length)).toEqual([16, 16, 12, 10, 12, 12]);
    const all = SUBJECT_TAXONOMY.flatMap((group) => group.subjects);
    expect(Object.keys(SUBJECT_KEYWORDS)).toHaveLength(52);
    expect(Object.keys(SUBJECT_KEYWORDS).every((subject) => all.includes(subject))).toBe(true);
  });

  it.each([
    ['Intro to Microeconomics', '', [['Economics 101', 16], ['Microeconomics', 16]]],
    // Substrings count, so "said" holds "ai"; nothing in the title, so no bonus.
    ['Untitled', 'she said. '.repeat(3), [['Artificial Intelligence', 3]]],
    // Two occurrences are not enough without the title.
    ['Untitled', 'poem poem', []],
    // Hits do not overlap: "aiai" is two hits of "ai", "aaa" none.
    ['x', 'aiaiai', [['Artificial Intelligence', 3]]],
  ])('%s + %j', (title, text, expected) => {
    expect(scoreSubjects(title, text).map(({ subject, score }) => [subject, score])).toEqual(expected);
  });

  it('reads only the first 40,000 characters of the text and returns at most 8, highest first', () => {
    expect(scoreSubjects('x', `${'z'.repeat(40_000)}poem poem poem`)).toEqual([]);
    const busy = 'philosophy ethics logic ideas ancient war politics culture novel poem language writing economics '.repeat(3);
    const scores = scoreSubjects('x', busy).map((entry) => entry.score);
    expect(scores).toHaveLength(8);
    expect([...scores].sort((a, b) => b - a)).toEqual(scores);
  });
});

describe('subject picker content', () => {
  const technology = SUBJECT_TAXONOMY.find((group) => group.discipline === 'Technology')!.subjects;

  it('"ec" offers Add and matches names and disciplines in lower case', () => {
    for (const typed of ['ec', ' EC ']) {
      const content = pickerContent(typed, ['Data Science'], ['Ecology'], ['Mine']);
      expect(content.custom).toBe(typed.trim());
      expect(content.recommended).toEqual([]);
      expect(content.yours).toEqual([]);
      const byDiscipline = Object.fromEntries(content.taxonomy.map((group) => [group.discipline, group.subjects]));
      expect(byDiscipline.Technology).toEqual(technology.filter((subject) => subject !== 'Data Science'));
      expect(byDiscipline.Sciences).toEqual(['Ecology']);
      expect(byDiscipline.Personal).toEqual(['Decision Making']);
      expect(byDiscipline['Social Sciences']).toContain('Economics 101');
      expect(byDiscipline.Humanities).toBeUndefined();
    }
  });

  it('one character shows no Add; an empty search shows recommendations and up to 12 of the list, minus the book’s own', () => {
    expect(pickerContent('e', [], [], []).custom).toBeNull();
    const list = Array.from({ length: 20 }, (_, i) => `S${i}`);
    const content = pickerContent('', ['S0', 'Ecology'], ['Ecology', 'Mathematics'], list);
    expect(content.custom).toBeNull();
    expect(content.recommended).toEqual(['Mathematics']);
    expect(content.yours).toEqual(list.slice(1, 13));
    expect(content.taxonomy.flatMap((group) => group.subjects)).toHaveLength(77);
  });

  it.each([
    [0, '5 slots remaining · Click to add · Enter to add custom'],
    [4, '1 slot remaining · Click to add · Enter to add custom'],
  ])('footer with %i subjects', (count, text) => expect(slotsText(count)).toBe(text));
});

describe('stored lists', () => {
  it.each([
    ['{"a": 1}', []],
    ['not json', []],
    ['["A", 3, null, "B"]', ['A', 'B']],
    ['"A"', []],
  ])('%s reads as %j and is repaired', (stored, expected) => {
    localStorage.setItem('pelio_folders', stored);
    localStorage.setItem('pelio_subjects', stored);
    localStorage.setItem('pelio_theme', 'dark');
    expect(getFolderList()).toEqual(expected);
    expect(getSubjectList()).toEqual(expected);
    expect(JSON.parse(localStorage.getItem('pelio_folders')!)).toEqual(expected);
    expect(localStorage.getItem('pelio_theme')).toBe('dark');
  });

  it('the subject list keeps no duplicates and at most 100; a full list refuses and says so', () => {
    saveSubjectList(['A', 'B', 'A']);
    expect(getSubjectList()).toEqual(['A', 'B']);
    saveSubjectList(Array.from({ length: 120 }, (_, i) => `S${i}`));
    expect(getSubjectList()).toHaveLength(100);
    expect(addToSubjectList('S5')).toBe(true);
    expect(addToSubjectList('New')).toBe(false);
    expect(addToListFromManager('New')).toMatch(/full \(100\)/);
    expect(getSubjectList()).not.toContain('New');
    expect(addToListFromManager('  S1  ')).toBe('Already exists');
    expect(addToListFromManager('   ')).toBeNull();
  });
});

describe('subjects on a book', () => {
  it('a sixth subject is refused before the picker opens', async () => {
    const subjects = ['A', 'B', 'C', 'D', 'E'];
    hostAnswering({ lib_get: () => ({ id: 'b', name: 'b.pdf', subjects }) });
    await addSubjectToBook('b');
    expect(toast()).toBe('Maximum 5 subject tags per book');
    expect(document.getElementById('subject-picker')).toBeNull();
  });

  it('a choice in the picker tags the book and lists the subject; Escape chooses nothing', async () => {
    let stored: Record<string, unknown> = { id: 'b', name: 'b.pdf', title: '<script>x</script>', subjects: ['A'] };
    hostAnswering({
      lib_get: () => stored,
      lib_put: (args) => void (stored = args.record as Record<string, unknown>),
      ft_get: (args) => (args.maxChars === 40_000 ? 'poem poem poem' : 'whole text'),
    });
    await addSubjectToBook('b');
    const picker = document.getElementById('subject-picker')!;
    expect(picker.querySelector('.subject-book')!.textContent).toBe('<script>x</script>');
    await vi.waitFor(() => expect(picker.querySelector('.subject-option.recommended')?.textContent).toBe('✦ Poetry & Verse'));
    const field = picker.querySelector<HTMLInputElement>('.subject-search')!;
    field.value = 'My "own" <b>';
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(document.getElementById('subject-picker')).toBeNull();
    await vi.waitFor(() => expect(toast()).toBe('Subject "My "own" <b>" added'));
    expect(stored.subjects).toEqual(['A', 'My "own" <b>']);
    expect(getSubjectList()).toEqual(['My "own" <b>']);

    await addSubjectToBook('b');
    document.querySelector('.subject-box')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(document.getElementById('subject-picker')).toBeNull();
    expect(stored.subjects).toHaveLength(2);
  });
});

describe('folders', () => {
  it('renaming onto an existing folder keeps both entries; Enter then leaving the field renames once', async () => {
    localStorage.setItem('pelio_folders', JSON.stringify(['A', 'B']));
    const calls = hostAnswering({ lib_rename_folder: () => 2 });
    const name = document.createElement('span');
    name.textContent = 'A';
    document.body.append(name);
    libInlineRenameFolder(name, 'A');
    const field = document.querySelector<HTMLInputElement>('.lib-folder-rename')!;
    expect(document.activeElement).toBe(field);
    field.value = '  B ';
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    field.dispatchEvent(new FocusEvent('blur'));
    await vi.waitFor(() => expect(toast()).toBe('Renamed to "B"'));
    expect(calls.filter((call) => call.cmd === 'lib_rename_folder')).toEqual([{ cmd: 'lib_rename_folder', args: { from: 'A', to: 'B' } }]);
    expect(getFolderList()).toEqual(['B', 'B']);
    expect(name.isConnected && name.textContent).toBe('B');
  });

  it('Escape or an unchanged or empty name renames nothing', () => {
    const calls = hostAnswering({});
    for (const [typed, key] of [['Other', 'Escape'], ['A', 'Enter'], ['   ', 'Enter']] as const) {
      const name = document.createElement('span');
      name.textContent = 'A';
      document.body.append(name);
      libInlineRenameFolder(name, 'A');
      const field = document.querySelector<HTMLInputElement>('.lib-folder-rename')!;
      field.value = typed;
      field.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      expect(name.textContent).toBe('A');
    }
    expect(calls).toEqual([]);
  });

  it('deleting a folder whose name is listed twice removes every entry', async () => {
    localStorage.setItem('pelio_folders', JSON.stringify(['A', 'B', 'A']));
    const calls = hostAnswering({ lib_clear_folder: () => 3 });
    const { libDeleteFolder } = await import('../../frontend/library/folders');
    libDeleteFolder('A');
    expect(document.querySelector('.confirm-msg')!.textContent).toBe('Delete folder "A"? Books will move to Uncategorised.');
    document.querySelector<HTMLButtonElement>('.dialog-btn-danger')!.click();
    await vi.waitFor(() => expect(toast()).toBe('Folder "A" deleted'));
    expect(getFolderList()).toEqual(['B']);
    expect(calls).toEqual([{ cmd: 'lib_clear_folder', args: { name: 'A' } }]);
  });

  it('a failed rename in core changes neither the list nor says it worked', async () => {
    localStorage.setItem('pelio_folders', JSON.stringify(['A']));
    hostAnswering({ lib_rename_folder: () => Promise.reject(new Error('database is locked')) });
    await doRenameFolder('A', 'B');
    expect(getFolderList()).toEqual(['A']);
    expect(toast()).toBe('Could not rename the folder');
  });

  it('a dropped card moves its book into the section; a dropped file or text does nothing', async () => {
    let stored: Record<string, unknown> = { id: 'b', name: 'b.pdf', folder: null };
    const calls = hostAnswering({ lib_get: () => stored, lib_put: (args) => void (stored = args.record as Record<string, unknown>) });
    const section = document.createElement('section');
    document.body.append(section);
    makeFolderDropTarget(section, 'War & Conflict');
    const drop = (types: string[], data: string) => {
      const event = new Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: { types, getData: () => data } });
      section.dispatchEvent(event);
      return event;
    };
    expect(drop(['Files'], 'b').defaultPrevented).toBe(false);
    expect(drop(['text/plain'], 'b').defaultPrevented).toBe(false);
    expect(calls).toEqual([]);
    expect(drop([BOOK_DRAG_TYPE], 'b').defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(toast()).toBe('Moved to "War & Conflict"'));
    expect(stored.folder).toBe('War & Conflict');
    expect(getFolderList()).toEqual(['War & Conflict']);
    await libMoveBookToFolder('b', null);
    expect(stored.folder).toBeNull();
    expect(toast()).toBe('Removed from folder');
  });

  it('the move menu works from the keyboard: arrows wrap, Enter chooses, Escape closes', async () => {
    localStorage.setItem('pelio_folders', JSON.stringify(['A', '<b>B</b>']));
    let stored: Record<string, unknown> = { id: 'b', name: 'b.pdf', folder: null };
    hostAnswering({ lib_get: () => stored, lib_put: (args) => void (stored = args.record as Record<string, unknown>) });
    const key = (name: string) => document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true }));
    const focused = () => document.activeElement?.textContent;
    showMoveToFolderMenu('b', 5000, 5000);
    const menu = document.getElementById('folder-menu')!;
    expect(menu.querySelector('.folder-menu-head')!.textContent).toBe('Move to folder');
    expect(Array.from(menu.querySelectorAll('.folder-menu-item'), (item) => item.textContent)).toEqual(['A', '<b>B</b>', 'New folder…', 'No folder']);
    expect(focused()).toBe('A');
    key('ArrowUp');
    expect(focused()).toBe('No folder');
    key('ArrowDown');
    key('ArrowDown');
    expect(focused()).toBe('<b>B</b>');
    key('Escape');
    expect(document.getElementById('folder-menu')).toBeNull();

    showMoveToFolderMenu('b', 10, 10);
    key('ArrowDown');
    (document.activeElement as HTMLButtonElement).click();
    await vi.waitFor(() => expect(stored.folder).toBe('<b>B</b>'));
    expect(document.getElementById('folder-menu')).toBeNull();
  });
});
