import { cleanFileName } from '../reader/titles';

interface Palette {
  background: string;
  accent: string;
  text: string;
}

const PALETTES: readonly Palette[] = (
  [
  ['#1a3a5c', '#4a9eca', '#e8f4f8'],
  ['#6b1a1a', '#c94040', '#fdf0f0'],
  ['#1a4a2a', '#3a9a5a', '#f0fdf4'],
  ['#4a3a1a', '#c8960a', '#fdf8e8'],
  ['#3a1a5c', '#8a5ada', '#f5f0fd'],
  ['#1a3a4a', '#2a8a9a', '#f0fafa'],
  ['#5c3a1a', '#c87030', '#fdf4e8'],
  ['#1a1a3a', '#5050c0', '#f0f0fd'],
  ['#3a1a1a', '#a04040', '#fdf0f0'],
  ['#0a2a1a', '#208060', '#eefaf5'],
  ['#2a2a0a', '#908020', '#fdfbea'],
  ['#2c1654', '#7952c2', '#f3eeff'],
  ] as const
).map(([background, accent, text]) => ({ background, accent, text }));

export const COVER_WIDTH = 200;
export const COVER_HEIGHT = 280;
const TITLE_MAX_WIDTH = 155;
const TITLE_MAX_LINES = 7;

/** Non-negative 31-based hash over UTF-16 code units; −2³¹ gives 2³¹. */
export function hashCode(text: string): number {
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(31, hash) + text.charCodeAt(i)) | 0;
  return Math.abs(hash);
}

export function paletteIndex(key: string): number {
  return hashCode(key) % PALETTES.length;
}

/** Greedy packing of words split at single spaces into lines no wider than `maxWidth`. */
export function wrapWords(text: string, measure: (line: string) => number, maxWidth = TITLE_MAX_WIDTH): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(' ')) {
    const candidate = line ? `${line} ${word}` : word;
    if (line && measure(candidate) > maxWidth) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line) lines.push(line);
  return lines;
}

export interface CoverSubject {
  id?: string | null;
  name?: string | null;
  title?: string | null;
  fileType?: string | null;
}

const UI_FONT = "'IBM Plex Sans', sans-serif";

/** The background colour of a book's generated cover. */
export function coverBackground(book: CoverSubject): string {
  return (PALETTES[paletteIndex(book.id || book.name || '')] ?? PALETTES[0]!).background;
}

/** A generated 200 × 280 JPEG cover in the book's palette, with its title and type. */
export function generateColorCover(book: CoverSubject): string {
  const canvas = document.createElement('canvas');
  canvas.width = COVER_WIDTH;
  canvas.height = COVER_HEIGHT;
  const ctx = canvas.getContext('2d');
  if (!ctx) return '';
  const palette = PALETTES[paletteIndex(book.id || book.name || '')] ?? PALETTES[0]!;
  ctx.fillStyle = palette.background;
  ctx.fillRect(0, 0, COVER_WIDTH, COVER_HEIGHT);
  ctx.fillStyle = 'rgba(255,255,255,0.04)';
  for (let y = 0; y <= 272; y += 8) ctx.fillRect(0, y, COVER_WIDTH, 1);
  ctx.fillStyle = palette.accent;
  ctx.fillRect(0, 0, 5, COVER_HEIGHT);
  ctx.globalAlpha = 0.3;
  ctx.fillRect(0, 240, COVER_WIDTH, 40);

  const title = (book.title || cleanFileName(book.name ?? '')).toUpperCase();
  ctx.font = `bold 13px ${UI_FONT}`;
  ctx.textAlign = 'left';
  ctx.fillStyle = palette.text;
  ctx.globalAlpha = 0.95;
  const lines = wrapWords(title, (line) => ctx.measureText(line).width);
  const firstBaseline = Math.max(40, 100 - 16 * lines.length);
  lines.slice(0, TITLE_MAX_LINES).forEach((line, i) => ctx.fillText(line, 18, firstBaseline + 20 * i));

  ctx.font = `11px ${UI_FONT}`;
  ctx.fillStyle = palette.accent;
  ctx.globalAlpha = 0.7;
  ctx.fillText((book.fileType ?? '').toUpperCase(), 18, 258);
  ctx.globalAlpha = 1;
  return canvas.toDataURL('image/jpeg', 0.88);
}
