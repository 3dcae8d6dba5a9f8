import type { ReadStatus } from '../platform/library';
import { openFileFromButton } from '../reader/open-buttons';
import { _sessionFileCache } from '../shared/state';
import { button, byId, element, setShown } from '../shell/dom';
import { layerOpened, type Layer } from '../shell/layers';
import { bookPicture } from './book-picture';
import { closeLibrary, LIBRARY_BACKDROP_ID } from './close-library';
import { isReadStatus, viewLibrary, type ListedBook, type ViewQuery, type ViewSection } from './listing';
import { booksWord, clearLibrary, deleteFromLibrary, openFromLibrary } from './open-from-library';
import { libEditCustomCover } from './custom-cover';
import { buildStatusPill } from './read-status';
import { buildStorageButtons } from './storage-mode';
import { timeAgo } from './time-ago';
import { LIB_SORTS, progressOf, sectionColour, SORT_LABELS } from './sorting';
import { getFolderList, libCreateFolder, libDeleteFolder, libInlineRenameFolder } from './folders';
import { makeCardDraggable, makeFolderDropTarget } from './folder-menu';
import { activeSubjectFilter, buildFilterBar, setSubjectFilter, syncFilterBar, toggleSubjectFilter } from './subject-filter';
import { addSubjectToBook } from './subjects';

type ViewMode = 'grid' | 'list';
const view = { mode: 'grid' as ViewMode, grouped: true, status: null as ReadStatus | null };

let panel: HTMLElement | null = null;
/** The Library tab's own parts, hidden while another tab shows. */
let localParts: HTMLElement[] = [];

export type LibTab = 'local' | 'gutenberg' | 'research' | 'readlist';
interface TabPanel {
  label: string;
  /** Fills or refreshes the tab's panel each time it is shown. */
  show(panel: HTMLElement): void | Promise<void>;
}
const TAB_ORDER: readonly LibTab[] = ['local', 'gutenberg', 'research', 'readlist'];
const tabPanels = new Map<LibTab, TabPanel>();
let activeTab: LibTab = 'local';

/** Adds a tab with a panel of its own; the catalogue features register theirs at start. */
export function registerLibraryTab(tab: Exclude<LibTab, 'local'>, tabPanel: TabPanel): void {
  tabPanels.set(tab, tabPanel);
}

const panelId = (tab: LibTab) => `${tab}-panel`;

function buildTabButtons(): HTMLElement[] {
  return TAB_ORDER.filter((tab) => tab === 'local' || tabPanels.has(tab)).map((tab) => {
    const control = button(tab === 'local' ? 'Library' : tabPanels.get(tab)!.label, 'lib-tab', () => switchLibTab(tab), { id: `lib-tab-${tab}` });
    control.setAttribute('role', 'tab');
    if (tab === 'readlist') {
      const badge = element('span', 'count-badge hidden');
      badge.id = 'readlist-count';
      control.append(badge);
    }
    return control;
  });
}

function buildTabPanels(): HTMLElement[] {
  return [...tabPanels.keys()].map((tab) => {
    const tabPanel = element('div', 'lib-tab-panel hidden');
    tabPanel.id = panelId(tab);
    return tabPanel;
  });
}

/** Shows one tab; the Library tab shows its toolbar, filters, books and footer. */
export function switchLibTab(tab: LibTab): void {
  if (!panel || (tab !== 'local' && !tabPanels.has(tab))) return;
  activeTab = tab;
  for (const other of TAB_ORDER) document.getElementById(`lib-tab-${other}`)?.classList.toggle('active', other === tab);
  for (const part of localParts) setShown(part, tab === 'local');
  syncFilterBar(tab === 'local');
  for (const [other, tabPanel] of tabPanels) {
    const node = byId(panelId(other));
    setShown(node, other === tab);
    if (other === tab) void Promise.resolve(tabPanel.show(node)).catch((error) => console.error(`${tab} tab failed:`, error));
  }
  if (tab === 'local') void renderLibrary();
}

export const activeLibTab = () => activeTab;

