import { state } from '../state';

/** A font family name as a CSS string, so any name the user picked stays one family. */
function quotedFamily(name: string): string {
  return `"${name.replace(/["\\]/g, '\\$&')}"`;
}

/** Applies the reader's current typography (read at every render) to a reading column. */
export function applyReadingTypography(column: HTMLElement): void {
  column.style.maxWidth = `${state.maxWidth}px`;
  column.style.fontFamily = state.fontFamily ? `${quotedFamily(state.fontFamily)}, Georgia, serif` : 'Georgia, serif';
  column.style.fontSize = `${state.fontSize}px`;
  column.style.lineHeight = String(state.lineHeight);
}
