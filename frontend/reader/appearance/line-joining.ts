import { PelioSettings } from '../../platform/settings';
import { SETTING, writeSetting } from '../../platform/setting-keys';
import { applyTypographyChange } from './restyle';

/** Whether plain-text pages join the single line breaks inside a paragraph; off unless stored "on". */
export function joinWrappedLinesOn(): boolean {
  try {
    return PelioSettings.get(SETTING.joinLines) === 'on';
  } catch {
    return false;
  }
}

export function setJoinWrappedLines(on: boolean): void {
  writeSetting(SETTING.joinLines, on ? 'on' : 'off');
  const box = document.getElementById('join-lines-switch') as HTMLInputElement | null;
  if (box) box.checked = on;
  applyTypographyChange();
}
