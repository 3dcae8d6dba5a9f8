import { hooks } from '../../shared/hooks';
import { state } from '../../shared/state';
import { byId, element } from '../dom';
import { layerOpened } from '../layers';
import { getPaletteCommands, type PaletteCommand } from './palette-commands';
import { getPaletteIcon } from './palette-icons';
import { listPaletteEntries } from './palette-listing';
import { runPaletteAction } from './palette-run';

const PLACEHOLDER = 'Search commands, pages, bookmarks…';
const NO_MATCH = 'No matching commands';

/** The commands listed now, in order, and the index of the selected one. */
let _palFiltered: PaletteCommand[] = [];
let _palSel = 0;
/** Where the focus was when the palette opened; it goes back there on closing. */
let focusBefore: HTMLElement | null = null;

const paletteLayer = { isOpen: () => isPaletteOpen(), close: () => closePalette() };

function keyCap(text: string): HTMLElement {
  return element('kbd', 'palette-key', text);
}

function footerHint(key: string, word: string): HTMLElement {
  const hint = element('span', 'palette-hint');
  hint.append(keyCap(key), document.createTextNode(` ${word}`));
  return hint;
}

function onFieldKey(event: KeyboardEvent): void {
  switch (event.key) {
    case 'ArrowDown':
      setPaletteSel(Math.min(_palSel + 1, _palFiltered.length - 1));
      break;
    case 'ArrowUp':
      setPaletteSel(Math.max(_palSel - 1, 0));
      break;
    case 'Enter':
      runPaletteCmd(_palSel);
      break;
    case 'Escape':
      hooks.run('disarmAnnotationModes');
      closePalette();
      break;
    default:
      return;
  }
  // The keys act on the palette only: no page turn, no leaving reading mode.
  event.preventDefault();
}

function buildPalette(): HTMLElement {
  const backdrop = element('div', 'palette-backdrop hidden');
  backdrop.id = 'palette-backdrop';
  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) closePalette();
  });
  const palette = element('div', 'palette');
  palette.id = 'palette';
  palette.setAttribute('role', 'dialog');
  palette.setAttribute('aria-modal', 'true');
  palette.setAttribute('aria-label', 'Command palette');

  const top = element('div', 'palette-top');
  const searchIcon = element('span', 'icon icon-search palette-search-icon');
  searchIcon.setAttribute('aria-hidden', 'true');
  const field = element('input', 'palette-input');
  field.id = 'palette-input';
  field.type = 'text';
  field.placeholder = PLACEHOLDER;
  field.autocomplete = 'off';
  field.spellcheck = false;
  field.setAttribute('role', 'combobox');
  field.setAttribute('aria-controls', 'palette-results');
  field.setAttribute('aria-expanded', 'true');
  field.setAttribute('aria-label', 'Command');
  field.addEventListener('input', () => renderPaletteResults(field.value));
  field.addEventListener('keydown', onFieldKey);
  top.append(searchIcon, field, keyCap('esc'));

  const results = element('div', 'palette-results');
  results.id = 'palette-results';
  results.setAttribute('role', 'listbox');
  const footer = element('div', 'palette-footer');
  footer.append(footerHint('↑↓', 'navigate'), footerHint('↵', 'run'), footerHint('esc', 'close'));

  palette.append(top, results, footer);
  backdrop.append(palette);
  document.body.append(backdrop);
  return backdrop;
}

const backdropElement = () => document.getElementById('palette-backdrop') ?? buildPalette();

export function isPaletteOpen(): boolean {
  const backdrop = document.getElementById('palette-backdrop');
  return !!backdrop && !backdrop.classList.contains('hidden');
}

export function openPalette(prefill?: string): void {
  const active = document.activeElement;
  focusBefore = active instanceof HTMLElement && active !== document.body ? active : null;
  backdropElement().classList.remove('hidden');
  const field = byId<HTMLInputElement>('palette-input');
  field.value = prefill ?? '';
  field.focus();
  renderPaletteResults(field.value);
  layerOpened(paletteLayer);
}

export function closePalette(): void {
  const backdrop = document.getElementById('palette-backdrop');
  if (!backdrop || backdrop.classList.contains('hidden')) return;
  backdrop.classList.add('hidden');
  const back = focusBefore;
  focusBefore = null;
  if (back?.isConnected) back.focus({ preventScroll: true });
  else (document.activeElement as HTMLElement | null)?.blur();
}

/** The shortcut and the header controls open the palette, or close it when it is open. */
export function togglePalette(prefill?: string): void {
  if (isPaletteOpen()) closePalette();
  else openPalette(prefill);
}

/** The text with the first case-insensitive occurrence of the query emphasised. */
export function highlightMatch(text: string, query: string): DocumentFragment {
  const fragment = document.createDocumentFragment();
  const q = query.trim();
  const at = q ? text.toLowerCase().indexOf(q.toLowerCase()) : -1;
  if (at < 0) {
    fragment.append(text);
    return fragment;
  }
  fragment.append(text.slice(0, at), element('mark', 'palette-match', text.slice(at, at + q.length)), text.slice(at + q.length));
  return fragment;
}

function resultRow(command: PaletteCommand, index: number, query: string): HTMLElement {
  const item = element('div', 'palette-item');
  item.id = `palette-item-${index}`;
  item.setAttribute('role', 'option');
  item.setAttribute('aria-selected', 'false');
  const text = element('div', 'palette-text');
  const label = element('div', 'palette-label');
  label.append(highlightMatch(command.label, query));
  text.append(label);
  if (command.sub) text.append(element('div', 'palette-sub', command.sub));
  item.append(getPaletteIcon(command.icon), text);
  if (command.shortcut) item.append(keyCap(command.shortcut));
  item.addEventListener('mousemove', () => index !== _palSel && setPaletteSel(index));
  // The field keeps the focus, so the keys go on working after a click.
  item.addEventListener('mousedown', (event) => event.preventDefault());
  item.addEventListener('click', () => runPaletteCmd(index));
  return item;
}

export function renderPaletteResults(query: string): void {
  const results = byId('palette-results');
  const entries = listPaletteEntries(getPaletteCommands(), query, state.totalPages);
  _palFiltered = entries.map(({ command }) => command);
  _palSel = 0;
  results.replaceChildren();
  if (entries.length === 0) {
    results.append(element('div', 'palette-empty', NO_MATCH));
    byId('palette-input').removeAttribute('aria-activedescendant');
    return;
  }
  entries.forEach(({ command, heading }, index) => {
    if (heading) {
      const title = element('div', 'palette-heading', heading);
      title.setAttribute('role', 'presentation');
      results.append(title);
    }
    results.append(resultRow(command, index, query));
  });
  setPaletteSel(0);
}

export function setPaletteSel(index: number): void {
  const item = document.getElementById(`palette-item-${index}`);
  if (!item) return;
  document.querySelectorAll('#palette-results .palette-item.selected').forEach((other) => {
    other.classList.remove('selected');
    other.setAttribute('aria-selected', 'false');
  });
  _palSel = index;
  item.classList.add('selected');
  item.setAttribute('aria-selected', 'true');
  byId('palette-input').setAttribute('aria-activedescendant', item.id);
  item.scrollIntoView?.({ block: 'nearest' });
}

/** Runs listed entry `index` (nothing when there is none), closing the palette first. */
export function runPaletteCmd(index: number): void {
  const command = _palFiltered[index];
  if (!command) return;
  closePalette();
  runPaletteAction(command.action);
}
