import { persist } from '../platform/persistence';
import { goToPage, jumpToHighlight } from '../reader/navigation';
import { state } from '../shared/state';
import { showInlineInput } from '../shell/dialogs';
import { element, setShown } from '../shell/dom';
import { notify } from '../shell/notify';
import { currentEpubHref } from './epub-source';
import { ensureNotesTab } from './notes-panel';
import { bookKeyForNewRecord, currentBookBookmarks, newRecordId, type Bookmark } from './records';

/** Asks for a name and bookmarks the page on screen. */
export function addBookmark(): void {
  const page = state.currentPage;
  const fallback = `Page ${page}`;
  showInlineInput('Name this bookmark:', fallback, (label) => {
    const id = newRecordId(state.bookmarks as Bookmark[]);
    const record: Bookmark = {
      id,
      bookKey: bookKeyForNewRecord(),
      label: label.trim() || fallback,
      page,
      fileType: state.fileType,
      epubHref: currentEpubHref(),
      ts: new Date(id).toISOString(),
    };
    state.bookmarks.push(record);
    persist();
    renderBookmarks();
    notify('Bookmark added');
  });
}

export function deleteBookmark(id: number | string): void {
  const key = String(id);
  state.bookmarks = state.bookmarks.filter((b) => String((b as Partial<Bookmark>)?.id) !== key);
  persist();
  renderBookmarks();
}

/** Shows a bookmark's place: its EPUB section when known, else its page. */
export function goToBookmark(bookmark: Bookmark): void {
  if (state.fileType === 'epub' && bookmark.epubHref) {
    jumpToHighlight({ id: `bookmark-${bookmark.id}`, page: bookmark.page, epubHref: bookmark.epubHref });
    return;
  }
  goToPage(Number(bookmark.page));
}

function bookmarkItem(bookmark: Bookmark): HTMLElement {
  const item = element('div', 'bm-item');
  item.dataset.bmId = String(bookmark.id);
  const remove = element('button', 'bm-remove', '✕ Remove');
  remove.type = 'button';
  remove.addEventListener('click', (event) => {
    event.stopPropagation();
    deleteBookmark(bookmark.id);
  });
  const icon = element('span', 'icon icon-bookmark bm-icon');
  icon.setAttribute('aria-hidden', 'true');
  const label = element('span', 'bm-label', String(bookmark.label ?? ''));
  const meta = element('div', 'bm-meta', `Page ${bookmark.page}`);
  item.append(remove, icon, label, meta);
  item.addEventListener('click', () => goToBookmark(bookmark));
  return item;
}

/** Rebuilds the bookmark section of the Notes tab: this book's bookmarks, newest first. */
export function renderBookmarks(bookmarks: Bookmark[] = currentBookBookmarks()): void {
  ensureNotesTab();
  const list = document.getElementById('bm-list');
  const title = document.getElementById('bm-section-title');
  if (!list || !title) return;
  setShown(title, bookmarks.length > 0);
  if (bookmarks.length === 0) {
    list.replaceChildren();
    return;
  }
  const count = document.getElementById('bm-section-count');
  if (count) count.textContent = `(${bookmarks.length})`;
  list.replaceChildren(...bookmarks.reverse().map(bookmarkItem));
}
