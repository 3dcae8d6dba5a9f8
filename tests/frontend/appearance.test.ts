import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { setFontSize } from '../../frontend/reader/font-size/install';
import { toggleReadingMode } from '../../frontend/reader/appearance/reading-mode';
import { setReadingStrip } from '../../frontend/reader/appearance/reading-strip';
import { activeChapterIndex, chapterPage, cutLabel } from '../../frontend/reader/appearance/strip-maths';
import { cycleThemeFromMenu, setTheme } from '../../frontend/reader/appearance/theme-switch';
import { toggleTypeDrawer } from '../../frontend/reader/appearance/type-drawer';
import { MSG_PDF_FONT, setFont } from '../../frontend/reader/appearance/typography';
import { cssFamily, readingFontStack } from '../../frontend/reader/appearance/typography-values';
import { buildEpubCSS, getEpubThemeColors } from '../../frontend/reader/epub/theme';
import { registerNavigator } from '../../frontend/reader/navigation';
import { state, type ChapterEntry } from '../../frontend/shared/state';
import { paginateTxt, renderTxtPage, txtPageContent } from '../../frontend/reader/text/text-pages';
import { applyReadingTypography } from '../../frontend/reader/text/typography';
import { registerActions } from '../../frontend/shell/actions';
import { handleKey } from '../../frontend/shell/keys/install';
import { hostAnswering } from './host-channel';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  delete document.documentElement.dataset.theme;
  localStorage.clear();
  Object.assign(state, { fileType: null, fileName: '', readingMode: false, theme: 'light', fontFamily: 'Lora', chapterTexts: [], sidebarOpen: true, panelOpen: true });
  hostAnswering({ library_list: () => ({ columns: ['id', 'name', 'title', 'hasCover', 'coverVersion'], rows: [] }) });
});

describe('reading faces', () => {
  it.each([
    ['monospace', 'monospace'],
    ['Monospace', 'monospace'],
    ['serif', 'serif'],
    ['Lora', '"Lora"'],
    ['IBM Plex Sans', '"IBM Plex Sans"'],
    ['Odd "name"', '"Odd \\"name\\""'],
  ])('%s stands in a font list as %s', (name, css) => {
    expect(cssFamily(name)).toBe(css);
  });

  it('shows Mono in a monospace face on text pages and in EPUB content', () => {
    state.fontFamily = 'monospace';
    const column = document.createElement('article');
    applyReadingTypography(column);
    expect(column.style.fontFamily.startsWith('monospace')).toBe(true);
    expect(buildEpubCSS(getEpubThemeColors())).toContain(`font-family: ${readingFontStack('monospace')} !important`);
    expect(readingFontStack('monospace')).toMatch(/^monospace, /);
  });

  it('keeps the stored family for a PDF and says why', () => {
    state.fileType = 'pdf';
    state.fontFamily = 'Lora';
    setFont('Georgia');
    expect(state.fontFamily).toBe('Lora');
    expect(localStorage.getItem('pelio_font_family')).toBeNull();
    expect(document.getElementById('toast')!.textContent).toBe(MSG_PDF_FONT);
  });
});

describe('themes', () => {
  it('cycles light, sepia, dark, light: page mark, stored value, swatch and menu label', () => {
    toggleTypeDrawer(true);
    const seen: [string | undefined, string | null, string | undefined][] = [];
    for (let i = 0; i < 3; i++) {
      cycleThemeFromMenu();
      const active = document.querySelector<HTMLElement>('[data-theme-swatch].active');
      seen.push([document.documentElement.dataset.theme, localStorage.getItem('pelio_theme'), active?.dataset.themeSwatch]);
    }
    expect(seen).toEqual([
      ['sepia', 'sepia', 'sepia'],
      ['dark', 'dark', 'dark'],
      [undefined, 'light', 'light'],
    ]);
  });

  it('takes an unknown theme as light', () => {
    setTheme('dark');
    setTheme('neon');
    expect(state.theme).toBe('light');
    expect(document.documentElement.dataset.theme).toBeUndefined();
  });

  it('defines every palette colour for light and dark, and only paper and ink for sepia', () => {
    const css = readFileSync(resolve(__dirname, '../../frontend/assets/tokens.css'), 'utf8');
    const block = (selector: string) => css.slice(css.indexOf(selector)).split('}')[0]!;
    const names = (text: string) => [...text.matchAll(/--(ink\d?|paper\d?|gold[\w-]*|teal[\w-]*|rose[\w-]*|blue[\w-]*):/g)].map((m) => m[1]).sort();
    const all = names(block(':root {'));
    expect(all).toHaveLength(20);
    expect(names(block(':root[data-theme="dark"]'))).toEqual(all);
    expect(names(block(':root[data-theme="sepia"]'))).toEqual(['ink', 'paper', 'paper2', 'paper3', 'paper4']);
  });
});

