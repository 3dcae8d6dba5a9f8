import { parse } from 'csv-parse/sync';
import { describe, expect, it } from 'vitest';
import type { AnalysisResult } from '../../frontend/analysis/analysis-result';
import { buildExportTextFrom, exportFileName, exportViewTitle, type ExportSource } from '../../frontend/annotations/export-text';
import type { Bookmark, Highlight } from '../../frontend/annotations/records';

const LABELS = { yellow: 'Key idea', teal: 'Evidence', rose: 'Question', blue: 'Vocab' };

const STATS = { totalTokens: 160245, uniqueWords: 17012, ld: 0.4567, ttr: 0.412, fkGrade: 8 } as AnalysisResult;

function source(over: Partial<ExportSource> = {}): ExportSource {
  return {
    title: 'Emma',
    highlights: [],
    bookmarks: [],
    labels: LABELS,
    stats: null,
    formatDate: (ts) => (ts ? ts.slice(0, 10) : ''),
    formatCount: (value) => value.toLocaleString('en-US'),
    ...over,
  };
}

const hl = (over: Partial<Highlight>): Highlight => ({ id: 1, text: 'A passage', color: 'yellow', page: 3, ts: '2026-03-04T10:00:00Z', ...over });
const bm = (over: Partial<Bookmark>): Bookmark => ({ id: 9, label: 'Chapter 2', page: 12, fileType: 'pdf', ...over });

describe('annotation export text', () => {
  it('underlines a plain-text title with its length plus 15 "=" and ends every line with a line feed', () => {
    const text = buildExportTextFrom('txt', source({ bookmarks: [bm({})] }));
    expect(text.split('\n').slice(0, 2)).toEqual(['Emma — Annotations', '='.repeat(19)]);
    expect(text.endsWith('  p.12 — Chapter 2\n')).toBe(true);
  });

  it('writes CSV that a CSV reader takes back field for field, bookmark lines with seven fields', () => {
    const text = buildExportTextFrom(
      'csv',
      source({
        highlights: [hl({ text: 'He said "no"', note: 'line one\nline two', tags: ['plot', 'theme'] }), hl({ color: 'violet', text: 'odd' })],
        bookmarks: [bm({ label: 'A "quoted" mark' })],
      }),
    );
    expect(text.endsWith('\n')).toBe(true);
    const rows = parse(text) as string[][];
    expect(rows).toEqual([
      ['Type', 'Category', 'Page', 'Text', 'Note', 'Tags', 'Date'],
      ['Highlight', 'Key idea', '3', 'He said "no"', 'line one\nline two', 'plot; theme', '2026-03-04'],
      ['Highlight', 'violet', '3', 'odd', '', '', '2026-03-04'],
      ['Bookmark', '', '12', 'A "quoted" mark', '', '', ''],
    ]);
    expect(text).toContain('\nBookmark,,12,"A ""quoted"" mark",,,\n');
  });

  it.each([
    ['=HYPERLINK("http://x")', `'=HYPERLINK("http://x")`],
    ['+1', `'+1`],
    ['-2', `'-2`],
    ['@SUM(A1)', `'@SUM(A1)`],
    ['\tcmd', `'\tcmd`],
    ['plain', 'plain'],
  ])('keeps a spreadsheet from reading %j as a formula in every user field', (value, expected) => {
    const text = buildExportTextFrom(
      'csv',
      source({ highlights: [hl({ text: value, note: value, tags: [value] })], bookmarks: [bm({ label: value })] }),
    );
    const [, highlightRow, bookmarkRow] = parse(text, { relax_quotes: true }) as string[][];
    expect([highlightRow![3], highlightRow![4], highlightRow![5], bookmarkRow![3]]).toEqual([expected, expected, expected, expected]);
  });

  it('quotes every line of a multi-line highlight and note in Markdown, grouped by colour in their fixed order', () => {
    const text = buildExportTextFrom(
      'md',
      source({
        highlights: [
          hl({ color: 'rose', text: 'Why?', tags: ['doubt'] }),
          hl({ text: 'First line\nSecond line', note: 'Note one\nNote two' }),
          hl({ color: 'violet', text: 'left out' }),
        ],
      }),
    );
    expect(text).toBe(
      [
        '# Emma — Annotations',
        '',
        '## Highlights & Notes',
        '',
        '### Key idea',
        '',
        '> First line',
        '> Second line',
        '> ',
        '> *p.3 · 2026-03-04*',
        '> ',
        '> 📝 Note one',
        '> Note two',
        '',
        '### Question',
        '',
        '> Why?',
        '> ',
        '> *p.3 · 2026-03-04 · doubt*',
        '',
        '',
      ].join('\n'),
    );
  });

  it('adds the statistics block only with an analysis, and leaves the highlights heading out of a bookmarks-only export', () => {
    const md = buildExportTextFrom('md', source({ stats: STATS, bookmarks: [bm({})] }));
    expect(md).toContain('| Words | 160,245 |\n| Unique words | 17,012 |\n| Lexical density | 45.7% |\n| Type-token ratio | 0.412 |\n| Grade level | 8 |\n');
    expect(md).toContain('## Bookmarks\n\n- **p.12** — Chapter 2\n');
    expect(md).not.toContain('Highlights');
    const txt = buildExportTextFrom('txt', source({ stats: STATS }));
    expect(txt).toContain('READING STATISTICS\n  Words: 160,245  |  Unique: 17,012\n  Grade level: 8  |  Lexical density: 45.7%\n');
    for (const format of ['md', 'txt'] as const) {
      expect(buildExportTextFrom(format, source({ bookmarks: [bm({})] }))).not.toMatch(/statistics/i);
    }
  });

  it('cuts a long title in the view title and makes a file name of letters and digits', () => {
    const forty = 'A Very Long Title That Goes On And On Ok';
    expect(forty).toHaveLength(40);
    expect(exportViewTitle(forty)).toBe(`Export — ${forty.slice(0, 33)}…`);
    expect(exportViewTitle('Exactly thirty-five characters long')).toBe('Export — Exactly thirty-five characters long');
    expect(exportViewTitle('')).toBe('Export — book');
    expect(exportFileName('Moby-Dick; or, The Whale', 'csv')).toBe('moby-dick--or--the-whale-annotations.csv');
    expect(exportFileName('', 'md')).toBe('annotations-annotations.md');
  });
});