function buildToolbar(): HTMLElement {
  const bar = element('div', 'lib-toolbar');
  const sort = element('select', 'lib-sort');
  sort.id = 'lib-sort';
  sort.setAttribute('aria-label', 'Sort books');
  for (const value of LIB_SORTS) {
    const option = element('option', undefined, SORT_LABELS[value]);
    option.value = value;
    sort.append(option);
  }
  sort.addEventListener('change', () => void renderLibrary());
  bar.append(
    button('▦ Grid', 'lib-tool active', () => setLibView('grid'), { id: 'lib-btn-grid' }),
    button('☰ List', 'lib-tool', () => setLibView('list'), { id: 'lib-btn-list' }),
    button('Grouped', 'lib-tool active', () => setLibGrouped(true), { id: 'lib-btn-grouped' }),
    button('All', 'lib-tool', () => setLibGrouped(false), { id: 'lib-btn-ungrouped' }),
    button('🏷 Subjects', 'lib-tool', toggleSubjectFilter, { id: 'lib-btn-subjects', title: 'Filter by subject' }),
    sort,
  );
  return bar;
}

function buildStatusFilter(): HTMLElement {
  const bar = element('div', 'lib-status-filter');
  bar.id = 'lib-status-filter';
  const entries: [string, string][] = [
    ['all', 'All'],
    ['want', '📌 To read'],
    ['reading', '📖 Reading'],
    ['read', '✓ Read'],
  ];
  for (const [status, label] of entries) {
    const control = button(label, `lib-status-btn${status === 'all' ? ' active' : ''}`, () => setStatusFilter(status, control));
    control.dataset.status = status;
    bar.append(control);
  }
  return bar;
}

export const MSG_NO_BOOKS = 'No books yet.';
export const MSG_NO_BOOKS_WITH_STATUS = 'No books with this status';

/** The empty state: under a status filter it says so, and offers to add a book only when the library is empty. */
function showEmptyState(shown: boolean): void {
  setShown(byId('lib-empty'), shown);
  if (!shown) return;
  byId('lib-empty-text').textContent = view.status ? MSG_NO_BOOKS_WITH_STATUS : MSG_NO_BOOKS;
  setShown(byId('lib-empty-add'), !view.status);
}

function buildPanel(): HTMLElement {
  const backdrop = element('div', 'library-backdrop hidden');
  backdrop.id = LIBRARY_BACKDROP_ID;
  backdrop.addEventListener('mousedown', (event) => event.target === backdrop && closeLibrary());
  const modal = element('div', 'library-modal');
  modal.id = 'library-modal';
  modal.setAttribute('role', 'dialog');
  modal.setAttribute('aria-label', 'Library');

  const head = element('div', 'lib-head');
  const count = element('span', 'lib-panel-count');
  count.id = 'lib-count';
  head.append(...buildTabButtons(), count, button('✕', 'lib-close', closeLibrary, { id: 'lib-close' }));

  const empty = element('div', 'lib-empty hidden');
  empty.id = 'lib-empty';
  const emptyText = element('p', 'lib-empty-text', MSG_NO_BOOKS);
  emptyText.id = 'lib-empty-text';
  empty.append(emptyText, button('Add your first book', 'dialog-btn dialog-btn-primary', libAddFile, { id: 'lib-empty-add' }));
  const content = element('div', 'lib-content');
  content.id = 'lib-content';
  const area = element('div', 'lib-area');
  area.id = 'lib-area';
  area.append(empty, content);

  const footer = element('div', 'lib-footer');
  footer.append(
    button('Add book', 'dialog-btn', libAddFile, { id: 'lib-add-btn' }),
    button('New folder', 'dialog-btn', libCreateFolder, { id: 'lib-new-folder-btn' }),
    element('span', 'lib-footer-label', 'Stored locally'),
    button('Clear all', 'dialog-btn dialog-btn-danger', () => void clearLibrary(), { id: 'lib-clear-btn' }),
  );
  const toolbar = buildToolbar();
  const statusFilter = buildStatusFilter();
  localParts = [toolbar, statusFilter, area, footer];
  modal.append(head, toolbar, buildFilterBar(), statusFilter, area, footer, ...buildTabPanels());
  backdrop.append(modal);
  document.body.append(backdrop);
  return backdrop;
}

export const isLibraryOpen = () => panel !== null && !panel.classList.contains('hidden');
const libraryLayer: Layer = { isOpen: isLibraryOpen, close: closeLibrary };

