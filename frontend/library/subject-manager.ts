import { invoke } from '../bridge/invoke';
import { button, element } from '../shell/dom';
import { notify } from '../shell/notify';
import { listLibrary, type ListedBook } from './listing';
import { refreshLibraryViews } from './library-refresh';
import { clearSubjectFilterIf, isSubjectBarShown, renderFilterBar } from './subject-filter';
import { getSubjectList, MAX_SUBJECTS_LISTED, saveSubjectList } from './subject-list';
import { addSubjectToBook } from './subjects';

const UNTAGGED_SHOWN = 8;
let closeOpenManager: (() => void) | null = null;

/** How many books carry each subject, and the books that carry none. */
export function subjectUse(books: readonly Pick<ListedBook, 'subjects'>[]): { counts: Map<string, number>; untagged: number[] } {
  const counts = new Map<string, number>();
  const untagged: number[] = [];
  books.forEach((book, index) => {
    const subjects = Array.isArray(book.subjects) ? book.subjects : [];
    if (subjects.length === 0) untagged.push(index);
    for (const subject of new Set(subjects)) counts.set(subject, (counts.get(subject) ?? 0) + 1);
  });
  return { counts, untagged };
}

/** The outcome of adding `typed` in the manager: the message to show, or null when it was added or there is nothing to add. */
export function addToListFromManager(typed: string): string | null {
  const subject = typed.trim();
  if (!subject) return null;
  const list = getSubjectList();
  if (list.includes(subject)) return 'Already exists';
  if (list.length >= MAX_SUBJECTS_LISTED) return `Your subject list is full (${MAX_SUBJECTS_LISTED}) — remove one to add another`;
  saveSubjectList([...list, subject]);
  return null;
}

function refreshAround(): void {
  refreshLibraryViews();
  if (isSubjectBarShown()) renderFilterBar();
}

async function removeSubject(subject: string, reopen: () => void): Promise<void> {
  try {
    await invoke<number>('lib_remove_subject', { subject });
  } catch (error) {
    console.error('removing a subject failed:', error);
    notify('Could not remove the subject');
    return;
  }
  saveSubjectList(getSubjectList().filter((entry) => entry !== subject));
  clearSubjectFilterIf(subject);
  reopen();
  refreshAround();
}

async function fillManager(box: HTMLElement, rebuild: () => void): Promise<void> {
  const books = await listLibrary().catch((error) => {
    console.error('library read failed:', error);
    return [] as ListedBook[];
  });
  const { counts, untagged } = subjectUse(books);
  const subjects = getSubjectList();
  const field = element('input', 'subject-new');
  field.type = 'text';
  field.placeholder = 'New subject (e.g. AI, Philosophy, Fiction)';
  field.setAttribute('aria-label', 'New subject');
  const add = () => {
    const message = addToListFromManager(field.value);
    if (message) return notify(message);
    if (!field.value.trim()) return;
    field.value = '';
    rebuild();
    refreshAround();
  };
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      add();
    }
  });
  const addRow = element('div', 'subject-add-row');
  addRow.append(field, button('Add', 'dialog-btn dialog-btn-primary', add));
  const chips = element('div', 'subject-chips');
  for (const subject of subjects) {
    const chip = element('span', 'subject-chip');
    const count = counts.get(subject) ?? 0;
    chip.append(
      element('span', 'subject-chip-name', subject),
      element('span', 'subject-chip-count', count ? `×${count}` : ''),
      button('✕', 'subject-chip-remove', () => void removeSubject(subject, rebuild), { title: 'Remove subject' }),
    );
    chips.append(chip);
  }
  const parts: HTMLElement[] = [addRow, element('div', 'subject-heading', `Your subjects (${subjects.length})`)];
  parts.push(subjects.length ? chips : element('p', 'subject-none', 'No subjects yet — add one above.'));
  if (untagged.length) {
    parts.push(element('div', 'subject-heading', `Untagged books (${untagged.length})`));
    for (const index of untagged.slice(0, UNTAGGED_SHOWN)) {
      const book = books[index]!;
      const row = element('div', 'subject-untagged');
      row.append(
        element('span', 'subject-untagged-title', book.title || book.name),
        button('+ tag', 'subject-option', () => {
          closeOpenManager?.();
          void addSubjectToBook(book.id);
        }),
      );
      parts.push(row);
    }
  }
  const focusedNew = document.activeElement?.classList.contains('subject-new');
  box.querySelector('.subject-manager-body')?.replaceChildren(...parts);
  if (focusedNew || !box.contains(document.activeElement)) field.focus();
}

/** Opens the subject manager, or closes it when it is open. */
export function openSubjectManager(): void {
  if (closeOpenManager) return closeOpenManager();
  const backdrop = element('div', 'subject-layer');
  backdrop.id = 'subject-manager';
  const box = element('div', 'subject-box subject-manager');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.setAttribute('aria-label', 'Manage subjects');
  const close = () => {
    backdrop.remove();
    if (closeOpenManager === close) closeOpenManager = null;
  };
  const head = element('div', 'subject-head');
  head.append(element('h3', undefined, 'Manage subjects'), button('✕', 'subject-close', close, { title: 'Close' }));
  box.append(
    head,
    element(
      'p',
      'subject-intro',
      'Add up to 5 subject tags per book. Tags appear on library cards and can be used to filter your library. Separate from folders — a book can have both.',
    ),
    element('div', 'subject-manager-body'),
  );
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  });
  backdrop.addEventListener('mousedown', (event) => event.target === backdrop && close());
  backdrop.append(box);
  document.body.append(backdrop);
  closeOpenManager = close;
  const rebuild = () => void fillManager(box, rebuild);
  rebuild();
}
