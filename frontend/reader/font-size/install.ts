import { SETTING } from '../../platform/setting-keys';
import { PelioSettings } from '../../platform/settings';
import { registerHooks } from '../hooks';
import { rerenderCurrentPage } from '../navigation';
import { state } from '../state';

export const MIN_FONT_SIZE = 11;
export const MAX_FONT_SIZE = 28;

/**
 * The reading font size of reflowable documents: kept in the settings,
 * shown on the typography drawer's slider when it exists, and applied by
 * re-rendering the page on screen.
 */
export function setFontSize(size: number): void {
  const clamped = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, Math.round(size)));
  state.fontSize = clamped;
  try {
    PelioSettings.set(SETTING.fontSize, String(clamped));
  } catch (error) {
    console.error('font size not saved:', error);
  }
  const slider = document.getElementById('font-size-slider') as HTMLInputElement | null;
  if (slider) slider.value = String(clamped);
  const label = document.getElementById('font-size-val');
  if (label) label.textContent = `${clamped}px`;
  rerenderCurrentPage();
}

export function install(): void {
  registerHooks({ setFontSize });
}
