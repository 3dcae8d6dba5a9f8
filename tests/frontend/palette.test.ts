import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { registerActions } from '../../frontend/shell/actions';
import { handleKey } from '../../frontend/shell/keys/install';
import { isPaletteOpen, openPalette, togglePalette } from '../../frontend/shell/palette/palette';
import { state } from '../../frontend/shared/state';
import { registerHooks } from '../../frontend/shared/hooks';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

/** Operations of the features this test takes as built; printing and export are left out. */
const BUILT = [
  'prevPage', 'nextPage', 'addBookmark', 'openSearch', 'toggleSidebar', 'toggleReadingMode', 'togglePanel',
  'toggleTTSBar', 'toggleLibrary', 'setTheme', 'setFont', 'zoomIn', 'zoomOut', 'fitWidth', 'switchPanelTab',
  'refreshAnalysis', 'highlight', 'addNote', 'openHlLabelEditor', 'openFileFromButton', 'saveCurrentToLib',
  'downloadCurrentFile', 'openPelioBackup', 'openPelioHelp', 'shareToX', 'openShareModal', 'shareAsCopy', 'openXSearch',
];
const ran: string[] = [];
let disarmed = 0;

beforeAll(() => {
  registerActions(Object.fromEntries(BUILT.map((name) => [name, (arg?: string) => void ran.push(arg ? `${name}:${arg}` : name)])));
  registerActions({ openPalette: (prefill) => togglePalette(prefill) });
  registerHooks({ disarmAnnotationModes: () => void (disarmed += 1) });
});

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  document.addEventListener('keydown', handleKey);
  localStorage.clear();
  Object.assign(state, { fileName: '', fileType: null, fullText: '', _libId: null, totalPages: 0, highlights: [] });
  ran.length = 0;
  disarmed = 0;
});

type Book = Partial<Pick<typeof state, 'fileName' | 'fileType' | 'fullText' | '_libId' | 'totalPages'>>;
const TXT: Book = { fileName: 'essay.txt', fileType: 'txt', fullText: 'Some words.', totalPages: 40 };
const PDF: Book = { fileName: 'paper.pdf', fileType: 'pdf', fullText: 'Some words.', totalPages: 12 };

/** The list as shown: "# Group" for a heading, else the label (and " | " second line for page jumps). */
function listed(): string[] {
  return [...document.querySelectorAll('#palette-results > *')].map((row) => {
    if (row.classList.contains('palette-heading')) return `# ${row.textContent}`;
    if (row.classList.contains('palette-empty')) return `(${row.textContent})`;
    const label = row.querySelector('.palette-label')!.textContent!;
    return label.startsWith('Go to page ') ? `${label} | ${row.querySelector('.palette-sub')?.textContent ?? ''}` : label;
  });
}

function typeInto(text: string): void {
  const field = document.getElementById('palette-input') as HTMLInputElement;
  field.value = text;
  field.dispatchEvent(new Event('input'));
}

const press = (key: string, init: KeyboardEventInit = {}) =>
  document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }));
const selected = () => document.querySelector('#palette-results .palette-item.selected .palette-label')?.textContent;

