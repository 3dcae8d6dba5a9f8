import { invoke } from '../../bridge/invoke';
import { RecentCache } from './recent-cache';

/** One word of a page with its box in points (page coordinates); `text` may end in one blank. */
export interface WordBox {
  text: string;
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** A page's words line by line, and the page bounds their boxes refer to (`pdf_words`). */
export interface PageWords {
  page: number;
  bounds: { x0: number; y0: number; x1: number; y1: number };
  lines: WordBox[][];
}

/** Word boxes do not change with the zoom: a few recent pages' are kept, so a zoom step only redraws. */
const recentWords = new RecentCache<string, Promise<PageWords>>(8);

export function fetchPageWords(docId: string, page: number): Promise<PageWords> {
  const key = `${docId}/${page}`;
  const known = recentWords.get(key);
  if (known) return known;
  const words = invoke<PageWords>('pdf_words', { docId, page });
  recentWords.set(key, words);
  words.catch(() => recentWords.get(key) === words && recentWords.delete(key));
  return words;
}

/** Widths in pixels of the spans' characters, trailing blank excluded, as laid out before any scaling. */
export type GlyphMeasure = (spans: readonly HTMLElement[]) => number[];

/**
 * Measures the laid-out text itself (one layout for the whole layer): the
 * web view may round glyph advances, so a width computed elsewhere would
 * leave the stretched words a little off their boxes.
 */
export const measureLaidOutGlyphs: GlyphMeasure = (spans) => {
  const range = document.createRange();
  if (typeof range.getBoundingClientRect !== 'function') return spans.map(() => 0);
  return spans.map((span) => {
    const text = span.firstChild;
    if (!text) return 0;
    range.setStart(text, 0);
    range.setEnd(text, (text.textContent ?? '').trimEnd().length);
    return range.getBoundingClientRect().width;
  });
};

/**
 * Fills a text layer with one transparent, selectable span per word. Each
 * span covers its word's box exactly: placed and sized from the box, its
 * font as tall as the box, and its characters stretched horizontally to
 * the box width, so a selection hugs the glyphs on the page image. A blank
 * after each line's last word keeps words of consecutive lines apart when
 * the selected text is read. The layer must be in the document, so the words
 * can be measured.
 */
export function buildMupdfTextLayer(
  words: PageWords,
  scale: number,
  bounds: { x0: number; y0: number },
  layer: HTMLElement,
  measure: GlyphMeasure = measureLaidOutGlyphs,
): void {
  const fragment = document.createDocumentFragment();
  const placed: { span: HTMLElement; width: number }[] = [];
  for (const line of words.lines) {
    let last: HTMLElement | null = null;
    for (const word of line) {
      const span = wordSpan(word, scale, bounds);
      if (!span) continue;
      placed.push({ span, width: (word.x1 - word.x0) * scale });
      fragment.append(span);
      last = span;
    }
    // The blank between lines goes inside the line's last word: a bare text
    // node between placed spans is not laid out, so the selected text would
    // join the two lines' words.
    if (last && !last.textContent!.endsWith(' ')) last.textContent += ' ';
    else if (!last) fragment.append(document.createTextNode(' '));
  }
  layer.replaceChildren(fragment);

  // The trailing blank stays outside the box, in the gap before the next word.
  const natural = measure(placed.map(({ span }) => span));
  placed.forEach(({ span, width }, i) => {
    const glyphs = natural[i] ?? 0;
    if (glyphs > 0) span.style.transform = `scaleX(${width / glyphs})`;
    else span.style.width = `${width}px`;
  });
}

function wordSpan(word: WordBox, scale: number, origin: { x0: number; y0: number }): HTMLSpanElement | null {
  const width = (word.x1 - word.x0) * scale;
  const height = (word.y1 - word.y0) * scale;
  if (!word.text || !(width > 0) || !(height > 0)) return null;
  const span = document.createElement('span');
  span.textContent = word.text;
  const style = span.style;
  style.left = `${(word.x0 - origin.x0) * scale}px`;
  style.top = `${(word.y0 - origin.y0) * scale}px`;
  style.height = `${height}px`;
  style.fontSize = `${height}px`;
  style.lineHeight = `${height}px`;
  return span;
}
