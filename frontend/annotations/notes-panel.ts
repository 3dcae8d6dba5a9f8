import { getPelSandboxedHighlights, type SandboxedHighlight } from '../bundle/sandbox';
import { HL_COLOURS } from '../platform/setting-keys';
import { jumpToHighlight } from '../reader/navigation';
import { state } from '../shared/state';
import { element } from '../shell/dom';
import { HL_COLORS } from './hl-look';
import { attrSelector } from './text-marker';
import { colourOf, currentBookHighlights, type Highlight } from './records';

export const EMPTY_NOTES = 'No annotations yet. Select text to highlight.';
const TEXT_PREVIEW = 180;
const FILTERS: [string, string][] = [
  ['all', 'All'],
  ['yellow', 'Key ideas'],
  ['teal', 'Evidence'],
  ['rose', 'Questions'],
  ['blue', 'Vocab'],
];

/** Deleting from the list; set by the feature's install, which owns the record operations. */
let onDelete: (id: number | string) => void = () => undefined;
export function setNoteDeleteHandler(handler: (id: number | string) => void): void {
  onDelete = handler;
}

let onAddTag: ((id: number) => void) | null = null;
let onTagChip: ((tag: string) => void) | null = null;
/** The "+ tag" control of each item and its clickable tag chips. */
export function setNoteTagHandlers(addTag: (id: number) => void, chip: (tag: string) => void): void {
  onAddTag = addTag;
  onTagChip = chip;
}

/** The Notes tab's filter bar, list and bookmark section, made once. */
export function ensureNotesTab(): void {
  const tab = document.getElementById('ptab-notes');
  if (!tab || document.getElementById('notes-list')) return;
  const bar = element('div', 'note-filter-bar');
  bar.id = 'note-filter-bar';
  for (const [filter, caption] of FILTERS) {
    const button = element('button', `note-filter${filter === state.noteFilter ? ' active' : ''}`, caption);
    button.type = 'button';
    button.dataset.action = 'filterNotes';
    button.dataset.arg = filter;
    bar.append(button);
  }
  const list = element('div', 'notes-list');
  list.id = 'notes-list';
  const title = element('div', 'bm-section-title hidden', 'Bookmarks');
  title.id = 'bm-section-title';
  const count = element('span', 'bm-section-count');
  count.id = 'bm-section-count';
  title.append(' ', count);
  const bookmarks = element('div', 'bm-list');
  bookmarks.id = 'bm-list';
  tab.append(bar, list, title, bookmarks);
}

/** Sets the filter (`all` or a colour), marks its button alone active and rebuilds the list. */
export function filterNotes(color: string, button?: HTMLElement | null): void {
  state.noteFilter = color === 'all' || HL_COLOURS.includes(color as never) ? color : 'all';
  const active = button ?? document.querySelector<HTMLElement>(`.note-filter${attrSelector('data-arg', state.noteFilter)}`);
  document.querySelectorAll('.note-filter').forEach((b) => b.classList.toggle('active', b === active));
  renderNotesPanel();
}
export const setNoteFilter = (color: string, button?: HTMLElement | null) => filterNotes(color, button);

const shortDate = (record: Highlight) => {
  const date = new Date(record.ts ?? Number(record.id));
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('en-US', { month: 'short', day: 'numeric' });
};

const preview = (text: string) => (text.length > TEXT_PREVIEW ? `${text.slice(0, TEXT_PREVIEW)}…` : text);

function noteButton(label: string, className: string, title: string, onClick: () => void): HTMLButtonElement {
  const control = element('button', className, label);
  control.type = 'button';
  control.title = title;
  control.addEventListener('click', (event) => {
    event.stopPropagation();
    onClick();
  });
  return control;
}

function tagChip(tag: string): HTMLElement {
  if (!onTagChip) return element('span', 'note-tag', `#${tag}`);
  return noteButton(`#${tag}`, 'note-tag', `Search the library for #${tag}`, () => onTagChip?.(tag));
}

function noteItem(record: Highlight): HTMLElement {
  const colour = colourOf(record);
  const item = element('div', 'note-item');
  item.dataset.hlId = String(record.id);
  item.style.borderLeftColor = HL_COLORS[colour].border;
  item.style.background = HL_COLORS[colour].fill;

  const remove = element('button', 'note-delete', '✕');
  remove.type = 'button';
  remove.title = 'Delete';
  remove.addEventListener('click', (event) => {
    event.stopPropagation();
    onDelete(record.id);
  });

  const text = element('div', 'note-text', `“${preview(record.text)}”`);
  const meta = element('div', 'note-meta', `Page ${record.page ?? '?'} · ${shortDate(record)}`);
  if (record.note) meta.append(' · ', element('em', 'note-note', record.note));
  item.append(remove, text, meta);

  const tags = Array.isArray(record.tags) ? record.tags.filter((t): t is string => typeof t === 'string') : [];
  if (tags.length > 0 || onAddTag) {
    const row = element('div', 'note-tags');
    for (const tag of tags) row.append(tagChip(tag));
    if (onAddTag) row.append(noteButton('+ tag', 'note-add-tag', 'Add a tag', () => onAddTag?.(Number(record.id))));
    item.append(row);
  }
  item.addEventListener('click', () =>
    jumpToHighlight({ id: String(record.id), page: Number(record.page ?? state.currentPage), epubHref: record.epubHref ?? null }),
  );
  return item;
}

/** A shared bundle's highlight: shown in teal with its source, never deleted or tagged from here. */
function sandboxedItem(record: SandboxedHighlight): HTMLElement {
  const item = element('div', 'note-item note-sandboxed');
  item.dataset.sandboxId = String(record.id);
  item.append(
    element('div', 'note-shared-from', `Shared from "${record._sandboxSource}"`),
    element('div', 'note-text', `“${preview(record.text)}”`),
  );
  const meta = element('div', 'note-meta', `Page ${record.page ?? '?'}`);
  if (record.note) meta.append(' · ', element('em', 'note-note', record.note));
  item.append(meta);
  item.addEventListener('click', () =>
    jumpToHighlight({ id: String(record.id), page: Number(record.page ?? state.currentPage), epubHref: record.epubHref ?? null }),
  );
  return item;
}

/** Rebuilds the Notes list: the open book's records, newest first, filtered by colour, then a shared bundle's. */
export function renderNotesPanel(bookRecords: Highlight[] = currentBookHighlights()): void {
  ensureNotesTab();
  const list = document.getElementById('notes-list');
  if (!list) return;
  let records = bookRecords;
  if (state.noteFilter !== 'all') records = records.filter((h) => colourOf(h) === state.noteFilter);
  let shared = getPelSandboxedHighlights();
  if (state.noteFilter !== 'all') shared = shared.filter((h) => colourOf(h) === state.noteFilter);
  if (records.length === 0 && shared.length === 0) {
    list.replaceChildren(element('p', 'notes-empty', EMPTY_NOTES));
    return;
  }
  list.replaceChildren(...records.reverse().map(noteItem), ...shared.map(sandboxedItem));
}