export function toggleLibrary(): void {
  if (isLibraryOpen()) closeLibrary();
  else {
    panel ??= buildPanel();
    setShown(panel, true);
    layerOpened(libraryLayer);
    switchLibTab(activeTab);
  }
}

export { closeLibrary };

export const LIB_ADD_DELAY_MS = 80;
export function libAddFile(): void {
  closeLibrary();
  setTimeout(() => void openFileFromButton(), LIB_ADD_DELAY_MS);
}

function markPressed(ids: string[], active: string): void {
  for (const id of ids) byId(id).classList.toggle('active', id === active);
}

export function setLibView(mode: ViewMode): void {
  view.mode = mode;
  markPressed(['lib-btn-grid', 'lib-btn-list'], mode === 'grid' ? 'lib-btn-grid' : 'lib-btn-list');
  void renderLibrary();
}

export function setLibGrouped(grouped: boolean): void {
  view.grouped = grouped;
  markPressed(['lib-btn-grouped', 'lib-btn-ungrouped'], grouped ? 'lib-btn-grouped' : 'lib-btn-ungrouped');
  void renderLibrary();
}

export function setStatusFilter(status: string, pressed?: HTMLElement): void {
  view.status = isReadStatus(status) ? status : null;
  byId('lib-status-filter')
    .querySelectorAll<HTMLElement>('.lib-status-btn')
    .forEach((control) => control.classList.toggle('active', control === pressed || (!pressed && control.dataset.status === (view.status ?? 'all'))));
  void renderLibrary();
}

type StorageBadge = { text: string; className: string };
export function storageBadge(book: Pick<ListedBook, 'id' | 'needsReopen'>, sessionHas = (id: string) => _sessionFileCache.has(id)): StorageBadge {
  if (!book.needsReopen) return { text: '💾 SAVED', className: 'badge-saved' };
  if (sessionHas(book.id)) return { text: '✓ SESSION', className: 'badge-session' };
  return { text: '📂 SELECT FILE', className: 'badge-select' };
}

function typeBadge(book: ListedBook): HTMLElement {
  return element('span', 'lib-badge badge-type', (book.fileType || 'pdf').toUpperCase());
}

function removeButton(book: ListedBook): HTMLButtonElement {
  const remove = button('✕', 'lib-remove', () => deleteFromLibrary(book.id), { title: 'Remove' });
  remove.addEventListener('click', (event) => event.stopPropagation());
  return remove;
}

function coverButton(book: ListedBook): HTMLButtonElement {
  const control = button('🖼', 'lib-cover-btn', () => void libEditCustomCover(book.id), {
    title: book.hasCustomCover ? 'Replace / remove custom cover' : 'Upload a custom cover',
  });
  control.addEventListener('click', (event) => event.stopPropagation());
  return control;
}

function progressBar(percent: number): HTMLElement {
  const bar = element('div', 'lib-progress');
  const fill = element('div', 'lib-progress-fill');
  fill.style.width = `${percent}%`;
  bar.append(fill);
  return bar;
}

function openOnClick(node: HTMLElement, book: ListedBook): void {
  node.dataset.bookId = book.id;
  node.addEventListener('click', () => void openFromLibrary(book.id));
}

export function buildGridCard(book: ListedBook): HTMLElement {
  const card = element('div', 'lib-card');
  const percent = Math.round(100 * progressOf(book));
  const picture = element('div', 'lib-card-picture');
  const storage = storageBadge(book);
  picture.append(
    bookPicture(book),
    typeBadge(book),
    element('span', `lib-badge ${storage.className}`, storage.text),
    coverButton(book),
    removeButton(book),
  );
  if (book._fromPel) {
    const shared = element('span', 'lib-badge badge-shared', 'SHARED');
    shared.title = `Received via .pel bundle from ${book._pelSource || 'shared'}`;
    picture.append(shared);
  }
  const title = book.title || book.name;
  card.append(
    picture,
    element('div', 'lib-card-title', title),
    element('div', 'lib-card-meta', timeAgo(book.lastOpened ?? 0)),
    progressBar(percent),
    element('div', 'lib-card-meta', percent > 0 ? `${percent}% read` : 'not started'),
    buildStatusPill(book),
    subjectChips(book),
    buildStorageButtons(book),
  );
  makeCardDraggable(card, book.id);
  card.tabIndex = 0;
  card.addEventListener('keydown', (event) => event.key === 'Enter' && event.target === card && card.click());
  card.title = book.needsReopen && !_sessionFileCache.has(book.id) ? "Click to open — you'll be asked to select the file" : title;
  openOnClick(card, book);
  return card;
}

