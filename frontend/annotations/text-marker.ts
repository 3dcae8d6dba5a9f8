/**
 * Finds a phrase in a laid-out text tree and wraps every occurrence in mark
 * elements. Matching ignores case and diacritics, lets any run of white space
 * match any other, and runs across element boundaries: a match spanning
 * several text nodes becomes one mark per node piece.
 */

const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE']);
const BLOCKS = new Set([
  'ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'DD', 'DIV', 'DL', 'DT', 'FIGCAPTION', 'FIGURE', 'FOOTER',
  'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER', 'HR', 'LI', 'MAIN', 'NAV', 'OL', 'P', 'PRE', 'SECTION',
  'TABLE', 'TD', 'TH', 'TR', 'UL', 'BODY',
]);
const WHITE_SPACE = /\s/u;
const COMBINING = /\p{M}/gu;

const foldCache = new Map<string, string>();

/** One character (code point) lower-cased without its diacritics; may be empty (a lone combining mark) or longer. */
export function foldChar(char: string): string {
  let folded = foldCache.get(char);
  if (folded === undefined) {
    folded = char.normalize('NFKD').replace(COMBINING, '').toLowerCase().normalize('NFKD').replace(COMBINING, '');
    foldCache.set(char, folded);
  }
  return folded;
}

/** A phrase as the marker compares it: folded, white-space runs as one blank, trimmed. */
export function foldPhrase(text: string): string {
  let out = '';
  for (const char of text) {
    if (WHITE_SPACE.test(char)) {
      if (out !== '' && !out.endsWith(' ')) out += ' ';
    } else {
      out += foldChar(char);
    }
  }
  return out.trimEnd();
}

/** Where one character of the folded page text came from: a text node and a range in it. */
interface Source {
  node: number;
  start: number;
  end: number;
}

/** The page's text nodes and their folded concatenation, with each folded character's source. */
export interface FoldedText {
  nodes: Text[];
  folded: string;
  sources: (Source | null)[];
}

/**
 * An element's name in upper case, or null for other nodes. Book sections
 * live in frames (another realm, so `instanceof Element` fails there) and
 * may be XHTML, whose element names keep their lower case.
 */
function elementName(node: Node): string | null {
  return node.nodeType === Node.ELEMENT_NODE ? (node as Element).localName.toUpperCase() : null;
}

/** The nearest block element around `node` inside `root` (else `root`): text in two blocks reads as two lines. */
export function blockOf(node: Node, root: Node): Node {
  let at: Node | null = node.parentNode;
  while (at && at !== root) {
    if (isElementNamed(at, BLOCKS)) return at;
    at = at.parentNode;
  }
  return root;
}

/**
 * Whether `node` is an element with one of `names` (upper case). Checked by
 * node type and local name, so it holds for the elements of a book's frame
 * (another realm) and of XHTML documents (lower-case tag names) alike.
 */
export function isElementNamed(node: Node, names: ReadonlySet<string>): node is Element {
  return names.has(elementName(node) ?? '');
}

function isSkipped(node: Node, root: Node): boolean {
  for (let at: Node | null = node.parentNode; at && at !== root; at = at.parentNode) {
    if (SKIPPED.has(elementName(at) ?? '')) return true;
  }
  return false;
}

/**
 * Folds the text under `root`. A line break element or the edge of a block
 * element counts as white space, since the reader sees one there.
 */
