import './annotations.css';
import { HL_COLOURS, type HlColour } from '../platform/setting-keys';
import { hooks, registerHooks } from '../shared/hooks';
import { state } from '../shared/state';
import { registerActions } from '../shell/actions';
import { registerStartupStep } from '../shell/startup';
import { disarmAnnotationModes } from './armed-modes';
import { addBookmark, renderBookmarks } from './bookmarks';
import { linkBookFrames } from './book-selection';
import { addNote, deleteHighlight, highlight } from './highlight-actions';
import { applyTxtHighlights, isPaginatedText, repaintShownPages } from './highlight-painting';
import { openExport } from './export-view';
import { initHlLabels, initHlStyle, openHlLabelEditor, setHlStyle } from './hl-settings';
import { ensureNotesTab, filterNotes, renderNotesPanel, setNoteDeleteHandler, setNoteTagHandlers } from './notes-panel';
import { closeSearch, buildSearchBox, openSearch, searchForWord } from './search';
import { highlightSearchInTxt, paintPDFSearchHighlights } from './search-marks';
import { buildSelToolbar, hideSelToolbar } from './sel-toolbar';
import { watchSelections } from './selection-capture';
import { renderMarginMarks } from './margin-marks';
import { searchTag, showTagPrompt } from './tag-prompt';

const TEXT_PAINT_DELAY_MS = 50;
const EPUB_PAINT_DELAY_MS = 500;

/** Once a document is shown: the Notes and bookmark lists, then the page's marks. */
export function restoreHighlights(): void {
  renderNotesPanel();
  renderBookmarks();
  if (state.fileType === 'epub') setTimeout(() => hooks.run('reapplyEpubHighlights'), EPUB_PAINT_DELAY_MS);
  else if (isPaginatedText()) setTimeout(repaintShownPages, TEXT_PAINT_DELAY_MS);
}

const isColour = (arg: string | undefined): arg is HlColour => HL_COLOURS.includes(arg as HlColour);

/** Highlights and notes, bookmarks and the in-book search. */
export function install(): void {
  buildSelToolbar();
  buildSearchBox();
  watchSelections();
  ensureNotesTab();
  setNoteDeleteHandler(deleteHighlight);
  setNoteTagHandlers(showTagPrompt, searchTag);
  linkBookFrames();
  registerHooks({
    restoreHighlights,
    disarmAnnotationModes,
    closeSearch,
    searchForWord,
    renderNotesPanel: () => renderNotesPanel(),
    emptyAnnotationLists: () => {
      renderNotesPanel([]);
      renderBookmarks([]);
    },
    hideSelToolbar,
    showTagPrompt,
    renderMarginMarks,
    applyTxtHighlights,
    highlightSearchInTxt,
    paintPDFSearchHighlights: (query) => paintPDFSearchHighlights(query),
  });
  registerActions({
    highlight: (colour) => {
      if (isColour(colour)) highlight(colour);
    },
    addNote: () => addNote(),
    addBookmark: () => addBookmark(),
    filterNotes: (filter, control) => filterNotes(filter ?? 'all', control),
    openSearch: () => openSearch(),
    closeSearch: () => closeSearch(),
    setHlStyle: (style) => setHlStyle(style ?? ''),
    openHlLabelEditor: () => openHlLabelEditor(),
    openExport: () => openExport(),
  });
  registerStartupStep('highlightLabels', initHlLabels);
  registerStartupStep('highlightStyle', initHlStyle);
}