/** The book's subjects (each filters the library by itself) and a chip that adds one. */
function subjectChips(book: ListedBook): HTMLElement {
  const row = element('div', 'lib-card-subjects');
  const chip = (label: string, className: string, action: () => void, title: string) => {
    const control = button(label, className, action, { title });
    control.addEventListener('click', (event) => event.stopPropagation());
    return control;
  };
  const subjects = Array.isArray(book.subjects) ? book.subjects.filter((subject) => typeof subject === 'string') : [];
  for (const subject of subjects) row.append(chip(subject, 'subject-tag', () => setSubjectFilter(subject), subject));
  row.append(chip('+ subject', 'subject-tag subject-add', () => void addSubjectToBook(book.id), 'Add a subject tag'));
  return row;
}

export function listMeta(book: Pick<ListedBook, 'lastOpened' | 'size' | 'wordCount'>, now = Date.now()): string {
  let meta = `${timeAgo(book.lastOpened ?? 0, now)} · ${((book.size ?? 0) / 1048576).toFixed(1)} MB`;
  if (book.wordCount) meta += ` · ${book.wordCount.toLocaleString()} words`;
  return meta;
}

export function buildListItem(book: ListedBook): HTMLElement {
  const row = element('div', 'lib-row');
  const percent = Math.round(100 * progressOf(book));
  const storage = storageBadge(book);
  const text = element('div', 'lib-row-text');
  text.append(element('div', 'lib-row-title', book.title || book.name), element('div', 'lib-row-meta', listMeta(book)));
  row.append(
    bookPicture(book),
    text,
    buildStatusPill(book),
    typeBadge(book),
    element('span', `lib-badge ${storage.className}`, storage.text),
    element('span', 'lib-row-pct', percent > 0 ? `${percent}%` : '—'),
    progressBar(percent),
    buildStorageButtons(book, 'Loc.'),
    removeButton(book),
  );
  openOnClick(row, book);
  return row;
}

/** A body of cards and how many of the view's books still go into it. */
interface CardBody {
  body: HTMLElement;
  remaining: number;
}

/** Rename and delete for a user folder's section. */
function folderActions(section: ViewSection, name: HTMLElement): HTMLElement[] {
  const rename = () => libInlineRenameFolder(name, section.name);
  name.title = 'double-click to rename';
  name.addEventListener('dblclick', (event) => {
    event.stopPropagation();
    rename();
  });
  return [
    button('✎', 'lib-folder-btn lib-folder-rename-btn', rename, { title: 'Rename folder (or double-click name)' }),
    button('🗑', 'lib-folder-btn lib-folder-delete-btn', () => libDeleteFolder(section.name), { title: 'Delete folder (books stay)' }),
  ];
}

function buildSection(section: ViewSection, bodies: CardBody[], isUserFolder: boolean): HTMLElement {
  const node = element('section', 'lib-section');
  node.dataset.section = section.name;
  const top = element('div', 'lib-section-top');
  const head = button('', 'lib-section-head', () => node.classList.toggle('collapsed'));
  const icon = element('span', 'lib-section-icon', '■');
  icon.style.color = sectionColour(section.name);
  const name = element('span', 'lib-section-name', section.name);
  head.append(icon, name, element('span', 'lib-section-count', String(section.count)), element('span', 'lib-section-chevron', '▾'));
  top.append(head, ...(isUserFolder ? folderActions(section, name) : []));
  const body = element('div', view.mode === 'grid' ? 'lib-grid' : 'lib-list');
  bodies.push({ body, remaining: section.count });
  node.append(top, body);
  if (isUserFolder && section.count === 0) {
    node.append(element('div', 'lib-folder-empty', 'Empty — drag a book here, or right-click a book → Move to folder.'));
  }
  makeFolderDropTarget(node, section.name);
  return node;
}