describe('palette listing', () => {
  it.each<[string, Book, string, string[]]>([
    ['an empty field with no book', {}, '', [
      '# View', 'Reading mode', 'Toggle sidebar', 'Toggle analysis', 'Library',
      '# Appearance', 'Theme: Light', 'Theme: Sepia', 'Theme: Dark', 'Font: Lora',
      '# Highlight', 'Rename highlight colours',
      '# Share', 'Share Pelio Reader (app)',
    ]],
    ['an empty field with a book open', TXT, '', [
      '# Navigate', 'Previous page', 'Next page', 'Go to page…', 'Add bookmark', 'Search in book', 'Table of contents',
      '# View', 'Reading mode', 'Toggle sidebar',
      '# Highlight', 'Key idea', 'Evidence', 'Question', 'Vocab', 'Add note', 'Add bookmark', 'Rename highlight colours',
      '# Share', 'Share reading progress', 'Share current page quote', 'Share book stats', 'Share Pelio Reader (app)', 'Open full share options',
    ]],
    ['digits with no book', {}, '12', ['Go to page 12 | ']],
    ['digits with a book', TXT, '  12 ', ['Go to page 12 | of 40']],
    ['"theme" with a book', TXT, 'theme', ['Theme: Light', 'Theme: Sepia', 'Theme: Dark', 'Themes']],
    ['"share" with a book', TXT, 'SHARE', [
      '# Share', 'Share reading progress', 'Share current page quote', 'Share book stats', 'Share Pelio Reader (app)', 'Open full share options',
    ]],
    ['a group name', TXT, 'analysis', ['Toggle analysis', 'Overview', 'Themes', 'Words & keywords', 'Notes & highlights', 'Re-run analysis']],
    ['a second line', {}, 'insights', ['Toggle analysis']],
    ['"fit" with a text', TXT, 'fit', ['(No matching commands)']],
    ['"fit" with a PDF', PDF, 'fit', ['Fit to width']],
    ['"download" outside the library', TXT, 'download', ['(No matching commands)']],
    ['"download" of a library book', { ...TXT, _libId: 'essay_txt_10' }, 'download', ['Download file']],
    // Printing and export are not built here: their commands are not offered at all.
    ['"print" without printing', TXT, 'print', ['(No matching commands)']],
    ['"export" without the export view', TXT, 'export', ['Backup & restore (.pelio)']],
  ])('%s', (_case, book, query, expected) => {
    Object.assign(state, book);
    openPalette();
    typeInto(query);
    expect(listed()).toEqual(expected);
  });

  it('names the highlight commands by the current colour labels and emphasises the typed text', () => {
    localStorage.setItem('pelio_hl_labels', JSON.stringify({ yellow: 'Core claim' }));
    Object.assign(state, TXT);
    openPalette('core');
    expect(listed()).toEqual(['Core claim']);
    expect(document.querySelector('.palette-label mark')!.textContent).toBe('Core');
  });

  it('shows "Share a highlight" only when the open book has one', () => {
    Object.assign(state, TXT);
    openPalette('best saved');
    expect(listed()).toEqual(['(No matching commands)']);
    state.highlights = [{ id: 1, bookKey: 'essay_txt_0', text: 'Some', color: 'yellow' }];
    typeInto('best saved');
    expect(listed()).toEqual(['# Share', 'Share a highlight']);
  });
});

describe('palette keys', () => {
  it('moves the selection within the list, runs the selected entry, and keeps arrows from turning pages', () => {
    Object.assign(state, TXT);
    openPalette('theme');
    press('ArrowUp');
    expect(selected()).toBe('Theme: Light');
    for (let i = 0; i < 5; i++) press('ArrowDown');
    expect(selected()).toBe('Themes');
    expect(ran).toEqual([]);
    press('ArrowUp');
    press('Enter');
    expect(ran).toEqual(['setTheme:dark']);
    expect(isPaletteOpen()).toBe(false);
  });

  it('does nothing on Enter with no matching command', () => {
    openPalette('zzz');
    press('Enter');
    expect(ran).toEqual([]);
    expect(isPaletteOpen()).toBe(true);
  });

  it('Escape disarms a highlight mode, closes, and gives the focus back; Ctrl+K toggles', () => {
    state.readingMode = true;
    const title = document.getElementById('book-title-btn')!;
    title.focus();
    handleKey(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true }));
    expect(document.activeElement?.id).toBe('palette-input');
    press('Escape');
    expect([isPaletteOpen(), disarmed, state.readingMode, document.activeElement]).toEqual([false, 1, true, title]);
    press('k', { ctrlKey: true });
    expect(isPaletteOpen()).toBe(true);
    press('k', { ctrlKey: true });
    expect(isPaletteOpen()).toBe(false);
    state.readingMode = false;
  });

  it('closes on a click beside it', () => {
    openPalette();
    document.getElementById('palette-backdrop')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    expect(isPaletteOpen()).toBe(false);
  });
});
