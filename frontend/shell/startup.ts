/**
 * The deferred start-up step runs these, in this order, 300 ms after the
 * page starts; each feature registers its own. The storage check is awaited.
 */
export const STARTUP_ORDER = [
  'pendingImport',
  'libraryCount',
  'libraryAccess',
  'storageMode',
  'highlightLabels',
  'coverMode',
  'readingStrip',
  'highlightStyle',
  'readingListCount',
  'resumptionCard',
  'sampleOffer',
  'openBookTabs',
  'storageCheck',
] as const;
export type StartupStep = (typeof STARTUP_ORDER)[number];
export const STARTUP_DELAY_MS = 300;

const steps = new Map<StartupStep, () => void | Promise<void>>();

export function registerStartupStep(name: StartupStep, step: () => void | Promise<void>): void {
  steps.set(name, step);
}

export async function runDeferredStartup(): Promise<void> {
  for (const name of STARTUP_ORDER) {
    const step = steps.get(name);
    if (!step) continue;
    try {
      if (name === 'storageCheck') await step();
      else void Promise.resolve(step()).catch((error) => console.error(`start-up step ${name} failed:`, error));
    } catch (error) {
      console.error(`start-up step ${name} failed:`, error);
    }
  }
}
