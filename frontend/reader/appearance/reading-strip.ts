import { coverUrl, listLibrary, type ListedBook } from '../../library/listing';
import { SETTING, readReadingStrip, writeSetting } from '../../platform/setting-keys';
import { runAction } from '../../shell/actions';
import { byId, element, setShown } from '../../shell/dom';
import { goToPage } from '../navigation';
import { liveSession } from '../epub/session';
import { state } from '../../shared/state';
import { cleanFileName } from '../titles';
import { activeChapterIndex, chapterPage, cutLabel } from './strip-maths';

const MAX_CHAPTERS = 24;
const MAX_LIBRARY = 8;

function thumb(book: ListedBook | null): HTMLElement {
  if (book?.hasCover) {
    const img = element('img', 'strip-thumb');
    img.alt = '';
    img.src = coverUrl(book);
    // A cover that fails to load just leaves the icon's place empty.
    img.addEventListener('error', () => img.replaceWith(element('span', 'strip-thumb strip-icon')));
    return img;
  }
  return element('span', 'strip-thumb strip-icon');
}

function tab(label: string, tip: string, onChoose: () => void, picture?: HTMLElement): HTMLButtonElement {
  const control = element('button', 'strip-tab') as HTMLButtonElement;
  control.type = 'button';
  control.title = tip;
  if (picture) control.append(picture);
  control.append(element('span', 'strip-label', label));
  control.addEventListener('click', onChoose);
  return control;
}

const divider = (label: string) => [element('span', 'strip-divider'), element('span', 'strip-section', label)];

function chapterTabs(strip: HTMLElement): void {
  const chapters = state.chapterTexts;
  if (chapters.length <= 1) return;
  strip.append(...divider('Chapters'));
  chapters.slice(0, MAX_CHAPTERS).forEach((chapter, index) => {
    const title = chapter.title || `Ch. ${index + 1}`;
    const control = tab(cutLabel(title, 16, 18), chapter.title || `Chapter ${index + 1}`, () => {
      const session = liveSession();
      if (state.fileType === 'epub' && chapter.href && session?.view) void session.view.goTo(chapter.href);
      else goToPage(chapterPage(chapter, index, chapters.length, state.fullText.length, state.totalPages));
      markChapter(index, 'center');
    });
    control.classList.add('strip-chapter');
    control.dataset.chapter = String(index);
    strip.append(control);
  });
}

async function libraryTabs(strip: HTMLElement, generation: number): Promise<void> {
  let books: ListedBook[];
  try {
    books = await listLibrary();
  } catch (error) {
    console.error('reading strip: library listing failed:', error);
    return;
  }
  if (generation !== stripGeneration) return;
  const others = books.filter((book) => book.id !== state._libId).slice(0, MAX_LIBRARY);
  if (others.length === 0) return;
  strip.append(...divider('Library'));
  for (const book of others) {
    const title = book.title || cleanFileName(book.name);
    strip.append(
      tab(cutLabel(title, 14, 16), title, () => {
        runAction('toggleReadingMode');
        runAction('openFromLibrary', book.id);
      }, thumb(book)),
    );
  }
}

let stripGeneration = 0;

/** Fills the strip: the open book, its chapters, then other library books. */
export function buildReadingStrip(): void {
  const strip = byId('reading-strip');
  const generation = ++stripGeneration;
  strip.replaceChildren();
  if (state.fileName) {
    const title = state.bookTitle || cleanFileName(state.fileName);
    const book = tab(cutLabel(title, 20, 22), title, () => goToPage(1), thumb(null));
    book.classList.add('strip-book', 'active');
    strip.append(book);
  }
  chapterTabs(strip);
  void libraryTabs(strip, generation);
  updateReadingStripActive();
}

export function clearReadingStrip(): void {
  stripGeneration++;
  byId('reading-strip').replaceChildren();
}

function markChapter(index: number, block: ScrollLogicalPosition): void {
  byId('reading-strip').querySelectorAll<HTMLElement>('.strip-chapter').forEach((control) => {
    const active = Number(control.dataset.chapter) === index;
    control.classList.toggle('active', active);
    if (active) control.scrollIntoView?.({ behavior: 'smooth', block: 'nearest', inline: block });
  });
}

/** Marks the chapter on screen; only in reading mode and with chapters. */
export function updateReadingStripActive(): void {
  if (!state.readingMode || state.chapterTexts.length <= 1) return;
  const startPath = state.fileType === 'epub' ? currentEpubPath() : null;
  markChapter(activeChapterIndex(state.chapterTexts, startPath, state.currentPage, state.totalPages), 'nearest');
}

function currentEpubPath(): string | null {
  const session = liveSession();
  const index = state.currentPage - 1;
  return session?.opened.spine[index]?.href ?? null;
}

/** The strip setting: shown in reading mode exactly when it is on. */
export function setReadingStrip(value: string | undefined): void {
  const on = value !== 'off';
  writeSetting(SETTING.readingStrip, on ? 'on' : 'off');
  markStripButtons();
  if (!state.readingMode) return;
  if (on) buildReadingStrip();
  else clearReadingStrip();
  setShown(byId('reading-bar'), on);
}

export function markStripButtons(): void {
  const on = readReadingStrip();
  for (const [id, pressed] of [['strip-on-btn', on], ['strip-off-btn', !on]] as const) {
    const control = document.getElementById(id);
    control?.classList.toggle('active', pressed);
    control?.setAttribute('aria-pressed', String(pressed));
  }
}
