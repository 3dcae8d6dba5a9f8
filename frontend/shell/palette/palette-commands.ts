import { currentBookHighlights } from '../../annotations/records';
import { readHlLabels } from '../../platform/setting-keys';
import { state } from '../../shared/state';
import { hasAction } from '../actions';

export type PaletteGroup = 'Navigate' | 'Navigation' | 'View' | 'Appearance' | 'Analysis' | 'Highlight' | 'File' | 'Share';

export type PaletteIconKind =
  | 'nav'
  | 'bm'
  | 'search'
  | 'toc'
  | 'view'
  | 'voice'
  | 'lib'
  | 'theme'
  | 'font'
  | 'chart'
  | 'hl-yellow'
  | 'hl-teal'
  | 'hl-rose'
  | 'hl-blue'
  | 'note'
  | 'open'
  | 'export'
  | 'dl'
  | 'share';

/** The four actions the palette carries out itself rather than handing to another feature. */
export type NamedPaletteAction = 'promptPage' | 'openSearch' | 'openTOC' | 'editHlLabels';

export type PaletteAction =
  | { named: NamedPaletteAction }
  /** An operation of the action registry, with its argument. */
  | { op: string; arg?: string }
  | { goToPage: number };

export interface PaletteCommand {
  group: PaletteGroup;
  icon: PaletteIconKind;
  label: string;
  sub: string;
  /** The key hint shown on the right, or empty. */
  shortcut: string;
  action: PaletteAction;
  /** Whether the command is offered now. */
  show: boolean;
}

/** Operations a named action needs; without them the command is not offered. */
const NAMED_NEEDS: Record<NamedPaletteAction, string | null> = {
  promptPage: null,
  openSearch: 'openSearch',
  openTOC: 'toggleSidebar',
  editHlLabels: 'openHlLabelEditor',
};

/** Whether the feature behind an action is part of this build. */
function available(action: PaletteAction): boolean {
  if ('op' in action) return hasAction(action.op);
  if ('named' in action) {
    const needed = NAMED_NEEDS[action.named];
    return needed === null || hasAction(needed);
  }
  return true;
}

type Row = Omit<PaletteCommand, 'show'> & { when: boolean };

const row = (
  group: PaletteGroup,
  icon: PaletteIconKind,
  label: string,
  sub: string,
  action: PaletteAction,
  when: boolean,
  shortcut = '',
): Row => ({ group, icon, label, sub, shortcut, action, when });

const op = (name: string, arg?: string): PaletteAction => (arg === undefined ? { op: name } : { op: name, arg });

/**
 * The command table, built afresh for every listing so that labels and
 * conditions follow the current state. A command whose feature is not part
 * of this build is never offered. Key hints name the keys of this desktop
 * (Ctrl, not ⌘).
 */
