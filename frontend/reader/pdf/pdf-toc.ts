import { byId } from '../../shell/dom';
import { goToPage } from '../navigation';
import type { OutlineItem, PdfDocumentInfo } from './pdf-document';

/** Without an outline, the contents list offers about a dozen evenly spaced pages. */
const PAGE_LIST_ENTRIES = 12;
const NO_TITLE = '—';

/** Fills the contents list from the outline, or with a list of pages when there is none. */
export function buildPDFTOC(doc: Pick<PdfDocumentInfo, 'outline' | 'pageCount'>): void {
  const list = byId('toc-list');
  list.replaceChildren();
  if (doc.outline.length > 0) {
    renderOutline(doc.outline, list, 0);
    return;
  }
  const step = Math.max(1, Math.floor(doc.pageCount / PAGE_LIST_ENTRIES));
  for (let page = 1; page <= doc.pageCount; page += step) {
    const entry = tocEntry(`Page ${page}`, 0, page);
    const number = document.createElement('span');
    number.className = 'toc-page';
    number.textContent = String(page);
    entry.append(number);
    list.append(entry);
  }
}

/** Adds outline entries depth first; an entry with a target page goes there when chosen. */
export function renderOutline(items: readonly OutlineItem[], list: HTMLElement, level: number): void {
  for (const item of items) {
    const target = Number.isInteger(item.page) && item.page >= 0 ? item.page + 1 : null;
    list.append(tocEntry(item.title || NO_TITLE, level, target));
    if (item.children?.length) renderOutline(item.children, list, level + 1);
  }
}

const LEVEL_CLASSES = ['', 'lvl2', 'lvl3'] as const;

function tocEntry(label: string, level: number, page: number | null): HTMLElement {
  const entry = document.createElement(page === null ? 'div' : 'button');
  entry.className = 'toc-item';
  const levelClass = LEVEL_CLASSES[Math.min(level, LEVEL_CLASSES.length - 1)];
  if (levelClass) entry.classList.add(levelClass);
  const text = document.createElement('span');
  text.className = 'toc-label';
  text.textContent = label;
  entry.append(text);
  if (entry instanceof HTMLButtonElement && page !== null) {
    entry.type = 'button';
    entry.dataset.page = String(page);
    entry.addEventListener('click', () => goToPage(page));
  }
  return entry;
}
