import { listen } from '../bridge/events';
import { notify } from '../shell/notify';

/** What the host says when a settings store file starts failing to save. */
export interface SettingsSaveFailure {
  file: string;
  reason: string;
}

/** The notice for a store file the host could not write; its changes stay in memory until a save works. */
export function saveFailureNotice({ file, reason }: SettingsSaveFailure): string {
  const what = file === 'pelio-settings.json' ? 'your highlights' : 'your settings';
  return `Could not save ${what}: ${reason} — they are kept until saving works again`;
}

/** Tells the user when the host cannot write a settings file (the host tells once per failure). */
export function watchSettingsSaves(): void {
  void listen<SettingsSaveFailure>('settings-save-failed', ({ payload }) => notify(saveFailureNotice(payload)));
}
