import { HL_STYLES, readCoverMode, readReadingStrip, readDefaultStorage, readHlStyle, writeSetting, SETTING } from '../platform/setting-keys';
import type { StorageMode } from '../platform/storage';
import type { CoverMode } from '../platform/setting-keys';
import { state } from '../shared/state';
import { runAction } from '../shell/actions';
import { button, byId, element, setShown } from '../shell/dom';
import { layerOpened, type Layer } from '../shell/layers';
import { libGet, type LibraryRecord } from '../platform/library';
import { refreshLibraryViews } from './library-refresh';
import { diagLibrary } from './storage-check';
import { libChangeStorage, storageModeOf } from './storage-mode';
import { saveCurrentToLibAs } from './save-prompt';
import { openSubjectManager } from './subject-manager';

const THEME_LABELS = { light: 'Theme: Light', sepia: 'Theme: Sepia', dark: 'Theme: Dark' } as const;
const HL_STYLE_LABELS = { fill: 'Fill', line: 'Line', over: 'Over', box: 'Box' } as const;

function menuButton(label: string, id: string, onClick: () => void): HTMLButtonElement {
  const control = button(label, 'menu-item', onClick, { id });
  control.setAttribute('role', 'menuitem');
  return control;
}

function section(title: string, ...items: HTMLElement[]): HTMLElement {
  const group = element('div', 'menu-section');
  group.append(element('div', 'menu-section-title', title), ...items);
  return group;
}

function choiceRow(label: string, choices: [string, string, () => void][]): HTMLElement {
  const row = element('div', 'menu-choice-row');
  row.append(element('span', 'menu-choice-label', label));
  for (const [id, text, choose] of choices) row.append(menuButton(text, id, choose));
  return row;
}

/** The menu closes once the open book is saved; a refused save leaves it open. */
function saveAndClose(mode: StorageMode): void {
  void saveCurrentToLibAs(mode).then((saved) => saved && closeMenu());
}

function buildMenu(menu: HTMLElement): void {
  const saveRow = element('div', 'menu-choice-row');
  saveRow.id = 'menu-save-row';
  saveRow.append(
    element('span', 'menu-choice-label', 'Save to library'),
    menuButton('Save file', 'menu-save-file', () => saveAndClose('local')),
    menuButton('Save location', 'menu-save-location', () => saveAndClose('locate')),
  );
  const storageRow = element('div', 'menu-book-storage hidden');
  storageRow.id = 'book-storage-row';
  const storageChoices = choiceRow('This book', [
    ['book-store-local', 'File', () => void libChangeStorage(null, 'local', byId('book-store-local'))],
    ['book-store-locate', 'Location', () => void libChangeStorage(null, 'locate', byId('book-store-locate'))],
  ]);
  storageChoices.querySelectorAll('button').forEach((control) => control.classList.add('storage-btn'));
  const hint = element('div', 'menu-hint');
  hint.id = 'book-storage-hint';
  storageRow.append(storageChoices, hint);
  const exportPel = menuButton('Export .pel bundle', 'menu-export-pel', () => {
    closeMenu();
    runAction('exportPelBundle');
  });
  const shareApp = choiceRow('Share Pelio Reader', [
    ['menu-share-app-x', 'X', () => runAction('shareAppToX')],
    ['menu-share-app-bluesky', 'Bluesky', () => runAction('shareAppToBluesky')],
    ['menu-share-app-whatsapp', 'WhatsApp', () => runAction('shareAppToWhatsApp')],
    ['menu-share-app-copy', 'Copy', () => runAction('shareAppToClipboard')],
  ]);
  const downloadRow = menuButton('Download file', 'menu-download-file', () => {
    closeMenu();
    runAction('downloadCurrentFile');
  });
  const exportRow = menuButton('Export annotations', 'menu-export', () => {
    closeMenu();
    runAction('openExport');
  });
  const printRow = menuButton('Print', 'menu-print', () => {
    closeMenu();
    runAction('printBook');
  });
  const shareRow = menuButton('Share reading', 'menu-share-reading', () => {
    closeMenu();
    runAction('openExport');
  });
  menu.append(
    section(
      'Appearance',
      menuButton('Theme: Light', 'menu-theme', () => runAction('cycleThemeFromMenu')),
      choiceRow('Reading strip', [
        ['strip-on-btn', 'On', () => runAction('setReadingStrip', 'on')],
        ['strip-off-btn', 'Off', () => runAction('setReadingStrip', 'off')],
      ]),
    ),
    section('Book', saveRow, exportRow, exportPel, downloadRow, printRow, shareRow, storageRow),
    section(
      'Library',
      menuButton('Search all library books', 'menu-xsearch', () => {
        closeMenu();
        runAction('openXSearch');
      }),
      choiceRow('Cover style', [
        ['cover-art-btn', 'Art', () => setCoverMode('art')],
        ['cover-real-btn', 'Real', () => setCoverMode('real')],
      ]),
      choiceRow('Default storage', [
        ['def-store-local', 'File', () => setDefaultStorage('local')],
        ['def-store-locate', 'Location', () => setDefaultStorage('locate')],
      ]),
      choiceRow(
        'Highlight style',
        HL_STYLES.map((style) => [`hl-style-${style}`, HL_STYLE_LABELS[style], () => runAction('setHlStyle', style)]),
      ),
    ),
    section('Storage', menuButton('Manage subject tags', 'menu-manage-subjects', () => {
      closeMenu();
      openSubjectManager();
    }), menuButton('Check library storage', 'menu-check-storage', () => {
      closeMenu();
      void diagLibrary();
    })),
    section('Help', menuButton('Backup & restore (.pelio)', 'menu-backup', () => {
      closeMenu();
      runAction('openPelioBackup');
    }), menuButton('Help & about', 'menu-help', () => {
      closeMenu();
      runAction('openPelioHelp');
    })),
    section('Share', shareApp),
  );
}

