import { goToPage, onOpeningPage, releaseOpeningPage, updateProgress } from './navigation';
import { state } from '../shared/state';

export const RESUME_DELAY_MS = 100;

/**
 * Where an open resumes. A caller may hand it a resume page (a library open
 * does); otherwise an open whose file turns out to belong to a library
 * record resumes at that record's saved page, whether the record is found
 * before the document is shown or after.
 */
interface OpenResume {
  handed: boolean;
  stepDone: boolean;
}

let current: OpenResume = { handed: false, stepDone: true };

/** An open begins; `handed` when its caller set a resume page for it. */
export function beginResume(handed: boolean): void {
  current = { handed, stepDone: false };
}

/** Completion step I: goes to the page handed to or found for this open, once it is shown. */
export function resumeStep(isCurrent: () => boolean): void {
  const page = state._resumePage;
  state._resumePage = null;
  if (!isCurrent()) return;
  current.stepDone = true;
  if (page == null) return;
  if (page <= 1) {
    releaseOpeningPage();
    return;
  }
  setTimeout(() => isCurrent() && goToPage(page), RESUME_DELAY_MS);
}

/**
 * The open's library record was found from the file itself; `lastPage` is
 * where its reader was. A page handed over by the caller wins, and so does
 * a move the reader has already made.
 */
export function resumeAtSavedPage(lastPage: number | null | undefined, isCurrent: () => boolean): void {
  if (!isCurrent() || current.handed) return;
  const page = Number(lastPage);
  if (!Number.isFinite(page) || page <= 1) {
    releaseOpeningPage();
  } else if (!current.stepDone) {
    state._resumePage = Math.trunc(page);
    return;
  } else if (onOpeningPage()) {
    goToPage(Math.trunc(page));
    return;
  }
  // The book is known only now: the place on screen is saved for it.
  if (current.stepDone) updateProgress();
}
