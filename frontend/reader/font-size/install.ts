import { SETTING, writeSetting } from '../../platform/setting-keys';
import { applyTypographyChange } from '../appearance/restyle';
import { clampFontSize, FONT_SIZE } from '../appearance/typography-values';
import { registerHooks } from '../../shared/hooks';
import { state } from '../../shared/state';

export const MIN_FONT_SIZE = FONT_SIZE.zoomMin;
export const MAX_FONT_SIZE = FONT_SIZE.zoomMax;

/**
 * The reading font size of reflowable documents: kept in the settings,
 * shown on the typography drawer's slider, and applied to the document on
 * screen (EPUB content restyled, a text page re-rendered).
 */
export function setFontSize(size: number): void {
  const clamped = clampFontSize(Math.round(size));
  state.fontSize = clamped;
  writeSetting(SETTING.fontSize, clamped);
  const slider = document.getElementById('font-size-slider') as HTMLInputElement | null;
  if (slider) slider.value = String(clamped);
  const label = document.getElementById('font-size-val');
  if (label) label.textContent = `${clamped}px`;
  applyTypographyChange();
}

export function install(): void {
  registerHooks({ setFontSize });
}
