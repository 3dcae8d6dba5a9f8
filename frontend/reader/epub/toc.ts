import type { View } from 'foliate-js/view.js';
import { byId, element } from '../../shell/dom';
import type { TocEntry } from './session';

export const MSG_NO_TOC = 'No table of contents available';
export const MSG_TOC_FAILED = 'No contents available';
const NO_LABEL = '—';
const LEVEL_CLASSES = ['', 'lvl2', 'lvl3'] as const;

/** Navigation entries may keep their children under `children` or `subitems`. */
type NavEntry = Partial<TocEntry> & { title?: string; subitems?: NavEntry[]; children?: NavEntry[] };

const childrenOf = (entry: NavEntry): NavEntry[] => entry.subitems ?? entry.children ?? [];
const labelOf = (entry: NavEntry): string => (entry.label ?? entry.title ?? '').trim();

export const withoutFragment = (path: string): string => path.split('#')[0] ?? '';

/** A container path as the renderer resolves targets: percent-encoded, fragment kept. */
export function rendererHref(path: string): string {
  const hash = path.indexOf('#');
  return hash >= 0 ? encodeURI(path.slice(0, hash)) + path.slice(hash) : encodeURI(path);
}

/** Content-document path (no fragment, no leading slash) → navigation label; later entries win. */
export function buildTocLabelMap(entries: readonly NavEntry[]): Map<string, string> {
  const map = new Map<string, string>();
  const visit = (list: readonly NavEntry[]) => {
    for (const entry of list) {
      if (entry.href) map.set(withoutFragment(entry.href).replace(/^\/+/, ''), labelOf(entry));
      visit(childrenOf(entry));
    }
  };
  visit(entries);
  return map;
}

function setOnlyActive(item: HTMLElement): void {
  byId('toc-list')
    .querySelectorAll('.toc-item.active')
    .forEach((other) => other.classList.remove('active'));
  item.classList.add('active');
}

/** Fills the contents list depth first; an entry with a path shows it when chosen. */
export function buildEpubTOC(entries: readonly NavEntry[], view: View): void {
  const list = byId('toc-list');
  list.replaceChildren();
  if (entries.length === 0) {
    list.append(element('div', 'toc-empty', MSG_NO_TOC));
    return;
  }
  const add = (entry: NavEntry, depth: number) => {
    const href = entry.href ?? null;
    const item = element(href ? 'button' : 'div', 'toc-item');
    const levelClass = LEVEL_CLASSES[Math.min(depth, LEVEL_CLASSES.length - 1)];
    if (levelClass) item.classList.add(levelClass);
    const label = labelOf(entry) || NO_LABEL;
    const text = element('span', 'toc-label', label);
    text.title = label;
    item.append(text);
    if (href && item instanceof HTMLButtonElement) {
      item.type = 'button';
      item.dataset.href = href;
      item.addEventListener('click', () => {
        setOnlyActive(item);
        void view.goTo(rendererHref(href));
      });
    }
    list.append(item);
    for (const child of childrenOf(entry)) add(child, depth + 1);
  };
  for (const entry of entries) add(entry, 0);
}

export function showTocFailure(): void {
  byId('toc-list').replaceChildren(element('div', 'toc-empty', MSG_TOC_FAILED));
}

/**
 * Marks one contents entry active: of the entries pointing into the shown
 * document, the one the renderer reports for the reading position
 * (`positionHref`), else the first. A book of one document with many
 * entries into it has one active entry, not all of them.
 */
export function markActiveTocEntries(startPath: string, positionHref?: string): void {
  const items = [...byId('toc-list').querySelectorAll<HTMLElement>('.toc-item[data-href]')];
  const shown = items.filter((item) => {
    const path = withoutFragment(item.dataset.href ?? '');
    return path !== '' && startPath.includes(path);
  });
  const reported = positionHref ? shown.find((item) => sameTarget(item.dataset.href ?? '', positionHref)) : undefined;
  const active = reported ?? shown[0];
  for (const item of items) item.classList.toggle('active', item === active);
}

/** The renderer percent-encodes its targets; the contents list keeps them as written. */
function sameTarget(href: string, rendererTarget: string): boolean {
  if (href === rendererTarget || rendererHref(href) === rendererTarget) return true;
  try {
    return decodeURI(rendererTarget) === href;
  } catch {
    return false;
  }
}
