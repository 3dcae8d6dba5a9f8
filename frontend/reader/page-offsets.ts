import { state } from '../shared/state';

/** Where each page of `pages` starts in `text`, when the pages are slices of it in order; else null. */
export function pageStartsInText(text: string, pages: readonly string[]): number[] | null {
  const starts: number[] = [];
  let from = 0;
  for (const page of pages) {
    const at = page === '' ? from : text.indexOf(page, from);
    if (at === -1) return null;
    starts.push(at);
    from = at + page.length;
  }
  return starts;
}

/**
 * Where each page of the open document starts in its full text (UTF-16
 * offsets): a PDF's from its text extraction, text pages' where they are runs
 * of that text. Null where pages are not runs of the text (converted HTML
 * pages, book sections, comics).
 */
export function openBookPageOffsets(): number[] | null {
  if (state.fileType === 'pdf') return state.pdfPageOffsets?.length ? state.pdfPageOffsets : null;
  if (state.txtPages.length === 0 || !state.fullText) return null;
  return pageStartsInText(state.fullText, state.txtPages);
}
