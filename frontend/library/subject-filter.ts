import { button, byId, element, setShown } from '../shell/dom';
import { refreshLibraryViews } from './library-refresh';
import { getSubjectList } from './subject-list';

/** The one subject the library is filtered by, and whether the subject bar shows; both for this run only. */
const filter = { subject: null as string | null, barShown: false };
let openManager: () => void = () => {};

export const activeSubjectFilter = () => filter.subject;
export const isSubjectBarShown = () => filter.barShown;

/** The manager opens from the bar; it registers itself so the bar need not import it. */
export function setManagerOpener(open: () => void): void {
  openManager = open;
}

/** Keeps only records carrying the active subject (all records when none). */
export function applySubjectFilter<T extends { subjects?: string[] | null }>(records: T[]): T[] {
  const subject = filter.subject;
  return subject === null ? records : records.filter((record) => (record.subjects ?? []).includes(subject));
}

function showBar(shown: boolean): void {
  filter.barShown = shown;
  const bar = document.getElementById('lib-filter-bar');
  if (bar) setShown(bar, shown);
  document.getElementById('lib-btn-subjects')?.classList.toggle('active', shown);
}

export function toggleSubjectFilter(): void {
  showBar(!filter.barShown);
  if (filter.barShown) renderFilterBar();
}

/** Filters by `subject`, or clears the filter when it is already the one. */
export function setSubjectFilter(subject: string | null): void {
  filter.subject = subject === null || subject === filter.subject ? null : subject;
  showBar(true);
  renderFilterBar();
  refreshLibraryViews();
}

export function clearSubjectFilterIf(subject: string): void {
  if (filter.subject === subject) filter.subject = null;
}

export function renderFilterBar(): void {
  const bar = document.getElementById('lib-filter-bar');
  if (!bar) return;
  const all = button('All books', `filter-chip${filter.subject === null ? ' active' : ''}`, () => setSubjectFilter(null));
  const chips = getSubjectList().map((subject) => {
    const chip = button(subject, `filter-chip${subject === filter.subject ? ' active' : ''}`, () => setSubjectFilter(subject), { title: subject });
    chip.setAttribute('aria-pressed', String(subject === filter.subject));
    return chip;
  });
  bar.replaceChildren(all, ...chips, button('⚙ Manage', 'filter-chip filter-manage', () => openManager()));
}

/** The bar's element, hidden until switched on. */
export function buildFilterBar(): HTMLElement {
  const bar = element('div', 'lib-filter-bar hidden');
  bar.id = 'lib-filter-bar';
  return bar;
}

/** After the Library tab shows or hides its parts: the bar shows only while switched on. */
export function syncFilterBar(tabShown: boolean): void {
  setShown(byId('lib-filter-bar'), tabShown && filter.barShown);
  if (tabShown && filter.barShown) renderFilterBar();
}
