import { persist } from '../platform/persistence';
import type { HlColour } from '../platform/setting-keys';
import { hooks } from '../shared/hooks';
import { state } from '../shared/state';
import { showInlineInput } from '../shell/dialogs';
import { notify } from '../shell/notify';
import { currentEpubHref, epubSectionDocuments } from './epub-source';
import { armColour, armedColour, armNoteMode, noteModeArmed } from './armed-modes';
import { getHlLabels } from './hl-look';
import { removeHighlightMarks, repaintShownPages } from './highlight-painting';
import { renderNotesPanel } from './notes-panel';
import { bookKeyForNewRecord, newRecordId, type Highlight } from './records';
import { hideSelToolbar } from './sel-toolbar';
import { clearSelection, getCurrentSelection, type CapturedSelection } from './selection';

export const TAG_PROMPT_DELAY_MS = 200;

function newHighlight(selection: CapturedSelection, color: HlColour, note: string): Highlight {
  const now = newRecordId(state.highlights as Highlight[]);
  return {
    id: now,
    bookKey: bookKeyForNewRecord(),
    text: selection.text,
    color,
    page: selection.page,
    epubHref: currentEpubHref(),
    note,
    tags: [],
    ts: new Date(now).toISOString(),
  };
}

const EPUB_PAINT_DELAY_MS = 100;

/** Paints the marks of the page on screen again, so a record just added shows at once. */
function paintShownMarks(): void {
  if (state.fileType === 'epub') setTimeout(() => hooks.run('reapplyEpubHighlights'), EPUB_PAINT_DELAY_MS);
  else setTimeout(repaintShownPages, 0);
}

/** Stores a new highlight or note, lists it and paints it on the page. */
function addRecord(record: Highlight): void {
  state.highlights.push(record);
  persist();
  renderNotesPanel();
  hideSelToolbar();
  clearSelection();
  paintShownMarks();
}

/** Highlights the current selection in `color`; with nothing selected, arms or disarms that colour. */
export function highlight(color: HlColour): void {
  const selection = getCurrentSelection();
  const label = getHlLabels()[color];
  if (!selection) {
    if (armedColour() === color) {
      armColour(null);
      notify('Highlight mode off');
    } else {
      armColour(color);
      notify(`● ${label} — now select text to highlight`);
    }
    return;
  }
  const record = newHighlight(selection, color, '');
  addRecord(record);
  setTimeout(() => hooks.run('showTagPrompt', record.id), TAG_PROMPT_DELAY_MS);
  notify(`Highlighted: ${label}`);
}

/** Attaches a note to the current selection; with nothing selected, turns note mode on or off. */
export function addNote(): void {
  const selection = getCurrentSelection();
  if (!selection) {
    if (noteModeArmed()) {
      armNoteMode(false);
      notify('Note mode off');
    } else {
      armNoteMode(true);
      notify('📝 Note mode — now select text');
    }
    return;
  }
  const taken = { ...selection };
  hideSelToolbar();
  showInlineInput('Add a note:', '', (note) => {
    addRecord(newHighlight(taken, 'yellow', note.trim()));
    notify('Note added');
  });
}

/** Removes a record and its marks on screen. */
export function deleteHighlight(id: number | string): void {
  const key = String(id);
  state.highlights = state.highlights.filter((h) => String((h as Partial<Highlight>)?.id) !== key);
  persist();
  renderNotesPanel();
  removeHighlightMarks(key, epubSectionDocuments());
}
