import type { LibraryRecord } from '../platform/library';
import { button, element } from '../shell/dom';
import { getSubjectList } from './subject-list';
import { SUBJECT_TAXONOMY, type SubjectScore } from './subject-taxonomy';

const BOOK_SUBJECT_LIMIT = 5;
const YOUR_SUBJECTS_SHOWN = 12;
const TITLE_CHARS = 50;

export interface PickerContent {
  /** The typed text offered as a subject of its own, when longer than one character. */
  custom: string | null;
  recommended: string[];
  yours: string[];
  taxonomy: { discipline: string; subjects: string[] }[];
}

/** What the picker lists for the search text `typed`, leaving out the book's own subjects. */
export function pickerContent(typed: string, onBook: readonly string[], recommended: readonly string[], yours: readonly string[]): PickerContent {
  const trimmed = typed.trim();
  const q = trimmed.toLowerCase();
  const free = (subject: string) => !onBook.includes(subject);
  return {
    custom: q.length > 1 ? trimmed : null,
    recommended: q === '' ? recommended.filter(free) : [],
    yours: q === '' ? yours.filter(free).slice(0, YOUR_SUBJECTS_SHOWN) : [],
    taxonomy: SUBJECT_TAXONOMY.map(({ discipline, subjects }) => ({
      discipline,
      subjects: subjects.filter(
        (subject) => free(subject) && (subject.toLowerCase().includes(q) || discipline.toLowerCase().includes(q)),
      ),
    })).filter((group) => group.subjects.length > 0),
  };
}

export function slotsText(onBookCount: number): string {
  const left = BOOK_SUBJECT_LIMIT - onBookCount;
  return `${left} slot${left === 1 ? '' : 's'} remaining · Click to add · Enter to add custom`;
}

let closeOpenPicker: (() => void) | null = null;

/** Arrow keys walk the field and the chips in order. */
function arrowNavigation(box: HTMLElement, field: HTMLInputElement, event: KeyboardEvent): void {
  const step = event.key === 'ArrowDown' || event.key === 'ArrowRight' ? 1 : event.key === 'ArrowUp' || event.key === 'ArrowLeft' ? -1 : 0;
  if (step === 0) return;
  // Left and right move the caret while typing.
  if (document.activeElement === field && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) return;
  const stops = [field, ...box.querySelectorAll<HTMLElement>('.subject-option')];
  const at = stops.indexOf(document.activeElement as HTMLElement);
  const next = stops[Math.min(stops.length - 1, Math.max(0, at + step))];
  if (next) {
    event.preventDefault();
    next.focus();
  }
}

/** The modal that offers subjects for a book; `onChoose` gets the choice after the picker closes. */
export function showSubjectPicker(record: Pick<LibraryRecord, 'id' | 'title' | 'name' | 'subjects'>, onChoose: (subject: string) => void, recommend?: () => Promise<SubjectScore[]>): void {
  closeOpenPicker?.();
  const onBook = record.subjects ?? [];
  let recommended: string[] = [];
  const backdrop = element('div', 'subject-layer');
  backdrop.id = 'subject-picker';
  const box = element('div', 'subject-box');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.setAttribute('aria-label', 'Add subject');
  const close = () => {
    backdrop.remove();
    if (closeOpenPicker === close) closeOpenPicker = null;
  };
  const choose = (subject: string) => {
    close();
    onChoose(subject);
  };
  const head = element('div', 'subject-head');
  head.append(element('h3', undefined, 'Add subject'), button('✕', 'subject-close', close, { title: 'Close' }));
  const field = element('input', 'subject-search');
  field.type = 'text';
  field.placeholder = 'Search subjects or type your own…';
  field.setAttribute('aria-label', 'Search subjects');
  const body = element('div', 'subject-body');
  const option = (subject: string, starred: boolean) =>
    button(starred ? `✦ ${subject}` : subject, `subject-option${starred ? ' recommended' : ''}`, () => choose(subject), { title: subject });
  const rebuild = () => {
    const content = pickerContent(field.value, onBook, recommended, getSubjectList());
    const parts: HTMLElement[] = [];
    if (content.custom !== null) {
      const custom = content.custom;
      parts.push(button(`Add “${custom}”`, 'subject-option subject-custom', () => choose(custom)));
    }
    const group = (heading: string, subjects: HTMLElement[]) => {
      const chips = element('div', 'subject-chips');
      chips.append(...subjects);
      parts.push(element('div', 'subject-heading', heading), chips);
    };
    if (content.recommended.length) group('✦ Recommended for this book', content.recommended.map((subject) => option(subject, true)));
    if (content.yours.length) group('Your subjects', content.yours.map((subject) => option(subject, false)));
    for (const { discipline, subjects } of content.taxonomy) {
      group(discipline, subjects.map((subject) => option(subject, recommended.includes(subject))));
    }
    body.replaceChildren(...parts);
  };
  field.addEventListener('input', rebuild);
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const typed = field.value.trim();
    if (typed) choose(typed);
  });
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
    } else arrowNavigation(box, field, event);
  });
  backdrop.addEventListener('mousedown', (event) => event.target === backdrop && close());
  box.append(
    head,
    element('div', 'subject-book', (record.title || record.name || '').slice(0, TITLE_CHARS)),
    field,
    body,
    element('div', 'subject-foot', slotsText(onBook.length)),
  );
  backdrop.append(box);
  document.body.append(backdrop);
  closeOpenPicker = close;
  rebuild();
  field.focus();
  void recommend?.().then((scores) => {
    if (closeOpenPicker !== close) return;
    recommended = scores.map((score) => score.subject);
    rebuild();
  });
}
