import { state } from '../../shared/state';
import { runAction } from '../actions';
import { closeTopmostLayer } from '../layers';

interface Binding {
  matches(event: KeyPress): boolean;
  /** Only when no text field, slider or list has the focus and no view covers the page. */
  outsideFields?: boolean;
  action: string;
  arg?: string;
  /** How the help view names the keys and what they do. */
  keys: string;
  does: string;
}

const command = (event: KeyPress) => event.ctrlKey || event.metaKey;

/**
 * Global key bindings. Each runs the operation of a control through the
 * action registry, so a binding whose feature is not installed does nothing.
 */
const BINDINGS: Binding[] = [
  { matches: (e) => (command(e) || e.altKey) && e.key.toLowerCase() === 'k', action: 'openPalette', keys: 'Ctrl+K', does: 'Command palette' },
  { matches: (e) => e.key === 'ArrowRight' || e.key === 'ArrowDown', outsideFields: true, action: 'nextPage', keys: '→ or ↓', does: 'Next page' },
  { matches: (e) => e.key === 'ArrowLeft' || e.key === 'ArrowUp', outsideFields: true, action: 'prevPage', keys: '← or ↑', does: 'Previous page' },
  { matches: (e) => command(e) && (e.key === '=' || e.key === '+'), action: 'zoomIn', keys: 'Ctrl++', does: 'Zoom in (larger text outside PDF)' },
  { matches: (e) => command(e) && (e.key === '-' || e.key === '_'), action: 'zoomOut', keys: 'Ctrl+-', does: 'Zoom out (smaller text outside PDF)' },
  { matches: (e) => command(e) && e.shiftKey && e.key.toLowerCase() === 'f', action: 'openXSearch', keys: 'Ctrl+Shift+F', does: 'Search all library books' },
  { matches: (e) => command(e) && e.key.toLowerCase() === 'f', action: 'openSearch', keys: 'Ctrl+F', does: 'Search in the book' },
  { matches: (e) => command(e) && e.key.toLowerCase() === 'p', action: 'printBook', keys: 'Ctrl+P', does: 'Print the book' },
  { matches: (e) => command(e) && !e.shiftKey && e.key.toLowerCase() === 'b', outsideFields: true, action: 'addBookmark', keys: 'Ctrl+B', does: 'Bookmark this page' },
  { matches: (e) => command(e) && e.shiftKey && e.key.toLowerCase() === 'h', outsideFields: true, action: 'highlight', arg: 'yellow', keys: 'Ctrl+Shift+H', does: 'Highlight the selection' },
  { matches: (e) => command(e) && e.shiftKey && e.key.toLowerCase() === 'n', outsideFields: true, action: 'addNote', keys: 'Ctrl+Shift+N', does: 'Add a note to the selection' },
  { matches: (e) => command(e) && e.shiftKey && e.key === 'Tab', outsideFields: true, action: 'prevTab', keys: 'Ctrl+Shift+Tab', does: 'Previous open book' },
  { matches: (e) => command(e) && e.key === 'Tab', outsideFields: true, action: 'nextTab', keys: 'Ctrl+Tab', does: 'Next open book' },
  { matches: (e) => command(e) && e.key.toLowerCase() === 'w', outsideFields: true, action: 'closeActiveTab', keys: 'Ctrl+W', does: 'Close the open book' },
];

/** The bound keys as the help view lists them, in the order above. */
export const SHORTCUTS: readonly { keys: string; does: string }[] = [
  ...BINDINGS.map(({ keys, does }) => ({ keys, does })),
  { keys: 'Space, Page Down / Shift+Space, Page Up', does: 'Scroll an EPUB chapter a screen on / back' },
  { keys: 'Home / End', does: 'Go to the top / bottom of an EPUB chapter' },
  { keys: 'Esc', does: 'Close what is open on top (a menu, the library, a dialog, the search box); else leave reading mode' },
  { keys: 'F11', does: 'Full screen' },
];

/** A control that uses the arrow keys itself: a text field, a slider, a list to choose from. */
export function keyTakingControlFocused(): boolean {
  const focused = document.activeElement as HTMLElement | null;
  if (!focused) return false;
  if (focused.isContentEditable || focused.closest('[contenteditable]:not([contenteditable="false"])')) return true;
  if (focused instanceof HTMLTextAreaElement || focused instanceof HTMLSelectElement) return true;
  return focused instanceof HTMLInputElement && !['button', 'checkbox', 'radio', 'submit'].includes(focused.type);
}

/** Shown and taking input: a layer fading in or out (no pointer events) covers nothing yet. */
const shown = (node: Element) => {
  if (!node.isConnected || node.closest('.hidden, [hidden]')) return false;
  const style = getComputedStyle(node);
  return style.display !== 'none' && style.pointerEvents !== 'none';
};

/**
 * Views that cover the page (the library, dialogs, the main menu, the
 * loading overlay): keys must not act on the page hidden behind them.
 */
export function pageCovered(): boolean {
  const covers = document.querySelectorAll('[aria-modal="true"], .library-modal, #app-menu, #loading-overlay.visible');
  return Array.from(covers).some(shown);
}

/** A key press as the bindings read it: from the page, or relayed by the host from a book frame. */
export type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

/** Runs the binding of a key press; false when no binding applies. */
export function runKeyBinding(press: KeyPress): boolean {
  const binding = BINDINGS.find((candidate) => candidate.matches(press));
  if (!binding || (binding.outsideFields && (keyTakingControlFocused() || pageCovered()))) return false;
  runAction(binding.action, binding.arg);
  return true;
}

/**
 * One Escape closes one layer, the topmost: the last opened of the layers
 * still open (library, menus, drawer, …); else nothing while a view covers
 * the page (such a view closes itself on the key, having the focus); else
 * reading mode ends. Returns whether the key was used.
 */
export function pressEscape(): boolean {
  if (closeTopmostLayer()) return true;
  if (pageCovered()) return false;
  if (!state.readingMode) return false;
  runAction('toggleReadingMode');
  return true;
}

export function handleKey(event: KeyboardEvent): void {
  if (event.key === 'Escape') {
    // A field or a view that used the key itself has marked it.
    if (!event.defaultPrevented && pressEscape()) event.preventDefault();
    return;
  }
  if (runKeyBinding(event) && (event.ctrlKey || event.metaKey || event.altKey)) event.preventDefault();
}

export function install(): void {
  document.addEventListener('keydown', handleKey);
}
