/** The reading faces offered, as stored and as the drawer labels them. */
export const FONT_FAMILIES = [
  { family: 'Lora', label: 'Lora' },
  { family: 'Georgia', label: 'Georgia' },
  { family: 'IBM Plex Sans', label: 'Plex' },
  { family: 'monospace', label: 'Mono' },
] as const;

export const FONT_SIZE = { min: 12, max: 26, step: 1, zoomMin: 11, zoomMax: 28, fallback: 17 } as const;
export const LINE_HEIGHT = { min: 1.3, max: 2.2, step: 0.1, fallback: 1.7 } as const;
export const MAX_WIDTH = { min: 480, max: 900, step: 20, fallback: 680 } as const;
export const DEFAULT_FAMILY = 'Lora';

const GENERIC_FAMILIES = new Set([
  'serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui',
  'ui-serif', 'ui-sans-serif', 'ui-monospace', 'ui-rounded', 'math', 'emoji', 'fangsong',
]);

/** A family as it may stand in a CSS font list: generic keywords bare (quoted they name no font), names quoted. */
export function cssFamily(name: string): string {
  const trimmed = name.trim();
  if (GENERIC_FAMILIES.has(trimmed.toLowerCase())) return trimmed.toLowerCase();
  return `"${trimmed.replace(/["\\]/g, '\\$&').replace(/[\n\r\f]/g, ' ')}"`;
}

/** The reading face followed by the fallbacks of the reading text. */
export function readingFontStack(name: string, fallbacks = 'Georgia, "Times New Roman", serif'): string {
  return `${cssFamily(name || DEFAULT_FAMILY)}, ${fallbacks}`;
}

function clampStep(value: number, min: number, max: number, step: number, fallback: number): number {
  if (!Number.isFinite(value)) return fallback;
  const stepped = min + Math.round((Math.min(max, Math.max(min, value)) - min) / step) * step;
  return Number(Math.min(max, stepped).toFixed(2));
}

/** A font size as the keyboard zoom may set it (a restored value too). */
export const clampFontSize = (value: number) =>
  clampStep(value, FONT_SIZE.zoomMin, FONT_SIZE.zoomMax, FONT_SIZE.step, FONT_SIZE.fallback);
export const clampLineHeight = (value: number) =>
  clampStep(value, LINE_HEIGHT.min, LINE_HEIGHT.max, LINE_HEIGHT.step, LINE_HEIGHT.fallback);
export const clampMaxWidth = (value: number) =>
  clampStep(value, MAX_WIDTH.min, MAX_WIDTH.max, MAX_WIDTH.step, MAX_WIDTH.fallback);

/** One of the offered families; anything else (an old or tampered value) is the default. */
export function knownFamily(name: string | null | undefined): string {
  return FONT_FAMILIES.find(({ family }) => family === name)?.family ?? DEFAULT_FAMILY;
}
