import type { ChapterEntry } from '../../shared/state';

/** A label cut to `keep` characters plus "…" once it is longer than `limit`. */
export function cutLabel(text: string, keep: number, limit: number): string {
  const chars = Array.from(text);
  return chars.length > limit ? `${chars.slice(0, keep).join('')}…` : text;
}

/** The page a chapter tab goes to when it has no content-document path. */
export function chapterPage(chapter: ChapterEntry, index: number, count: number, fullTextLength: number, totalPages: number): number {
  const fraction = chapter.pos !== undefined && fullTextLength > 0 ? chapter.pos / fullTextLength : index / count;
  return Math.max(1, Math.round(fraction * totalPages));
}

const normalisedPath = (path: string) => path.split('#')[0]!.replace(/^\/+/, '');

/**
 * The chapter to mark: by the EPUB start path (equal, then either containing
 * the other) when one matches, else by the page's share of the book.
 */
export function activeChapterIndex(
  chapters: readonly ChapterEntry[],
  startPath: string | null,
  currentPage: number,
  totalPages: number,
): number {
  if (startPath) {
    const start = normalisedPath(startPath);
    const paths = chapters.map((chapter) => (chapter.href ? normalisedPath(chapter.href) : ''));
    const exact = paths.findIndex((path) => path !== '' && path === start);
    if (exact >= 0) return exact;
    const near = paths.findIndex((path) => path !== '' && start !== '' && (start.includes(path) || path.includes(start)));
    if (near >= 0) return near;
  }
  if (totalPages <= 0) return 0;
  return Math.max(0, Math.min(Math.floor((currentPage / totalPages) * chapters.length), chapters.length - 1));
}
