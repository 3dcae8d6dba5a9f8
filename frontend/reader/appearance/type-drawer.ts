import { byId, element, setShown } from '../../shell/dom';
import { layerOpened, type Layer } from '../../shell/layers';
import { BOOK_CLICK_EVENT, BOOK_SELECTION_EVENT } from '../epub/book-events';
import { THEMES } from '../../platform/setting-keys';
import { hooks } from '../../shared/hooks';
import { state } from '../../shared/state';
import { markThemeSwatch, setTheme } from './theme-switch';
import { markFontOption, setFont, setLineHeight, setMaxWidth } from './typography';
import { FONT_FAMILIES, FONT_SIZE, LINE_HEIGHT, MAX_WIDTH } from './typography-values';
import { joinWrappedLinesOn, setJoinWrappedLines } from './line-joining';
import { LAYOUT_LABELS, markLayoutOption, setEpubLayout } from './layout-choice';
import { EPUB_LAYOUTS } from '../epub/reading-layout';

interface SliderSetting {
  id: string;
  label: string;
  range: { min: number; max: number; step: number };
  value: () => number;
  show: (value: number) => string;
  set: (value: number) => void;
}

const SLIDERS: SliderSetting[] = [
  { id: 'font-size', label: 'Size', range: FONT_SIZE, value: () => state.fontSize, show: (v) => `${v}px`, set: (v) => hooks.run('setFontSize', v) },
  { id: 'line-height', label: 'Line height', range: LINE_HEIGHT, value: () => state.lineHeight, show: (v) => v.toFixed(1), set: setLineHeight },
  { id: 'max-width', label: 'Width', range: MAX_WIDTH, value: () => state.maxWidth, show: (v) => `${v}px`, set: setMaxWidth },
];

function sliderRow(setting: SliderSetting): HTMLElement {
  const row = element('div', 'drawer-row');
  const slider = document.createElement('input');
  slider.type = 'range';
  slider.id = `${setting.id}-slider`;
  slider.min = String(setting.range.min);
  slider.max = String(setting.range.max);
  slider.step = String(setting.range.step);
  slider.setAttribute('aria-label', setting.label);
  const value = element('span', 'drawer-value');
  value.id = `${setting.id}-val`;
  slider.addEventListener('input', () => setting.set(Number(slider.value)));
  row.append(element('span', 'drawer-label', setting.label), slider, value);
  return row;
}

function familyRow(): HTMLElement {
  const row = element('div', 'drawer-row font-family-row');
  row.id = 'font-family-row';
  for (const { family, label } of FONT_FAMILIES) {
    const option = element('button', 'font-option', label) as HTMLButtonElement;
    option.type = 'button';
    option.dataset.family = family;
    option.style.fontFamily = family === 'monospace' ? 'monospace' : `"${family}", serif`;
    option.addEventListener('click', () => setFont(family));
    row.append(option);
  }
  const hint = element('div', 'font-family-hint hidden', 'PDF text is part of the page image');
  hint.id = 'font-family-hint';
  const group = element('div', 'drawer-group');
  group.append(row, hint);
  return group;
}

function themeRow(): HTMLElement {
  const row = element('div', 'drawer-row theme-row');
  row.append(element('span', 'drawer-label', 'Theme'));
  for (const theme of THEMES) {
    const swatch = element('button', `theme-swatch swatch-${theme}`) as HTMLButtonElement;
    swatch.type = 'button';
    swatch.dataset.themeSwatch = theme;
    swatch.setAttribute('aria-label', `${theme[0]!.toUpperCase()}${theme.slice(1)} theme`);
    swatch.title = swatch.getAttribute('aria-label') ?? '';
    swatch.addEventListener('click', () => setTheme(theme));
    row.append(swatch);
  }
  return row;
}

/** Scrolled sections or screen-sized pages, for reflowable books. */
function layoutRow(): HTMLElement {
  const row = element('div', 'drawer-row layout-row');
  row.id = 'layout-row';
  row.setAttribute('role', 'group');
  row.setAttribute('aria-label', 'Layout');
  row.append(element('span', 'drawer-label', 'Layout'));
  for (const layout of EPUB_LAYOUTS) {
    const option = element('button', 'font-option layout-option', LAYOUT_LABELS[layout]) as HTMLButtonElement;
    option.type = 'button';
    option.dataset.layout = layout;
    option.addEventListener('click', () => setEpubLayout(layout));
    row.append(option);
  }
  return row;
}

function joinRow(): HTMLElement {
  const label = element('label', 'drawer-row drawer-switch');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.id = 'join-lines-switch';
  box.addEventListener('change', () => setJoinWrappedLines(box.checked));
  label.append(box, element('span', '', 'Join wrapped lines'));
  return label;
}

/** Built once, on first opening. */
const isBuilt = () => document.getElementById('font-family-row') !== null;

/** Shows the current values on every control of the drawer. */
export function refreshDrawer(): void {
  if (!isBuilt()) return;
  for (const setting of SLIDERS) {
    const value = setting.value();
    byId<HTMLInputElement>(`${setting.id}-slider`).value = String(value);
    byId(`${setting.id}-val`).textContent = setting.show(value);
  }
  const pdf = state.fileType === 'pdf';
  byId('font-family-row').querySelectorAll('button').forEach((option) => (option.disabled = pdf));
  setShown(byId('font-family-hint'), pdf);
  byId<HTMLInputElement>('join-lines-switch').checked = joinWrappedLinesOn();
  markFontOption();
  markLayoutOption();
  markThemeSwatch();
}

function build(drawer: HTMLElement): void {
  drawer.setAttribute('role', 'group');
  drawer.setAttribute('aria-label', 'Typography');
  drawer.append(familyRow(), ...SLIDERS.map(sliderRow), layoutRow(), joinRow(), themeRow());
}

let onOutside: ((event: MouseEvent) => void) | null = null;
const drawerLayer: Layer = { isOpen: () => isTypeDrawerOpen(), close: () => closeTypeDrawer() };
/** A click inside a book frame reaches the page only as the book's own click event. */
const onBookClick = () => closeTypeDrawer();

export function closeTypeDrawer(): void {
  const drawer = document.getElementById('type-drawer');
  if (!drawer) return;
  setShown(drawer, false);
  byId('type-drawer-btn').setAttribute('aria-pressed', 'false');
  if (onOutside) document.removeEventListener('mousedown', onOutside, true);
  onOutside = null;
  window.removeEventListener(BOOK_CLICK_EVENT, onBookClick);
  window.removeEventListener(BOOK_SELECTION_EVENT, onBookClick);
}

export function isTypeDrawerOpen(): boolean {
  return !byId('type-drawer').classList.contains('hidden');
}

export function toggleTypeDrawer(open = !isTypeDrawerOpen()): void {
  if (!open) return closeTypeDrawer();
  const drawer = byId('type-drawer');
  if (!isBuilt()) build(drawer);
  refreshDrawer();
  setShown(drawer, true);
  byId('type-drawer-btn').setAttribute('aria-pressed', 'true');
  layerOpened(drawerLayer);
  if (onOutside) return;
  // A click outside closes it, unless it lands on a toolbar button (which does its own thing).
  onOutside = (event) => {
    const target = event.target as Element;
    if (drawer.contains(target) || target.closest?.('#toolbar button')) return;
    closeTypeDrawer();
  };
  document.addEventListener('mousedown', onOutside, true);
  window.addEventListener(BOOK_CLICK_EVENT, onBookClick);
  window.addEventListener(BOOK_SELECTION_EVENT, onBookClick);
}
