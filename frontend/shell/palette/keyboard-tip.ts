import { PelioSettings } from '../../platform/settings';
import { SETTING, writeSetting } from '../../platform/setting-keys';
import { notify } from '../notify';

export const KEYBOARD_TIP_DELAY_MS = 1500;
export const KEYBOARD_TIP = 'Tip: Ctrl+F to search · Arrow keys to navigate · Esc for reading mode';

/** Once per profile, shortly after the first start: the keys worth knowing. */
export function scheduleKeyboardTip(): void {
  setTimeout(() => {
    if (PelioSettings.get(SETTING.seen) !== null) return;
    notify(KEYBOARD_TIP);
    writeSetting(SETTING.seen, '1');
  }, KEYBOARD_TIP_DELAY_MS);
}
