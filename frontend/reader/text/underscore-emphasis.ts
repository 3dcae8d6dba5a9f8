/**
 * Plain text books (Project Gutenberg's above all) mark italics with
 * underscores: "_Mem._", "_3 May. Bistritz._". A run between an underscore
 * that opens a word and one that closes it is emphasis; underscores inside
 * words ("snake_case", "__init__") stay as they are.
 */
const UNDERSCORED = /(?<![\p{L}\p{N}_])_(?=[^\s_])([^_]*?[^\s_])_(?![\p{L}\p{N}_])/gu;

export interface TextRun {
  text: string;
  emphasis: boolean;
}

/** The text as runs of plain and emphasised text, the marking underscores left out. */
export function underscoreRuns(text: string): TextRun[] {
  const runs: TextRun[] = [];
  let at = 0;
  for (const match of text.matchAll(UNDERSCORED)) {
    const start = match.index;
    if (start > at) runs.push({ text: text.slice(at, start), emphasis: false });
    runs.push({ text: match[1] ?? '', emphasis: true });
    at = start + match[0].length;
  }
  if (at < text.length) runs.push({ text: text.slice(at), emphasis: false });
  return runs;
}