/** A section is a user folder when the list names it or its first book is filed in it. */
function userFolderFlags(sections: ViewSection[], books: ListedBook[], folders: string[]): boolean[] {
  let start = 0;
  return sections.map((section) => {
    const first = section.count > 0 ? books[start] : undefined;
    start += section.count;
    return folders.includes(section.name) || first?.folder === section.name;
  });
}

/** Puts books, next in the view's order, into the bodies they belong to. */
function placeCards(bodies: CardBody[], books: ListedBook[], build: (book: ListedBook) => HTMLElement): void {
  let next = 0;
  for (const target of bodies) {
    if (next >= books.length) return;
    if (target.remaining === 0) continue;
    const slice = books.slice(next, next + target.remaining);
    target.body.append(...slice.map(build));
    target.remaining -= slice.length;
    next += slice.length;
  }
}

/** Cards asked for before the first paint; later slices follow as the user scrolls near the end of those shown. */
export const FIRST_SLICE = 60;
const LATER_SLICE = 200;
/** How far below the visible part of the view the next slice is fetched (px). */
const FETCH_AHEAD_PX = 1500;
let renderGeneration = 0;
let stopFilling: (() => void) | null = null;

function currentQuery(): ViewQuery {
  return {
    sort: byId<HTMLSelectElement>('lib-sort').value || 'recent',
    status: view.status ?? '',
    subject: activeSubjectFilter() ?? '',
    grouped: view.grouped,
    folders: getFolderList(),
  };
}

/**
 * Fetches and places the books after the first slice, a slice at a time
 * whenever the end of the shown cards comes near the visible part of the
 * view, so a large library only builds the cards the user scrolls to.
 */
function fillOnDemand(query: ViewQuery, bodies: CardBody[], build: (book: ListedBook) => HTMLElement, shown: number, total: number, generation: number) {
  if (shown >= total) return;
  const end = element('div', 'lib-more');
  byId('lib-content').append(end);
  let fetching = false;
  const fetchMore = async () => {
    if (fetching || generation !== renderGeneration) return;
    fetching = true;
    try {
      const slice = await viewLibrary(query, shown, LATER_SLICE);
      // A change to the library in between starts a fresh render of its own.
      if (generation !== renderGeneration || slice.total !== total || slice.books.length === 0) return;
      placeCards(bodies, slice.books, build);
      shown += slice.books.length;
    } catch (error) {
      console.error('library read failed:', error);
    } finally {
      fetching = false;
    }
    if (shown >= total) {
      observer?.disconnect();
      end.remove();
    } else if (isNear()) void fetchMore();
  };
  const area = byId('lib-area');
  const isNear = () => end.getBoundingClientRect().top - area.getBoundingClientRect().bottom < FETCH_AHEAD_PX;
  const observer =
    typeof IntersectionObserver === 'undefined'
      ? null
      : new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && void fetchMore(), {
          root: area,
          rootMargin: `0px 0px ${FETCH_AHEAD_PX}px 0px`,
        });
  if (observer) observer.observe(end);
  else void fetchMore();
  stopFilling = () => observer?.disconnect();
}

/** Rebuilds the Library tab from storage. */
export async function renderLibrary(): Promise<void> {
  if (!panel) return;
  const generation = ++renderGeneration;
  stopFilling?.();
  stopFilling = null;
  const query = currentQuery();
  const first = await viewLibrary(query, 0, FIRST_SLICE).catch((error) => {
    console.error('library read failed:', error);
    return { total: 0, sections: null, books: [] as ListedBook[] };
  });
  if (generation !== renderGeneration) return;
  byId('lib-count').textContent = first.total ? booksWord(first.total) : '';
  const content = byId('lib-content');
  const build = view.mode === 'grid' ? buildGridCard : buildListItem;
  const bodies: CardBody[] = [];
  if (first.sections) {
    showEmptyState(false);
    const folderFlags = userFolderFlags(first.sections, first.books, query.folders);
    content.replaceChildren(...first.sections.map((section, index) => buildSection(section, bodies, folderFlags[index]!)));
  } else {
    showEmptyState(first.total === 0);
    const flat = element('div', view.mode === 'grid' ? 'lib-grid' : 'lib-list');
    bodies.push({ body: flat, remaining: first.total });
    content.replaceChildren(flat);
  }
  placeCards(bodies, first.books, build);
  fillOnDemand(query, bodies, build, first.books.length, first.total, generation);
}
