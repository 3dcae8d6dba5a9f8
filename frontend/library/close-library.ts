import { setShown } from '../shell/dom';

/** The element that holds the library window once it has been built. */
export const LIBRARY_BACKDROP_ID = 'library-backdrop';

/** Hides the library window; nothing to do before it is first shown. */
export function closeLibrary(): void {
  const backdrop = document.getElementById(LIBRARY_BACKDROP_ID);
  if (backdrop) setShown(backdrop, false);
}