describe('text pages', () => {
  it.each([
    [false, 'It was a dark\nand stormy night.\n\nNext.', ['It was a darkand stormy night.', 'Next.'], 1],
    [true, 'It was a dark  \nand stormy night.\n\nNext.', ['It was a dark and stormy night.', 'Next.'], 0],
  ])('join %s: paragraphs and line breaks', (join, text, paragraphs, breaks) => {
    const host = document.createElement('div');
    host.append(txtPageContent(text, join));
    expect([...host.querySelectorAll('p')].map((p) => p.textContent)).toEqual(paragraphs);
    expect(host.querySelectorAll('br')).toHaveLength(breaks);
  });

  it('re-renders the page on a size change and keeps the place on it', () => {
    registerNavigator('text', { show: (n) => renderTxtPage(n), rerender: () => renderTxtPage(state.txtCurrentPage) });
    state.fileType = 'txt';
    const text = 'para\n\n'.repeat(400);
    paginateTxt(text, [{ start: 0, end: text.length }]);
    renderTxtPage(1);
    const area = document.getElementById('canvas-area')!;
    Object.defineProperty(area, 'scrollHeight', { configurable: true, get: () => 4000 });
    Object.defineProperty(area, 'clientHeight', { configurable: true, get: () => 800 });
    area.scrollTop = 1000;
    setFontSize(22);
    expect(document.querySelector<HTMLElement>('.txt-page')!.style.fontSize).toBe('22px');
    expect(area.scrollTop).toBe(1000);
  });
});

describe('reading strip', () => {
  const chapters = (...pos: number[]): ChapterEntry[] => pos.map((p, i) => ({ title: `C${i + 1}`, text: 'x', pos: p }));

  it('sends chapter tabs of a 40-page text to the page that holds them', () => {
    const list = chapters(0, 250, 500);
    expect(list.map((chapter, i) => chapterPage(chapter, i, 3, 1000, 40))).toEqual([1, 10, 20]);
    expect(chapterPage({ title: 'x', text: 'x' }, 2, 4, 0, 40)).toBe(20);
  });

  it.each([
    ['an exact path before a containing one', 'OEBPS/ch1.xhtml#p4', 1],
    ['a leading slash and a fragment ignored', '/ch10.xhtml', 2],
    ['no match: by page share', 'other.xhtml', 0],
  ])('marks %s', (_what, start, index) => {
    const list: ChapterEntry[] = [
      { title: 'a', text: '', href: 'ch1.xhtml' },
      { title: 'b', text: '', href: 'OEBPS/ch1.xhtml' },
      { title: 'c', text: '', href: 'ch10.xhtml' },
    ];
    expect(activeChapterIndex(list, start, 1, 10)).toBe(index);
  });

  it('cuts labels only past their limit', () => {
    expect([cutLabel('x'.repeat(18), 16, 18), cutLabel('x'.repeat(19), 16, 18)]).toEqual(['x'.repeat(18), `${'x'.repeat(16)}…`]);
  });

  it('with the strip off shows only the floating exit; turning it on shows the strip at once', () => {
    localStorage.setItem('pelio_reading_strip', 'off');
    state.fileName = 'book.txt';
    state.chapterTexts = chapters(0, 10);
    toggleReadingMode();
    const bar = document.getElementById('reading-bar')!;
    expect(document.body.classList.contains('reading-mode')).toBe(true);
    expect(bar.classList.contains('hidden')).toBe(true);
    expect(document.getElementById('sidebar')!.classList.contains('collapsed')).toBe(true);
    setReadingStrip('on');
    expect(bar.classList.contains('hidden')).toBe(false);
    expect([...document.querySelectorAll('#reading-strip .strip-label')].map((l) => l.textContent)).toEqual(['Book', 'C1', 'C2']);
    toggleReadingMode();
    expect(bar.classList.contains('hidden')).toBe(true);
    expect(document.getElementById('sidebar')!.classList.contains('collapsed')).toBe(false);
  });
});

