import { hideLoading } from '../shell/loading';
import { nextFrames } from '../shell/timing';
import { hooks } from '../shared/hooks';
import { updateStatus } from './navigation';
import { resumeStep } from './open-resume';
import { state } from '../shared/state';

export { RESUME_DELAY_MS } from './open-resume';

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
    /** I: a resume page handed to (or found for) this open is consumed here. */
    resume: () => resumeStep(isCurrent),
  };
}