export function getPaletteCommands(): PaletteCommand[] {
  const open = state.fileName !== '';
  const isPdf = state.fileType === 'pdf';
  const hasText = state.fullText !== '';
  const inLibrary = Boolean(state._libId);
  const labels = readHlLabels();

  const rows: Row[] = [
    row('Navigate', 'nav', 'Previous page', 'Go to previous page', op('prevPage'), open, '←'),
    row('Navigate', 'nav', 'Next page', 'Go to next page', op('nextPage'), open, '→'),
    row('Navigate', 'nav', 'Go to page…', 'Jump to a specific page', { named: 'promptPage' }, open),
    row('Navigate', 'bm', 'Add bookmark', 'Bookmark this page', op('addBookmark'), open, 'Ctrl+B'),
    row('Navigate', 'search', 'Search in book', 'Find text in the current document', { named: 'openSearch' }, open, 'Ctrl+F'),
    row('Navigate', 'toc', 'Table of contents', 'Open the TOC sidebar', { named: 'openTOC' }, open),
    row('View', 'view', 'Reading mode', 'Distraction-free full-screen', op('toggleReadingMode'), true),
    row('View', 'view', 'Toggle sidebar', 'Show or hide table of contents', op('toggleSidebar'), true),
    row('View', 'view', 'Toggle analysis', 'Show or hide insights panel', op('togglePanel'), true),
    row('View', 'voice', 'Read aloud', 'Open text-to-speech controls', op('toggleTTSBar'), open),
    row('View', 'lib', 'Library', 'Browse your saved books', op('toggleLibrary'), true),
    row('Appearance', 'theme', 'Theme: Light', 'Warm paper background', op('setTheme', 'light'), true),
    row('Appearance', 'theme', 'Theme: Sepia', 'Warm tinted background', op('setTheme', 'sepia'), true),
    row('Appearance', 'theme', 'Theme: Dark', 'Dark background', op('setTheme', 'dark'), true),
    row('Appearance', 'font', 'Font: Lora', 'Elegant serif', op('setFont', 'Lora'), true),
    row('Appearance', 'font', 'Font: Georgia', 'Classic serif', op('setFont', 'Georgia'), true),
    row('Appearance', 'font', 'Font: IBM Plex', 'Clean humanist sans', op('setFont', 'IBM Plex Sans'), true),
    row('Appearance', 'nav', 'Zoom in', 'Increase text size', op('zoomIn'), open, 'Ctrl++'),
    row('Appearance', 'nav', 'Zoom out', 'Decrease text size', op('zoomOut'), open, 'Ctrl+−'),
    row('Appearance', 'nav', 'Fit to width', 'Zoom PDF to fill reader', op('fitWidth'), isPdf),
    row('Analysis', 'chart', 'Overview', 'Word count, readability, POS', op('switchPanelTab', 'overview'), hasText),
    row('Analysis', 'chart', 'Themes', 'Semantic theme clusters', op('switchPanelTab', 'themes'), hasText),
    row('Analysis', 'chart', 'Words & keywords', 'Top keywords and sparklines', op('switchPanelTab', 'words'), hasText),
    row('Analysis', 'note', 'Notes & highlights', 'Your marks and annotations', op('switchPanelTab', 'notes'), hasText),
    row('Analysis', 'chart', 'Re-run analysis', 'Reprocess the current document', op('refreshAnalysis'), hasText),
    row('Highlight', 'hl-yellow', labels.yellow, 'Gold — key ideas and main concepts', op('highlight', 'yellow'), open, 'Ctrl+Shift+H'),
    row('Highlight', 'hl-teal', labels.teal, 'Teal — evidence and supporting facts', op('highlight', 'teal'), open),
    row('Highlight', 'hl-rose', labels.rose, 'Rose — questions and uncertainties', op('highlight', 'rose'), open),
    row('Highlight', 'hl-blue', labels.blue, 'Blue — vocabulary and definitions', op('highlight', 'blue'), open),
    row('Highlight', 'note', 'Add note', 'Attach a note to your selection', op('addNote'), open, 'Ctrl+Shift+N'),
    row('Highlight', 'bm', 'Add bookmark', 'Bookmark current page', op('addBookmark'), open, 'Ctrl+B'),
    row('Highlight', 'note', 'Rename highlight colours', 'Customise your four highlight labels', { named: 'editHlLabels' }, true),
    row('File', 'open', 'Open file', 'Load a PDF, EPUB, TXT or DOCX', op('openFileFromButton'), true),
    row('File', 'lib', 'Save to library', 'Add current book to your library', op('saveCurrentToLib'), open),
    row('File', 'export', 'Export annotations', 'Save highlights and notes', op('openExport'), open),
    row('File', 'open', 'Print', 'Print this book', op('printBook'), open, 'Ctrl+P'),
    row('File', 'dl', 'Download file', 'Re-download the current file', op('downloadCurrentFile'), inLibrary),
    row('File', 'export', 'Backup & restore (.pelio)', 'Export or import all your data', op('openPelioBackup'), true),
    row('File', 'note', 'Help & format guide', 'Upgrade guide, shortcuts, .pelio format', op('openPelioHelp'), true),
    row('Share', 'share', 'Share reading progress', 'Post how far through you are', op('shareToX', 'progress'), open),
    row('Share', 'share', 'Share a highlight', 'Post your best saved highlight', op('openShareModal'), open && currentBookHighlights().length > 0),
    row('Share', 'share', 'Share current page quote', 'Post a sentence from where you are now', op('shareToX', 'quote'), open),
    row('Share', 'share', 'Share book stats', 'Word count, grade level, read time', op('shareAsCopy', 'stats'), open),
    row('Share', 'share', 'Share Pelio Reader (app)', 'Tell someone about this reader', op('shareAsCopy', 'app'), true),
    row('Share', 'share', 'Open full share options', 'Choose what to share and where', op('openShareModal'), open),
    row('File', 'search', 'Search all library books', 'Find text across your entire library', op('openXSearch'), true),
  ];
  return rows.map(({ when, ...command }) => ({ ...command, show: when && available(command.action) }));
}