export function foldTree(root: Node, skip: (text: Text) => boolean = () => false): FoldedText {
  const doc = root.ownerDocument ?? (root as Document);
  const walker = doc.createTreeWalker(root, 0x1 | 0x4 /* elements and text */);
  const nodes: Text[] = [];
  const sources: (Source | null)[] = [];
  let folded = '';
  let lastBlock: Node | null = null;
  let pendingBreak = false;
  const blank = (source: Source | null) => {
    if (folded !== '' && !folded.endsWith(' ')) {
      folded += ' ';
      sources.push(source);
    }
  };
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const name = elementName(node);
    if (name !== null) {
      if (name === 'BR') pendingBreak = true;
      continue;
    }
    const text = node as Text;
    const value = text.data;
    if (value === '' || isSkipped(text, root) || skip(text)) continue;
    const block = blockOf(text, root);
    if (pendingBreak || (lastBlock !== null && block !== lastBlock)) blank(null);
    pendingBreak = false;
    lastBlock = block;
    const index = nodes.push(text) - 1;
    let offset = 0;
    for (const char of value) {
      const start = offset;
      offset += char.length;
      if (WHITE_SPACE.test(char)) {
        blank({ node: index, start, end: offset });
        continue;
      }
      const piece = foldChar(char);
      if (piece === '') {
        // A combining mark belongs to the character before it.
        const previous = sources[sources.length - 1];
        if (previous && previous.node === index && previous.end === start) previous.end = offset;
        continue;
      }
      for (let i = 0; i < piece.length; i++) {
        folded += piece[i];
        sources.push({ node: index, start, end: offset });
      }
    }
  }
  return { nodes, folded, sources };
}

/** A piece of one text node to wrap. */
interface Piece {
  node: Text;
  start: number;
  end: number;
}

/** Every non-overlapping occurrence of `phrase`, as pieces of text nodes. */
export function findPhrase(text: FoldedText, phrase: string): Piece[][] {
  const needle = foldPhrase(phrase);
  const matches: Piece[][] = [];
  if (needle === '') return matches;
  for (let at = text.folded.indexOf(needle); at !== -1; at = text.folded.indexOf(needle, at + needle.length)) {
    const pieces: Piece[] = [];
    for (let i = at; i < at + needle.length; i++) {
      const source = text.sources[i];
      if (!source) continue;
      const node = text.nodes[source.node]!;
      const last = pieces[pieces.length - 1];
      if (last && last.node === node) last.end = Math.max(last.end, source.end);
      else pieces.push({ node, start: source.start, end: source.end });
    }
    if (pieces.length > 0) matches.push(pieces);
  }
  return matches;
}

/** Makes the mark for one piece of the `match`-th occurrence (counted from 0 in text order). */
export type MarkFactory = (doc: Document, match: number) => HTMLElement;

/** Wraps the pieces; within one node the later pieces go first, so earlier offsets stay valid. */
function wrapPieces(pieces: (Piece & { match: number })[], makeMark: MarkFactory): HTMLElement[] {
  const byNode = new Map<Text, (Piece & { match: number })[]>();
  for (const piece of pieces) {
    const list = byNode.get(piece.node) ?? [];
    list.push(piece);
    byNode.set(piece.node, list);
  }
  const marks: HTMLElement[] = [];
  for (const [node, list] of byNode) {
    list.sort((a, b) => b.start - a.start);
    for (const { start, end, match } of list) {
      if (end <= start || end > node.data.length) continue;
      try {
        node.splitText(end);
        const middle = node.splitText(start);
        const mark = makeMark(node.ownerDocument, match);
        middle.replaceWith(mark);
        mark.append(middle);
        marks.push(mark);
      } catch (error) {
        console.error('a mark could not be placed:', error);
      }
    }
  }
  return marks;
}

/**
 * Marks every occurrence of `phrase` under `root` (each piece a fresh mark
 * from `makeMark`) and returns the marks made. `skip` leaves text nodes out
 * of the search.
 */
export function markPhrase(root: Node, phrase: string, makeMark: MarkFactory, skip?: (text: Text) => boolean): HTMLElement[] {
  const matches = findPhrase(foldTree(root, skip), phrase);
  return wrapPieces(
    matches.flatMap((pieces, match) => pieces.map((piece) => ({ ...piece, match }))),
    makeMark,
  );
}

/** Removes the marks that `selector` picks under `root`, putting their contents back in place. */
export function unmark(root: ParentNode, selector: string): void {
  const parents = new Set<Node>();
  for (const mark of root.querySelectorAll(selector)) {
    const parent = mark.parentNode;
    if (!parent) continue;
    mark.replaceWith(...mark.childNodes);
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
}

/** `[name="value"]` with the value quoted as a CSS string. */
export function attrSelector(name: string, value: string): string {
  return `[${name}="${value.replace(/["\\]/g, '\\$&').replace(/\n/g, '\\a ')}"]`;
}
