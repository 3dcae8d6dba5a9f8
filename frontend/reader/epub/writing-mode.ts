export type WritingMode = 'horizontal-tb' | 'vertical-rl' | 'vertical-lr';

const VERTICAL = /^(vertical-rl|vertical-lr)$/;

const decided = new WeakMap<Document, WritingMode>();

/**
 * The writing mode a book gives one of its documents (on its root or body,
 * through `writing-mode` or the prefixed `-webkit-` / `-epub-` forms, which
 * the engine maps to it), decided the first time the document is seen:
 * before the reader's rules, which then keep it, are in it.
 */
export function documentWritingMode(doc: Document): WritingMode {
  const known = decided.get(doc);
  if (known) return known;
  let mode: WritingMode = 'horizontal-tb';
  const view = doc.defaultView;
  for (const element of view ? [doc.body, doc.documentElement] : []) {
    const computed = element ? view!.getComputedStyle(element).writingMode : '';
    if (VERTICAL.test(computed)) {
      mode = computed as WritingMode;
      break;
    }
  }
  decided.set(doc, mode);
  return mode;
}

/** The mode already decided for a document; horizontal when it has not been seen. */
export function writingModeOf(doc: Document): WritingMode {
  return decided.get(doc) ?? 'horizontal-tb';
}

export const isVertical = (mode: WritingMode) => mode !== 'horizontal-tb';

/**
 * Rules that keep a vertical document vertical under the forced rules: the
 * book's mode, the line length measured down the page instead of across,
 * the margins turned with it, and the overflow allowed along the lines'
 * progression (across the page) instead of down it.
 */
export function verticalRules(mode: WritingMode, lineLengthPx: number): string {
  return `
html, body {
  writing-mode: ${mode} !important; -webkit-writing-mode: ${mode} !important;
  overflow-x: visible !important; overflow-y: hidden !important;
}
body {
  max-width: none !important; max-height: ${lineLengthPx}px !important;
  margin: auto 0 !important; padding: 32px 24px !important;
}
`;
}
