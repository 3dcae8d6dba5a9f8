import { SETTING, writeSetting } from '../../platform/setting-keys';
import { notify } from '../../shell/notify';
import { state } from '../../shared/state';
import { applyTypographyChange } from './restyle';
import { clampLineHeight, clampMaxWidth, knownFamily } from './typography-values';

export const MSG_PDF_FONT = 'Font family applies to EPUB / DOCX / TXT only — PDF text is part of the page image';

function setLabel(id: string, text: string): void {
  const label = document.getElementById(id);
  if (label) label.textContent = text;
}

function setSlider(id: string, value: number): void {
  const slider = document.getElementById(id) as HTMLInputElement | null;
  if (slider) slider.value = String(value);
}

/** Marks the drawer's option of the current family. */
export function markFontOption(): void {
  document.querySelectorAll<HTMLElement>('#font-family-row [data-family]').forEach((option) => {
    const active = option.dataset.family === state.fontFamily;
    option.classList.toggle('active', active);
    option.setAttribute('aria-pressed', String(active));
  });
}

/** Sets the reading face; a PDF keeps its own (its text is part of the page picture). */
export function setFont(family: string): void {
  if (state.fileType === 'pdf') {
    notify(MSG_PDF_FONT);
    return;
  }
  state.fontFamily = knownFamily(family);
  writeSetting(SETTING.fontFamily, state.fontFamily);
  markFontOption();
  applyTypographyChange();
}

export function setLineHeight(value: number): void {
  state.lineHeight = clampLineHeight(value);
  writeSetting(SETTING.lineHeight, state.lineHeight);
  setSlider('line-height-slider', state.lineHeight);
  setLabel('line-height-val', state.lineHeight.toFixed(1));
  applyTypographyChange();
}

export function setMaxWidth(value: number): void {
  state.maxWidth = clampMaxWidth(value);
  writeSetting(SETTING.maxWidth, state.maxWidth);
  setSlider('max-width-slider', state.maxWidth);
  setLabel('max-width-val', `${state.maxWidth}px`);
  applyTypographyChange();
}
