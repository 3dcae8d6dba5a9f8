import { byId, setShown } from '../shell/dom';
import { state } from '../shared/state';
import { cleanFileName } from './titles';

export type ReaderMode = 'pdf' | 'epub' | 'txt';

export const EMPTY_TITLE = 'Drop a book to begin';
const TIP_TYPOGRAPHY = 'Typography — font, size, line spacing';
const TIP_TYPOGRAPHY_PDF = 'Typography (theme only — PDF text is part of the page image)';
const FONT_HINT_PDF =
  "Font family applies to EPUB, DOCX, TXT, and Markdown. PDF text is part of the page image, so its font can't be re-styled.";

/** Switches the reading area to one viewer and sets its layout. */
export function showReaderMode(mode: ReaderMode): void {
  const area = byId('canvas-area');
  area.classList.remove('mode-pdf', 'mode-epub', 'mode-txt');
  area.classList.add(`mode-${mode}`);
  setShown(byId('epub-container'), mode === 'epub');
  setShown(byId('txt-viewer'), mode === 'txt');
  if (mode === 'pdf') removePdfPageViews();
  setShown(byId('pdf-view-controls'), mode === 'pdf');

  const typeButton = byId('type-drawer-btn');
  typeButton.classList.toggle('dimmed', mode === 'pdf');
  const tip = mode === 'pdf' ? TIP_TYPOGRAPHY_PDF : TIP_TYPOGRAPHY;
  typeButton.dataset.tip = tip;
  typeButton.setAttribute('aria-label', tip);
  const fontRow = document.getElementById('font-family-row');
  fontRow?.classList.toggle('disabled', mode === 'pdf');
  fontRow?.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLButtonElement>('input, select, button').forEach((control) => {
    control.disabled = mode === 'pdf';
  });
  const hint = document.getElementById('font-family-hint');
  if (hint) hint.textContent = mode === 'pdf' ? FONT_HINT_PDF : '';
}

/** Restores the reading area's default layout (padding, scrolling, alignment). */
export function restoreDefaultLayout(): void {
  byId('canvas-area').classList.remove('mode-pdf', 'mode-epub', 'mode-txt');
}

export function removePdfPageViews(): void {
  byId('canvas-area')
    .querySelectorAll('.pdf-page-view, .pdf-spread')
    .forEach((view) => view.remove());
}

/** Sets the title shown in the header; without one, the cleaned file name. */
export function setBookTitle(title?: string | null): void {
  state.bookTitle = title || cleanFileName(state.fileName);
  byId('book-title').textContent = state.bookTitle || EMPTY_TITLE;
}

export function showDropZone(shown: boolean): void {
  setShown(byId('drop-zone'), shown);
}

/** Puts every reader control back to its "nothing open" value. */
export function resetReaderControls(): void {
  (byId('page-input') as HTMLInputElement).value = '1';
  byId('page-total').textContent = '/ —';
  byId('progress-bar').style.width = '0%';
  byId('stat-pct').textContent = '0%';
  byId('stat-words').textContent = '—';
  const toc = byId('toc-list');
  toc.replaceChildren();
  const empty = document.createElement('div');
  empty.className = 'toc-empty';
  empty.textContent = 'Open a book to see the table of contents';
  toc.append(empty);
  setShown(byId('panel-empty'), true);
  setShown(byId('panel-content'), false);
  document.getElementById('search-results')?.replaceChildren();
  const searchCount = document.getElementById('search-count');
  if (searchCount) searchCount.textContent = '';
}
