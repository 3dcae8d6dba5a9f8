import { settingsWritten } from './settings-mirror';

type Step = () => void | Promise<void>;

const steps: Step[] = [];

/** Registers work that must be done (and stored) before the window goes. */
export function onBeforeClose(step: Step): void {
  steps.push(step);
}

/**
 * Runs every registered step, then waits until the settings they wrote have
 * reached the host. The host calls this when the window is asked to close
 * and closes it once the answer comes (or after its own time limit).
 */
export async function runBeforeClose(): Promise<boolean> {
  for (const step of steps) {
    try {
      await step();
    } catch (error) {
      console.error('before-close step failed:', error);
    }
  }
  await settingsWritten();
  return true;
}

export function installBeforeClose(): void {
  window.__pelioBeforeClose = runBeforeClose;
}
