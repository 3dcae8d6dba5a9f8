import { registerHooks } from '../shared/hooks';

/**
 * Every format that holds an engine (MuPDF document, EPUB rendition …)
 * registers how to let it go; the reader's reset runs them all through the
 * one `destroyEngines` hook.
 */
const teardowns = new Set<() => void>();

export function registerEngineTeardown(teardown: () => void): void {
  teardowns.add(teardown);
  registerHooks({ destroyEngines: destroyAllEngines });
}

function destroyAllEngines(): void {
  for (const teardown of teardowns) {
    try {
      teardown();
    } catch (error) {
      console.error('releasing a document engine failed:', error);
    }
  }
}
