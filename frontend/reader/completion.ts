import { hideLoading } from '../shell/loading';
import { nextFrames } from '../shell/timing';
import { hooks } from './hooks';
import { goToPage, updateStatus } from './navigation';
import { state } from './state';

export const RESUME_DELAY_MS = 100;

/**
 * The fixed steps every loader runs once its document is shown. Each loader
 * calls them in its format's order; `isCurrent` stops them once a newer
 * open has begun.
 */
export function completionSteps(isCurrent: () => boolean) {
  return {
    /** A: the text analysis; a failure never fails the open. */
    async analyse(): Promise<void> {
      try {
        await hooks.run('runNLP');
      } catch (error) {
        console.error('analysis failed:', error);
      }
    },
    /** B: hide the overlay, then let the reading area take its final size. */
    async reveal(): Promise<void> {
      hideLoading();
      await nextFrames(2);
    },
    /** D. */
    status: () => (isCurrent() ? updateStatus() : Promise.resolve()),
    /** E. */
    menu: () => isCurrent() && hooks.run('updateMenuState'),
    /** F. */
    highlights: () => isCurrent() && hooks.run('restoreHighlights'),
    /** G. */
    sessions: () => isCurrent() && hooks.run('loadSessions'),
    /** H. */
    savePrompt(): void {
      if (isCurrent() && state._pendingLibrarySave) hooks.run('showSavePrompt');
    },
    /** I: a resume page handed to this open is consumed here. */
    resume(): void {
      const page = state._resumePage;
      state._resumePage = null;
      if (!isCurrent() || !page || page <= 1) return;
      setTimeout(() => isCurrent() && goToPage(page), RESUME_DELAY_MS);
    },
  };
}