describe('keys', () => {
  const focusables: Record<string, () => HTMLElement | null> = {
    nothing: () => null,
    'a search field': () => Object.assign(document.createElement('input'), { type: 'search' }),
    'a slider': () => Object.assign(document.createElement('input'), { type: 'range' }),
    'a select': () => document.createElement('select'),
    'editable text': () => {
      const div = Object.assign(document.createElement('div'), { tabIndex: 0 });
      div.setAttribute('contenteditable', 'true');
      return div;
    },
  };
  const presses: [string, KeyboardEventInit, string, boolean][] = [
    ['→', { key: 'ArrowRight' }, 'nextPage', true],
    ['↑', { key: 'ArrowUp' }, 'prevPage', true],
    ['Ctrl+B', { key: 'b', ctrlKey: true }, 'addBookmark', true],
    ['Ctrl+Shift+H', { key: 'H', ctrlKey: true, shiftKey: true }, 'highlight', true],
    ['Ctrl+K', { key: 'k', ctrlKey: true }, 'openPalette', false],
    ['Ctrl+F', { key: 'f', ctrlKey: true }, 'openSearch', false],
    ['Ctrl+P', { key: 'p', ctrlKey: true }, 'printBook', false],
  ];

  function press(init: KeyboardEventInit): { ran: string[]; prevented: boolean } {
    const ran: string[] = [];
    registerActions(Object.fromEntries(presses.map(([, , action]) => [action, () => void ran.push(action)])));
    const event = new KeyboardEvent('keydown', { ...init, cancelable: true });
    handleKey(event);
    return { ran, prevented: event.defaultPrevented };
  }

  it.each(Object.keys(focusables).flatMap((where) => presses.map((p) => [p[0], where, p] as const)))(
    '%s with %s focused',
    (_keys, where, [, init, action, fieldGuarded]) => {
      const control = focusables[where]!();
      if (control) {
        document.body.append(control);
        control.focus();
      }
      const { ran, prevented } = press(init);
      expect(ran).toEqual(control && fieldGuarded ? [] : [action]);
      if (init.ctrlKey && ran.length) expect(prevented).toBe(true);
    },
  );

  it.each([
    ['the library', () => document.body.append(Object.assign(document.createElement('div'), { className: 'library-modal' }))],
    ['a dialog', () => {
      const dialog = document.createElement('div');
      dialog.setAttribute('aria-modal', 'true');
      document.body.append(dialog);
    }],
    ['the main menu', () => document.getElementById('app-menu')!.classList.remove('hidden')],
  ])('turns no page hidden behind %s, but still opens the palette', (_what, cover) => {
    cover();
    expect(press({ key: 'ArrowRight' }).ran).toEqual([]);
    expect(press({ key: 'k', ctrlKey: true }).ran).toEqual(['openPalette']);
  });

  it('Escape closes the drawer first, then leaves reading mode; under a dialog it leaves reading mode on', () => {
    registerActions({ toggleTypeDrawer: () => toggleTypeDrawer(), toggleReadingMode: () => toggleReadingMode() });
    toggleReadingMode();
    toggleTypeDrawer(true);
    const escape = () => handleKey(new KeyboardEvent('keydown', { key: 'Escape' }));
    escape();
    expect([document.getElementById('type-drawer')!.classList.contains('hidden'), state.readingMode]).toEqual([true, true]);
    const dialog = document.createElement('div');
    dialog.setAttribute('aria-modal', 'true');
    document.body.append(dialog);
    escape();
    expect(state.readingMode).toBe(true);
    dialog.remove();
    escape();
    expect(state.readingMode).toBe(false);
  });
});

describe('side columns', () => {
  it('mark their buttons pressed while open and stay collapsed in reading mode', async () => {
    const { toggleSidebar } = await import('../../frontend/shell/side-columns');
    toggleSidebar(false);
    expect(document.getElementById('hamburger-btn')!.getAttribute('aria-pressed')).toBe('false');
    toggleReadingMode(true);
    toggleSidebar(true);
    expect(document.getElementById('hamburger-btn')!.getAttribute('aria-pressed')).toBe('true');
    expect(document.getElementById('sidebar')!.classList.contains('collapsed')).toBe(true);
    toggleReadingMode(false);
    expect(document.getElementById('sidebar')!.classList.contains('collapsed')).toBe(false);
  });
});
