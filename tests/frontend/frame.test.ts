import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import pageHtml from '../../frontend/index.html?raw';

// What the window frame must offer before any script runs: every control the
// scripts look up, with its text, tooltip, action and initial visibility.
interface Expect {
  text?: string;
  tip?: string;
  action?: string;
  arg?: string;
  hidden?: boolean;
  count?: number;
}

const doc = new DOMParser().parseFromString(pageHtml, 'text/html');

const cases: Array<[string, Expect]> = [
  // header, left to right
  ['#hamburger-btn', { tip: 'Contents (sidebar)', action: 'toggleSidebar' }],
  ['#header .wordmark', { text: 'Pelio' }],
  ['#open-btn', { text: 'Open', tip: 'Open a book', action: 'openFileFromButton' }],
  ['#palette-btn', { text: '⌘K', tip: 'Command palette (⌘K · Ctrl+K)', action: 'openPalette' }],
  ['#library-btn', { text: 'Library', tip: 'Your library', action: 'toggleLibrary' }],
  ['#library-btn > #lib-count-badge', { text: '' }],
  ['#reading-mode-btn', { text: 'Read', tip: 'Reading mode', action: 'toggleReadingMode' }],
  ['#btn-add-lib', { text: 'Save', tip: 'Save to library', action: 'showSavePromptManual', hidden: true }],
  ['#book-title', { text: 'Drop a book to begin' }],
  ['#book-title-btn', { tip: 'Open command palette (⌘K)', action: 'openPalette' }],
  ['#panel-btn', { tip: 'Toggle analysis panel', action: 'togglePanel' }],
  ['#menu-btn', { tip: 'Menu', action: 'toggleMenu' }],
  ['#app-menu', { hidden: true }],
  // toolbar
  ['#prev-btn', { tip: 'Previous page', action: 'prevPage' }],
  ['#page-input', {}],
  ['#page-total', { text: '/ —' }],
  ['#next-btn', { tip: 'Next page', action: 'nextPage' }],
  ['#pdf-view-controls', { hidden: true }],
  ['#pdf-view-controls #zoom-out-btn', { tip: 'Zoom out (PDF only)', action: 'zoomOut' }],
  ['#pdf-view-controls #zoom-val', { text: '100%' }],
  ['#pdf-view-controls #zoom-in-btn', { tip: 'Zoom in (PDF only)', action: 'zoomIn' }],
  ['#pdf-view-controls #fit-btn', { tip: 'Fit to width (PDF only)', action: 'fitWidth' }],
  ['#pdf-view-controls #spread-btn', { tip: 'Two-page spread (PDF only)', action: 'toggleSpread' }],
  ['#type-drawer-btn', { text: 'Aa', tip: 'Typography — font, size, line spacing', action: 'toggleTypeDrawer' }],
  ['#type-drawer', { text: '', hidden: true }],
  ['#annotation-btns #hl-btn-yellow', { text: 'Key idea', tip: '● Key idea — select text first', action: 'highlight', arg: 'yellow' }],
  ['#annotation-btns #hl-btn-teal', { text: 'Evidence', tip: '● Evidence — select text first', action: 'highlight', arg: 'teal' }],
  ['#annotation-btns #hl-btn-rose', { text: 'Question', tip: '● Question — select text first', action: 'highlight', arg: 'rose' }],
  ['#annotation-btns #hl-btn-blue', { text: 'Vocab', tip: '● Vocab — select text first', action: 'highlight', arg: 'blue' }],
  ['#hl-label-yellow', { text: 'Key idea' }],
  ['#annotation-btns #note-btn', { text: 'Note', tip: 'Add note to selection', action: 'addNote' }],
  ['#annotation-btns #bookmark-btn', { text: 'Mark', tip: 'Bookmark this page', action: 'addBookmark' }],
  ['#tts-btn', { tip: 'Read aloud', action: 'toggleTTSBar' }],
  // bars
  ['#statusbar > #progress-bar', {}],
  ['#tab-strip', { text: '', hidden: true }],
  ['#reading-bar', { hidden: true }],
  ['#reading-bar > button', { text: 'Exit reading mode', action: 'toggleReadingMode' }],
  ['#exit-reading-btn', { text: 'Exit reading mode', action: 'toggleReadingMode' }],
  // contents sidebar
  ['#sidebar .side-head .side-title', { text: 'Contents' }],
  ['#sidebar-close-btn', { tip: 'Close contents', action: 'closeSidebar' }],
  ['#toc-list', { text: 'Open a book to see the table of contents' }],
  ['#sessions-section .sessions-head', { text: 'Recent sessions', action: 'toggleSessionsPanel' }],
  ['#sessions-section #sessions-chevron', {}],
  ['#sessions-section #session-list', { text: '' }],
  // reading area
  ['#canvas-area > #drop-zone', { hidden: false }],
  ['#drop-zone h1', { text: 'Drop a book to read' }],
  ['#canvas-area > #epub-container', { hidden: true }],
  ['#canvas-area > #txt-viewer', { hidden: true }],
  ['#drop-zone [data-arg=".pdf"]', { text: 'PDF', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".epub"]', { text: 'EPUB', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".mobi,.azw,.azw3"]', { text: 'MOBI', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".fb2"]', { text: 'FB2', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".cbz"]', { text: 'CBZ', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".txt"]', { text: 'TXT', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".doc,.docx"]', { text: 'DOCX', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".html,.htm"]', { text: 'HTML', action: 'openFileOfType' }],
  ['#drop-zone [data-arg=".md"]', { text: 'MD', action: 'openFileOfType' }],
  ['#drop-zone [data-action="openFileOfType"]', { count: 9 }],
  ['#drop-open-btn', { text: 'Open any file', action: 'openFileFromButton' }],
  // analysis panel
  ['#panel .panel-title', { text: 'Analysis' }],
  ['#rerun-btn', { text: 'Re-run', tip: 'Re-run analysis', action: 'refreshAnalysis' }],
  ['#panel-close-btn', { tip: 'Close analysis panel', action: 'closePanel' }],
  ['.panel-tab.active', { text: 'Overview', action: 'switchPanelTab', arg: 'overview' }],
  ['.panel-tab[data-arg="themes"]', { text: 'Themes', action: 'switchPanelTab' }],
  ['.panel-tab[data-arg="words"]', { text: 'Words', action: 'switchPanelTab' }],
  ['.panel-tab[data-arg="entities"]', { text: 'Entities', action: 'switchPanelTab' }],
  ['.panel-tab[data-arg="notes"]', { text: 'Notes', action: 'switchPanelTab' }],
  ['#ptab-overview', { hidden: false }],
  ['#ptab-overview > #panel-empty', { text: 'Open a book to see analysis', hidden: false }],
  ['#ptab-overview > #panel-content', { hidden: true }],
  ['#ptab-themes', { hidden: true }],
  ['#ptab-words', { hidden: true }],
  ['#ptab-entities', { hidden: true }],
  ['#ptab-notes', { hidden: true }],
  ['#stat-bar > #stat-pct', { text: '0%' }],
  ['#stat-bar > #stat-words', { text: '—' }],
  // shared layers
  ['#loading-overlay .loading-wordmark', { text: 'Pelio' }],
  ['#loading-overlay #loading-bar > #loading-fill', {}],
  ['#loading-overlay #loading-msg', { text: '' }],
  ['#toast', { text: '' }],
  // the page runs under script-src 'self': no inline scripts or handlers
  ['script:not([src]), [onclick], [onload], [onerror], [onchange], [oninput], [onsubmit]', { count: 0 }],
  ['head > script[type="module"]', { count: 2 }],
  ['head > script:nth-of-type(1)[src="/bridge/main.ts"]', {}],
  ['head > script:nth-of-type(2)[src="/app.ts"]', {}],
];

describe('window frame markup', () => {
  it.each(cases)('%s', (selector, want) => {
    const found = doc.querySelectorAll<HTMLElement>(selector);
    expect(found.length).toBe(want.count ?? 1);
    const el = found[0];
    if (!el) return;
    if (want.text !== undefined) expect(el.textContent?.trim()).toBe(want.text);
    if (want.tip !== undefined) {
      expect(el.dataset.tip).toBe(want.tip);
      if (el.id !== 'book-title-btn') expect(el.getAttribute('aria-label')).toBe(want.tip);
    }
    if (want.action !== undefined) expect(el.dataset.action).toBe(want.action);
    if (want.arg !== undefined) expect(el.dataset.arg).toBe(want.arg);
    if (want.hidden !== undefined) expect(el.classList.contains('hidden')).toBe(want.hidden);
  });
});

describe('window frame styles', () => {
  it('dims the typography button to 40 % while a PDF is shown', () => {
    const frameCss = readFileSync(resolve(__dirname, '../../frontend/assets/frame.css'), 'utf8');
    document.head.innerHTML = `<style>${frameCss}</style>`;
    document.body.innerHTML = '<button id="type-drawer-btn" class="tb-btn type-btn">Aa</button>';
    const control = document.getElementById('type-drawer-btn')!;
    expect(getComputedStyle(control).opacity).toBe('1');
    control.classList.add('dimmed');
    expect(getComputedStyle(control).opacity).toBe('0.4');
  });
});
