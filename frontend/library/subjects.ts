import { libGet, libPut, type LibraryRecord } from '../platform/library';
import { invoke } from '../bridge/invoke';
import { notify } from '../shell/notify';
import { refreshLibraryViews } from './library-refresh';
import { quoted } from './name-lists';
import { isSubjectBarShown, renderFilterBar } from './subject-filter';
import { addToSubjectList, MAX_SUBJECTS_LISTED } from './subject-list';
import { showSubjectPicker } from './subject-picker';
import { RECOMMENDATION_TEXT_CHARS, scoreSubjects, type SubjectScore } from './subject-taxonomy';

export const MAX_SUBJECTS_PER_BOOK = 5;

/** Up to 8 subjects suggested by the title and the start of the stored text (core sends only that start). */
export async function recommendSubjectsForBook(record: Pick<LibraryRecord, 'id' | 'title' | 'name'>): Promise<SubjectScore[]> {
  const text = await invoke<string | null>('ft_get', { id: record.id, maxChars: RECOMMENDATION_TEXT_CHARS }).catch((error) => {
    console.error('reading the stored text failed:', error);
    return null;
  });
  return scoreSubjects(record.title || record.name || '', text ?? '');
}

/** Opens the picker for a book with room for another subject and tags it with the choice. */
export async function addSubjectToBook(id: string): Promise<void> {
  const record = await libGet(id).catch(() => null);
  if (!record) return;
  if ((record.subjects ?? []).length >= MAX_SUBJECTS_PER_BOOK) {
    notify('Maximum 5 subject tags per book');
    return;
  }
  showSubjectPicker(record, (subject) => void tagBook(id, subject), () => recommendSubjectsForBook(record));
}

async function tagBook(id: string, subject: string): Promise<void> {
  try {
    const record = await libGet(id);
    if (!record) return;
    const subjects = record.subjects ?? [];
    if (!subject || subjects.includes(subject) || subjects.length >= MAX_SUBJECTS_PER_BOOK) return;
    await libPut({ ...record, subjects: [...subjects, subject] });
  } catch (error) {
    console.error('tagging a book failed:', error);
    notify('Could not add the subject');
    return;
  }
  const listed = addToSubjectList(subject);
  refreshLibraryViews();
  if (isSubjectBarShown()) renderFilterBar();
  notify(
    listed
      ? `Subject ${quoted(subject)} added`
      : `Subject ${quoted(subject)} added — your subject list is full (${MAX_SUBJECTS_LISTED}), so it is not listed there`,
  );
}
