import type { EPUB, LanguageMap } from 'foliate-js/epub.js';
import { entryUrl, hostEntryLoader } from './host-entries';
import type { OpenedBook } from './session';

/**
 * The renderer's book over the host's entries. Sections load from their
 * real same-origin addresses (which the host serves with a policy that
 * forbids script) instead of rewritten blob: copies, so their relative
 * resources resolve against the container as the book wrote them.
 */
export async function openFoliateBook(opened: OpenedBook): Promise<EPUB> {
  const { EPUB } = await import('foliate-js/epub.js');
  const book = await new EPUB(hostEntryLoader(opened.bookId, opened.entries, opened.packagePath)).init();
  for (const section of book.sections) {
    section.load = () => entryUrl(opened.bookId, section.id);
    section.unload = () => undefined;
  }
  return book;
}

/** A metadata title as text: a plain string, or the first value of a language map. */
export function titleText(title: LanguageMap | undefined | null): string {
  if (!title) return '';
  if (typeof title === 'string') return title;
  return Object.values(title).find((value) => typeof value === 'string' && value.trim()) ?? '';
}
