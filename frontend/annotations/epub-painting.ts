import { attrSelector, blockOf, isElementNamed } from './text-marker';
import { HL_ATTR, highlightMark, MIN_PAINTED_LENGTH } from './highlight-painting';
import { colourOf, currentBookHighlights } from './records';

/**
 * Painting into EPUB section documents. The EPUB reader owns the section
 * documents; it calls `reapplyEpubHighlightsIn` with the documents it has
 * laid out (debounced on its side), and `highlightTextInDoc` paints one record.
 */

const PRE_CHECK_LENGTH = 20;
const FALLBACK_LENGTHS = [120, 60, 30];
const WHITE_SPACE = /\s/;
const LINE_BREAK = new Set(['BR']);
const collapse = (text: string) => text.replace(/\s+/g, ' ');
/** Lower case that keeps every offset: a character whose lower case has another length stays as it is. */
export const lowerInPlace = (text: string) =>
  text.replace(/[^]/gu, (char) => {
    const lower = char.toLowerCase();
    return lower.length === char.length ? lower : char;
  });

/** Paints the open book's highlights into each given section document; one failing document does not stop the others. */
export function reapplyEpubHighlightsIn(docs: Iterable<Document>): void {
  const records = currentBookHighlights();
  if (records.length === 0) return;
  for (const doc of docs) {
    try {
      if (!doc.body) continue;
      const bodyText = lowerInPlace(collapse(textPieces(doc.body).joined));
      if (!bodyText.trim()) continue;
      for (const record of records) {
        if (record.text.length < MIN_PAINTED_LENGTH) continue;
        if (!bodyText.includes(lowerInPlace(collapse(record.text.slice(0, PRE_CHECK_LENGTH))))) continue;
        highlightTextInDoc(doc, record.text, colourOf(record), String(record.id));
      }
    } catch (error) {
      console.error('highlights could not be painted in a section:', error);
    }
  }
}

interface Piece {
  node: Text;
  start: number;
  end: number;
}

/**
 * The body's text nodes joined, with their places in the joined text. Where
 * the reader sees a line break (a block's edge, a line break element) and
 * the document has no white space, a blank that belongs to no node is put
 * in, so a passage selected across lines is found again.
 */
function textPieces(body: HTMLElement): { pieces: Piece[]; joined: string } {
  const walker = body.ownerDocument.createTreeWalker(body, 0x1 | 0x4 /* elements and text */);
  const pieces: Piece[] = [];
  let joined = '';
  let lastBlock: Node | null = null;
  let pendingBreak = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === 1) {
      if (isElementNamed(node, LINE_BREAK)) pendingBreak = true;
      continue;
    }
    const text = node as Text;
    const parent = text.parentElement;
    if (!text.data || parent?.closest(`script, style, [${HL_ATTR}]`)) continue;
    const block = blockOf(text, body);
    const lineBreak = pendingBreak || (lastBlock !== null && block !== lastBlock);
    if (lineBreak && joined !== '' && !WHITE_SPACE.test(joined[joined.length - 1]!) && !WHITE_SPACE.test(text.data[0]!)) joined += ' ';
    pendingBreak = false;
    lastBlock = block;
    pieces.push({ node: text, start: joined.length, end: joined.length + text.data.length });
    joined += text.data;
  }
  return { pieces, joined };
}

/** The needle lengths tried in order: the whole text, then 120, 60 and 30 characters, without repeats. */
function needleLengths(length: number): number[] {
  return [...new Set([length, ...FALLBACK_LENGTHS.filter((n) => n <= length)])];
}

/** Maps an offset in the white-space-collapsed text back to the joined text. */
function unCollapse(joined: string, target: number): number {
  let position = 0;
  for (let i = 0; i < joined.length; i++) {
    if (position === target) return i;
    const white = WHITE_SPACE.test(joined[i]!);
    if (!white || i === 0 || !WHITE_SPACE.test(joined[i - 1]!)) position++;
  }
  return joined.length;
}

/**
 * Paints one highlight into one section document: its first occurrence
 * (ignoring case and white-space differences), else the first occurrence of
 * its longest prefix of 120, 60 or 30 characters. Does nothing when the
 * document already holds this id.
 */
export function highlightTextInDoc(doc: Document, searchText: string, color: string, id: string): void {
  const body = doc.body;
  if (!body || searchText.length < MIN_PAINTED_LENGTH) return;
  if (doc.querySelector(attrSelector(HL_ATTR, id))) return;
  const { pieces, joined } = textPieces(body);
  const haystack = lowerInPlace(collapse(joined));
  for (const length of needleLengths(searchText.length)) {
    const needle = collapse(searchText.slice(0, length));
    if (needle.length < MIN_PAINTED_LENGTH) continue;
    const at = haystack.indexOf(lowerInPlace(needle));
    if (at === -1) continue;
    wrapRange(pieces, unCollapse(joined, at), unCollapse(joined, at + needle.length), doc, id, color);
    return;
  }
}

function wrapRange(pieces: Piece[], start: number, end: number, doc: Document, id: string, color: string): void {
  for (const piece of pieces) {
    const from = Math.max(start, piece.start) - piece.start;
    const to = Math.min(end, piece.end) - piece.start;
    if (to <= from) continue;
    try {
      piece.node.splitText(to);
      const middle = piece.node.splitText(from);
      const mark = highlightMark(doc, id, color, true);
      middle.replaceWith(mark);
      mark.append(middle);
    } catch (error) {
      console.error('a mark could not be placed:', error);
    }
  }
}

