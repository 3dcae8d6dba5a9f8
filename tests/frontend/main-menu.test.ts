import { beforeAll, describe, expect, it } from 'vitest';
import { setHlStyle } from '../../frontend/annotations/hl-settings';
import { toggleMenu } from '../../frontend/library/app-menu';
import { bindActionControls, registerActions } from '../../frontend/shell/actions';
import { openPelioHelp } from '../../frontend/shell/help/help-view';
import { handleKey, SHORTCUTS } from '../../frontend/shell/keys/install';
import { hostAnswering } from './host-channel';

beforeAll(() => {
  document.body.innerHTML =
    '<button id="btn-add-lib" class="hidden"></button><button id="menu-btn"></button><div id="app-menu" class="hidden"></div>';
  hostAnswering({ lib_get: () => null });
  registerActions({ setHlStyle: (style) => setHlStyle(style ?? ''), openPelioHelp: () => openPelioHelp() });
  bindActionControls();
});

const activeStyle = () => [...document.querySelectorAll('#app-menu [id^="hl-style-"].active')].map((b) => b.id);

describe('main menu', () => {
  it('offers the four highlight styles, stores the chosen one and marks it on every opening', () => {
    localStorage.setItem('pelio_hl_style', 'box');
    toggleMenu();
    expect([...document.querySelectorAll('#app-menu [id^="hl-style-"]')].map((b) => [b.id, b.textContent])).toEqual([
      ['hl-style-fill', 'Fill'],
      ['hl-style-line', 'Line'],
      ['hl-style-over', 'Over'],
      ['hl-style-box', 'Box'],
    ]);
    expect(activeStyle()).toEqual(['hl-style-box']);
    document.getElementById('hl-style-line')!.click();
    expect(localStorage.getItem('pelio_hl_style')).toBe('line');
    expect(activeStyle()).toEqual(['hl-style-line']);
    toggleMenu();
    toggleMenu();
    expect(activeStyle()).toEqual(['hl-style-line']);
    toggleMenu();
  });

  it('"Help & about" shows the version, the shortcuts, the data folders and the licences', () => {
    window.__PELIO_HOST__ = {
      version: '1.2.3',
      automation: false,
      settingsSetAside: null,
      paths: { data: '/home/r/.local/share/app', config: '/home/r/.config/app', books: '/home/r/.local/share/app/books', print: '/tmp/Pelio', downloads: '/home/r/Downloads' },
    };
    toggleMenu();
    const entry = document.getElementById('menu-help')!;
    expect(entry.textContent).toBe('Help & about');
    entry.click();
    const help = document.getElementById('pelio-help-modal')!;
    expect(help.classList.contains('hidden')).toBe(false);
    expect(document.getElementById('app-menu')!.classList.contains('hidden')).toBe(true);
    expect(help.querySelector('#help-version')!.textContent).toBe('Version 1.2.3');
    const cells = (table: string) =>
      [...help.querySelectorAll(`.${table} tbody tr`)].map((row) => [...row.children].map((cell) => cell.textContent));
    expect(cells('help-keys')).toEqual(SHORTCUTS.map(({ keys, does }) => [keys, does]));
    expect(cells('help-data').map(([, where]) => where)).toEqual([
      '/home/r/.local/share/app',
      '/home/r/.config/app',
      '/home/r/.local/share/app/books',
      '/tmp/Pelio',
      '/home/r/Downloads',
      '/home/r/.local/share/app/backups',
    ]);
    const licences = cells('help-licences').map(([part, licence]) => `${part}: ${licence}`);
    expect(licences).toContain('Lora — reading text: SIL Open Font License 1.1');
    expect(licences).toContain('MuPDF — PDF pages and text: GNU AGPL 3.0 or later');
    help.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(help.classList.contains('hidden')).toBe(true);
  });
});

describe('keyboard shortcuts as listed', () => {
  // Each listed shortcut, pressed as the keyboard sends it, runs its operation.
  const pressed: Record<string, [KeyboardEventInit, string][]> = {
    'Ctrl+K': [[{ key: 'k', ctrlKey: true }, 'openPalette']],
    '→ or ↓': [[{ key: 'ArrowRight' }, 'nextPage'], [{ key: 'ArrowDown' }, 'nextPage']],
    '← or ↑': [[{ key: 'ArrowLeft' }, 'prevPage'], [{ key: 'ArrowUp' }, 'prevPage']],
    'Ctrl++': [[{ key: '+', ctrlKey: true }, 'zoomIn'], [{ key: '=', ctrlKey: true }, 'zoomIn']],
    'Ctrl+-': [[{ key: '-', ctrlKey: true }, 'zoomOut']],
    'Ctrl+Shift+F': [[{ key: 'F', ctrlKey: true, shiftKey: true }, 'openXSearch']],
    'Ctrl+F': [[{ key: 'f', ctrlKey: true }, 'openSearch'], [{ key: 'F', ctrlKey: true }, 'openSearch']],
    'Ctrl+P': [[{ key: 'p', ctrlKey: true }, 'printBook']],
    'Ctrl+B': [[{ key: 'b', ctrlKey: true }, 'addBookmark']],
    'Ctrl+Shift+H': [[{ key: 'H', ctrlKey: true, shiftKey: true }, 'highlight']],
    'Ctrl+Shift+N': [[{ key: 'N', ctrlKey: true, shiftKey: true }, 'addNote']],
    'Ctrl+Shift+Tab': [[{ key: 'Tab', ctrlKey: true, shiftKey: true }, 'prevTab']],
    'Ctrl+Tab': [[{ key: 'Tab', ctrlKey: true }, 'nextTab']],
    'Ctrl+W': [[{ key: 'w', ctrlKey: true }, 'closeActiveTab']],
  };

  it('lists exactly the bound keys', () => {
    // Escape belongs to whichever layer is on top, F11 to the window, the scrolling keys to the EPUB reader.
    const elsewhere = ['Esc', 'F11', 'Space, Page Down / Shift+Space, Page Up', 'Home / End'];
    expect(SHORTCUTS.map(({ keys }) => keys).filter((keys) => !elsewhere.includes(keys))).toEqual(Object.keys(pressed));
  });

  it.each(Object.entries(pressed).flatMap(([keys, presses]) => presses.map(([init, action]) => [keys, init, action] as const)))(
    '%s: %o runs %s',
    (_keys, init, action) => {
      const ran: string[] = [];
      registerActions({ [action]: () => void ran.push(action) });
      handleKey(new KeyboardEvent('keydown', init));
      expect(ran).toEqual([action]);
    },
  );
});
