import { openExternalUrl } from '../bridge/native';
import { button, element } from '../shell/dom';
import { notify } from '../shell/notify';
import { showConfirm } from '../shell/dialogs';
import { viewLibrary, type ListedBook, type ViewQuery } from './listing';
import { openFromLibrary } from './open-from-library';
import { setReadStatus } from './read-status';
import { clearReadingList, getReadingList, toggleReadingListItem, type SavedItem } from './reading-list';

const SOURCE_NAMES: Record<string, string> = { arxiv: 'arXiv', openalex: 'OpenAlex', gutenberg: 'Gutenberg' };

/** Library books tagged "To read", most recently opened first: core filters them, so the page never lists the whole library for them. */
const WANTED: ViewQuery = { sort: 'recent', status: 'want', subject: '', grouped: false, folders: [] };
const WANTED_SLICE = 500;

async function wantedBooks(): Promise<ListedBook[]> {
  const books: ListedBook[] = [];
  try {
    for (;;) {
      const slice = await viewLibrary(WANTED, books.length, WANTED_SLICE);
      books.push(...slice.books);
      if (slice.books.length === 0 || books.length >= slice.total) return books;
    }
  } catch {
    return [];
  }
}

const wantedCount = () => viewLibrary(WANTED, 0, 0).then((slice) => slice.total, () => 0);

/** The Saved badge: saved items plus library books tagged "To read"; hidden at 0. */
export async function updateReadlistCount(): Promise<void> {
  const badge = document.getElementById('readlist-count');
  if (!badge) return;
  const count = getReadingList().length + (await wantedCount());
  badge.textContent = count > 0 ? String(count) : '';
  badge.classList.toggle('hidden', count === 0);
}

function wantedCard(book: ListedBook): HTMLElement {
  const card = element('div', 'readlist-card');
  card.dataset.bookId = book.id;
  const subjects = (book.subjects ?? []).slice(0, 2).join(', ');
  const meta = `${(book.fileType ?? '').toUpperCase()}${subjects ? ` · ${subjects}` : ''}`;
  const text = element('div', 'readlist-text');
  text.append(element('div', 'readlist-title', book.title || book.name || 'Untitled'), element('div', 'readlist-meta', meta));
  card.append(
    text,
    button('×', 'readlist-untag', () => void setReadStatus(book.id, null), { title: "Remove 'To read' tag" }),
    button('Open', 'dialog-btn', () => void openFromLibrary(book.id), { title: 'Open book' }),
  );
  return card;
}

export function savedItemMeta(item: SavedItem): string {
  const source = SOURCE_NAMES[item.source] ?? item.source;
  const authors = (item.authors ?? []).slice(0, 3).join(', ');
  const year = item.year ? ` (${item.year})` : '';
  return `${source}${authors ? ` · ${authors}` : ''}${year}`;
}

export function savedItemUrl(item: SavedItem): string | null {
  return [item.pdfUrl, item.url, item.absUrl, item.epubUrl].find((url) => typeof url === 'string' && url !== '') ?? null;
}

function savedCard(item: SavedItem): HTMLElement {
  const card = element('div', 'readlist-card');
  const text = element('div', 'readlist-text');
  text.append(element('div', 'readlist-title', item.title || 'Untitled'), element('div', 'readlist-meta', savedItemMeta(item)));
  const open = () => {
    const url = savedItemUrl(item);
    if (!url) return notify('No URL stored for this item');
    void openExternalUrl(url);
  };
  card.append(
    text,
    button('Open', 'dialog-btn', open, { title: 'Open in Pelio' }),
    button('♥ Remove', 'dialog-btn', () => toggleReadingListItem(item), { title: 'Remove from saved' }),
  );
  return card;
}

function emptyHint(): HTMLElement {
  const hint = element('p', 'readlist-empty');
  hint.append(
    'Nothing saved yet. Tag library books ',
    element('strong', undefined, '📌 To read'),
    ' or hit ',
    element('strong', undefined, '♡'),
    ' on Gutenberg / Research cards.',
  );
  return hint;
}

function buildHeader(): HTMLElement {
  const head = element('div', 'readlist-head');
  head.append(
    element('h3', 'readlist-heading', '★ Saved books & papers'),
    button(
      'Clear all',
      'dialog-btn',
      () => showConfirm('Clear all saved items?', clearReadingList, { confirmLabel: 'Clear all', destructive: true }),
      { title: 'Remove every hearted item (library tags untouched)' },
    ),
  );
  return head;
}

/** Rebuilds the Saved tab: library books tagged "To read", then saved catalogue items newest first. */
export async function renderReadingList(panel: HTMLElement): Promise<void> {
  const wanted = await wantedBooks();
  const saved = [...getReadingList()].sort((a, b) => (b.savedAt ?? 0) - (a.savedAt ?? 0));
  const parts: HTMLElement[] = [buildHeader()];
  if (wanted.length > 0) parts.push(element('h4', 'readlist-section', '📌 In your library'), ...wanted.map(wantedCard));
  if (saved.length > 0)
    parts.push(element('h4', 'readlist-section', '♡ Saved from Gutenberg & Research'), ...saved.map(savedCard));
  if (wanted.length === 0 && saved.length === 0) parts.push(emptyHint());
  panel.replaceChildren(...parts);
}
