import { armColour, armedColour, armNoteMode, noteModeArmed } from './armed-modes';
import { addNote, highlight } from './highlight-actions';
import { hideSelToolbar, showSelToolbar } from './sel-toolbar';
import { readSelection, setCurrentSelection, textSelectedInBook } from './selection';

/** Controls whose presses must neither take nor drop the selection. */
const KEEPS_SELECTION = '#sel-toolbar, #annotation-btns, #word-tooltip, #tag-prompt, .input-layer';

/**
 * After every mouse-up: take the selection; an armed colour or note mode
 * uses it at once, else the selection toolbar shows above it. A mouse-up on
 * the page never drops text still selected in a book section: a colour
 * pressed next highlights that text rather than arming.
 */
export function onMouseUp(event: MouseEvent): void {
  if ((event.target as Element | null)?.closest?.(KEEPS_SELECTION)) return;
  const selected = readSelection();
  if (!selected) {
    hideSelToolbar();
    if (!textSelectedInBook()) setCurrentSelection(null);
    return;
  }
  setCurrentSelection(selected.captured);
  const colour = armedColour();
  if (colour) {
    armColour(null);
    highlight(colour);
    return;
  }
  if (noteModeArmed()) {
    armNoteMode(false);
    addNote();
    return;
  }
  const box = selected.range.getBoundingClientRect();
  showSelToolbar(box.left + box.width / 2, box.top - 8);
}

/** A click outside the toolbars hides the selection toolbar, unless it ended a selection. */
export function onClick(event: MouseEvent): void {
  if ((event.target as Element | null)?.closest?.(KEEPS_SELECTION)) return;
  if (!readSelection()) hideSelToolbar();
}

export function watchSelections(root: Document = document): void {
  root.addEventListener('mouseup', onMouseUp);
  root.addEventListener('click', onClick);
}
