import type { AnalysisResult } from '../analysis/analysis-result';
import { HL_COLOURS, type HlColour } from '../platform/setting-keys';
import type { Bookmark, Highlight } from './records';

export type ExportFormat = 'md' | 'txt' | 'csv';

export const EXPORT_EXTENSIONS: Record<ExportFormat, string> = { md: 'md', txt: 'txt', csv: 'csv' };

/** Everything one export is made from, gathered by the view. */
export interface ExportSource {
  title: string;
  highlights: readonly Highlight[];
  bookmarks: readonly Bookmark[];
  labels: Record<HlColour, string>;
  stats: AnalysisResult | null;
  /** A record's time as the reader's short date. */
  formatDate: (ts: string | undefined) => string;
  /** A count with the reader's digit grouping. */
  formatCount: (value: number) => string;
}

const CSV_HEADER = 'Type,Category,Page,Text,Note,Tags,Date';

/** Text a spreadsheet would take for a formula keeps its first character as text. */
function defuseFormula(text: string): string {
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

function csvField(text: string): string {
  return `"${defuseFormula(text).replace(/"/g, '""')}"`;
}

function pageOf(record: { page?: number }): string {
  return record.page === undefined || record.page === null ? '' : String(record.page);
}

function buildCsv(source: ExportSource): string {
  const lines = [CSV_HEADER];
  for (const h of source.highlights) {
    const category = source.labels[h.color as HlColour] ?? String(h.color ?? '');
    const tags = (h.tags ?? []).map(defuseFormula).join('; ');
    lines.push(
      [
        'Highlight',
        csvField(category),
        pageOf(h),
        csvField(h.text),
        csvField(h.note ?? ''),
        `"${tags.replace(/"/g, '""')}"`,
        csvField(source.formatDate(h.ts)),
      ].join(','),
    );
  }
  for (const b of source.bookmarks) lines.push(['Bookmark', '', pageOf(b), csvField(b.label ?? ''), '', '', ''].join(','));
  return lines.map((line) => `${line}\n`).join('');
}

/** Highlights of the four colours, grouped in their fixed order; any other colour is left out. */
function byColour(highlights: readonly Highlight[]): [HlColour, Highlight[]][] {
  return HL_COLOURS.map((colour) => [colour, highlights.filter((h) => h.color === colour)] as [HlColour, Highlight[]]).filter(
    ([, group]) => group.length > 0,
  );
}

/** Every line of a passage quoted, the first after `lead`. */
function quoted(text: string, lead = ''): string[] {
  return text.split(/\r\n|\r|\n/).map((line, index) => `> ${index === 0 ? lead : ''}${line}`);
}

function percent(fraction: number): string {
  return `${(fraction * 100).toFixed(1)}%`;
}

function withTags(line: string, tags: readonly string[] | undefined, joiner = ', '): string {
  return tags && tags.length > 0 ? `${line} · ${tags.join(joiner)}` : line;
}

function buildMarkdown(source: ExportSource): string {
  const lines = [`# ${source.title} — Annotations`, ''];
  const stats = source.stats;
  if (stats) {
    lines.push(
      '## Reading statistics',
      '| Metric | Value |',
      '|---|---|',
      `| Words | ${source.formatCount(stats.totalTokens)} |`,
      `| Unique words | ${source.formatCount(stats.uniqueWords)} |`,
      `| Lexical density | ${percent(stats.ld)} |`,
      `| Type-token ratio | ${String(stats.ttr)} |`,
      `| Grade level | ${String(stats.fkGrade)} |`,
      '',
    );
  }
  const groups = byColour(source.highlights);
  if (groups.length > 0) {
    lines.push('## Highlights & Notes', '');
    for (const [colour, group] of groups) {
      lines.push(`### ${source.labels[colour]}`, '');
      for (const h of group) {
        lines.push(...quoted(h.text), '> ', `> *${withTags(`p.${pageOf(h)} · ${source.formatDate(h.ts)}`, h.tags)}*`);
        if (h.note) lines.push('> ', ...quoted(h.note, '📝 '));
        lines.push('');
      }
    }
  }
  if (source.bookmarks.length > 0) {
    lines.push('## Bookmarks', '');
    for (const b of source.bookmarks) lines.push(`- **p.${pageOf(b)}** — ${b.label ?? ''}`);
  }
  return lines.map((line) => `${line}\n`).join('');
}

function buildPlainText(source: ExportSource): string {
  const heading = `${source.title} — Annotations`;
  const lines = [heading, '='.repeat(source.title.length + 15), ''];
  const stats = source.stats;
  if (stats) {
    lines.push(
      'READING STATISTICS',
      `  Words: ${source.formatCount(stats.totalTokens)}  |  Unique: ${source.formatCount(stats.uniqueWords)}`,
      `  Grade level: ${String(stats.fkGrade)}  |  Lexical density: ${percent(stats.ld)}`,
      '',
    );
  }
  const groups = byColour(source.highlights);
  if (groups.length > 0) {
    lines.push('HIGHLIGHTS & NOTES', '');
    for (const [colour, group] of groups) {
      const label = source.labels[colour];
      lines.push(`— ${label.toUpperCase()} —`, '');
      for (const h of group) {
        lines.push(`"${h.text}"`, withTags(`  p.${pageOf(h)} · ${label} · ${source.formatDate(h.ts)}`, h.tags));
        if (h.note) lines.push(`  Note: ${h.note}`);
        lines.push('');
      }
    }
  }
  if (source.bookmarks.length > 0) {
    lines.push('BOOKMARKS', '');
    for (const b of source.bookmarks) lines.push(`  p.${pageOf(b)} — ${b.label ?? ''}`);
  }
  return lines.map((line) => `${line}\n`).join('');
}

export function buildExportTextFrom(format: ExportFormat, source: ExportSource): string {
  if (format === 'csv') return buildCsv(source);
  if (format === 'txt') return buildPlainText(source);
  return buildMarkdown(source);
}

/** The view's title: long titles are cut to their first 33 characters. */
export function exportViewTitle(title: string): string {
  const shown = title || 'book';
  return `Export — ${shown.length > 35 ? `${shown.slice(0, 33)}…` : shown}`;
}

/** "Moby-Dick; or, The Whale" → "moby-dick--or--the-whale-annotations.md". */
export function exportFileName(title: string, format: ExportFormat): string {
  const slug = (title || 'annotations').replace(/[^A-Za-z0-9]/g, '-').toLowerCase();
  return `${slug}-annotations.${EXPORT_EXTENSIONS[format]}`;
}
