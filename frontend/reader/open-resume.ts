import { goToPlace, onOpeningPage, releaseOpeningPage, updateProgress } from './navigation';
import { state } from '../shared/state';

export const RESUME_DELAY_MS = 100;

/**
 * Where an open resumes. A caller may hand it a resume page (a library open
 * does); otherwise an open whose file turns out to belong to a library
 * record resumes at that record's saved page, whether the record is found
 * before the document is shown or after. A place saved inside the page (an
 * EPUB CFI) comes with it.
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

/**
 * Shows the place; once it is shown, every later move may be saved (the
 * open's first page has been left for it, even when the place is on it).
 */
function resumeAt(page: number, location: string | null, isCurrent: () => boolean): void {
  if (!isCurrent()) return;
  void goToPlace(page, location).then(() => {
    if (isCurrent()) releaseOpeningPage();
  });
}

/** Completion step I: goes to the page handed to or found for this open, once it is shown. */
export function resumeStep(isCurrent: () => boolean): void {
  const page = state._resumePage;
  const location = state._resumeLocation ?? null;
  state._resumePage = null;
  state._resumeLocation = null;
  if (!isCurrent()) return;
  current.stepDone = true;
  if (page == null) return;
  if (page <= 1 && !location) {
    releaseOpeningPage();
    return;
  }
  setTimeout(() => resumeAt(page, location, isCurrent), RESUME_DELAY_MS);
}

/**
 * The open's library record was found from the file itself; `lastPage` is
 * where its reader was, `lastLocation` the place inside it. A page handed
 * over by the caller wins, and so does a move the reader has already made.
 */
export function resumeAtSavedPage(
  lastPage: number | null | undefined,
  isCurrent: () => boolean,
  lastLocation: string | null = null,
): void {
  if (!isCurrent() || current.handed) return;
  const page = Number(lastPage);
  const known = Number.isFinite(page) && page >= 1;
  if (!known || (page <= 1 && !lastLocation)) {
    releaseOpeningPage();
  } else if (!current.stepDone) {
    state._resumePage = Math.trunc(page);
    state._resumeLocation = lastLocation;
    return;
  } else if (onOpeningPage()) {
    resumeAt(Math.trunc(page), lastLocation, isCurrent);
    return;
  }
  // The book is known only now: the place on screen is saved for it.
  if (current.stepDone) updateProgress();
}