let built = false;
let onOutside: ((event: MouseEvent) => void) | null = null;
const menuLayer: Layer = { isOpen: () => !byId('app-menu').classList.contains('hidden'), close: () => closeMenu() };

export function toggleMenu(): void {
  const menu = byId('app-menu');
  if (!menu.classList.contains('hidden')) return closeMenu();
  if (!built) {
    buildMenu(menu);
    built = true;
  }
  updateMenuState();
  updateStorageUI();
  initCoverMode();
  markHlStyle();
  setShown(menu, true);
  layerOpened(menuLayer);
  onOutside = (event) => {
    const target = event.target as Node;
    if (!menu.contains(target) && !byId('menu-btn').contains(target)) closeMenu();
  };
  document.addEventListener('mousedown', onOutside, true);
}

export function closeMenu(): void {
  setShown(byId('app-menu'), false);
  if (onOutside) document.removeEventListener('mousedown', onOutside, true);
  onOutside = null;
}

/** Enables the book entries while a document is open; the Save button shows while it is not in the library. */
export function updateMenuState(): void {
  const open = Boolean(state.fileName);
  setShown(byId('btn-add-lib'), open && !state._libId);
  if (!built) return;
  const saveRow = byId('menu-save-row');
  setShown(saveRow, !state._libId);
  saveRow.querySelectorAll('button').forEach((control) => (control.disabled = !open));
  for (const id of ['menu-export', 'menu-export-pel', 'menu-download-file', 'menu-print', 'menu-share-reading']) byId<HTMLButtonElement>(id).disabled = !open;
  byId('menu-theme').textContent = THEME_LABELS[state.theme ?? 'light'];
  markReadingStrip();
}

function markReadingStrip(): void {
  const on = readReadingStrip();
  for (const [id, pressed] of [['strip-on-btn', on], ['strip-off-btn', !on]] as const) {
    byId(id).classList.toggle('active', pressed);
    byId(id).setAttribute('aria-pressed', String(pressed));
  }
}

export function getDefaultStorage(): StorageMode {
  return readDefaultStorage();
}

export function setDefaultStorage(mode: StorageMode): void {
  writeSetting(SETTING.defaultStorage, mode);
  updateStorageUI();
}

/** Marks the default storage and, for a library book that is open, its own storage row. */
export function updateStorageUI(): void {
  const mode = readDefaultStorage();
  document.getElementById('def-store-local')?.classList.toggle('active', mode === 'local');
  document.getElementById('def-store-locate')?.classList.toggle('active', mode === 'locate');
  void updateBookStorageRow();
}

export function bookStorageHint(record: Pick<LibraryRecord, 'needsReopen' | 'size'>): string {
  return storageModeOf(record) === 'local'
    ? `File stored (${((record.size ?? 0) / 1048576).toFixed(1)} MB). Switch to free up space.`
    : 'Location only saved. Switch to store file locally.';
}

async function updateBookStorageRow(): Promise<void> {
  const row = document.getElementById('book-storage-row');
  if (!row) return;
  const record = state._libId ? await libGet(state._libId).catch(() => null) : null;
  setShown(row, record !== null);
  if (!record) return;
  const mode = storageModeOf(record);
  byId('book-store-local').classList.toggle('active', mode === 'local');
  byId('book-store-locate').classList.toggle('active', mode === 'locate');
  byId('book-storage-hint').textContent = bookStorageHint(record);
}

/** The menu is built on first opening, after the start-up marking ran: mark the stored style here. */
function markHlStyle(): void {
  const style = readHlStyle();
  for (const name of HL_STYLES) document.getElementById(`hl-style-${name}`)?.classList.toggle('active', name === style);
}

export function initCoverMode(): void {
  const mode = readCoverMode();
  document.getElementById('cover-art-btn')?.classList.toggle('active', mode === 'art');
  document.getElementById('cover-real-btn')?.classList.toggle('active', mode === 'real');
}

export function setCoverMode(mode: CoverMode): void {
  writeSetting(SETTING.coverMode, mode);
  initCoverMode();
  refreshLibraryViews();
}
