import { element } from '../dom';
import type { PaletteIconKind } from './palette-commands';

const ICON_CLASSES: Record<string, string> = {
  nav: 'icon-chevron-right',
  bm: 'icon-bookmark',
  search: 'icon-search',
  toc: 'icon-contents',
  view: 'icon-panel',
  voice: 'icon-speaker',
  lib: 'icon-book',
  theme: 'icon-theme',
  font: 'icon-font',
  chart: 'icon-chart',
  note: 'icon-note',
  open: 'icon-open',
  export: 'icon-export',
  dl: 'icon-download',
  share: 'icon-share',
};

const COLOUR_DOTS: Record<string, string> = {
  'hl-yellow': 'hl-dot-yellow',
  'hl-teal': 'hl-dot-teal',
  'hl-rose': 'hl-dot-rose',
  'hl-blue': 'hl-dot-blue',
};

/** The picture of an icon kind: the four colour kinds are filled dots; an unknown kind is drawn as a note. */
export function getPaletteIcon(kind: PaletteIconKind | string): HTMLElement {
  const dot = COLOUR_DOTS[kind];
  const icon = dot ? element('span', `hl-dot ${dot}`) : element('span', `icon ${ICON_CLASSES[kind] ?? ICON_CLASSES.note}`);
  icon.setAttribute('aria-hidden', 'true');
  return icon;
}
