import { readingFontStack } from '../appearance/typography-values';
import { state } from '../../shared/state';

/** Applies the reader's current typography (read at every render) to a reading column. */
export function applyReadingTypography(column: HTMLElement): void {
  column.style.maxWidth = `${state.maxWidth}px`;
  column.style.fontFamily = readingFontStack(state.fontFamily, 'Georgia, serif');
  column.style.fontSize = `${state.fontSize}px`;
  column.style.lineHeight = String(state.lineHeight);
}
