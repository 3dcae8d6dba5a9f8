import { hooks, registerHooks, type BookFrameSelection } from '../shared/hooks';
import { armColour, armedColour, armNoteMode, noteModeArmed } from './armed-modes';
import { reapplyEpubHighlightsIn } from './epub-painting';
import { addNote, highlight } from './highlight-actions';
import { hideSelToolbar, showSelToolbar } from './sel-toolbar';
import { setCurrentSelection } from './selection';

/**
 * A selection made in a book section takes the same road as one on a text
 * page; the toolbar's point is the selection's top itself. Answers whether an
 * armed colour or note took it at once, so the book frame clears it.
 */
export function takeBookSelection({ text, page, x, y }: BookFrameSelection): boolean {
  setCurrentSelection({ text, page });
  const colour = armedColour();
  if (colour) {
    armColour(null);
    highlight(colour);
    return true;
  }
  if (noteModeArmed()) {
    armNoteMode(false);
    addNote();
    return true;
  }
  showSelToolbar(x, y);
  return false;
}

/** A click in the book that leaves nothing selected drops the selection and its toolbar. */
export function dropBookSelection(): void {
  hideSelToolbar();
  setCurrentSelection(null);
}

/** What the EPUB reader's book frames call: selections, clicks, and the repaint of a laid-out section. */
export function linkBookFrames(): void {
  registerHooks({
    takeBookSelection,
    dropBookSelection,
    reapplyEpubHighlights: () => reapplyEpubHighlightsIn(hooks.run('epubSectionDocuments') ?? []),
  });
}
