import { runAction } from '../actions';

interface Binding {
  matches(event: KeyboardEvent): boolean;
  /** Only when no text field has the focus. */
  outsideFields?: boolean;
  action: string;
  arg?: string;
}

const command = (event: KeyboardEvent) => event.ctrlKey || event.metaKey;

/**
 * Global key bindings. Each runs the operation of a control through the
 * action registry, so a binding whose feature is not installed does nothing.
 */
const BINDINGS: Binding[] = [
  { matches: (e) => (command(e) || e.altKey) && e.key.toLowerCase() === 'k', action: 'openPalette' },
  { matches: (e) => e.key === 'ArrowRight' || e.key === 'ArrowDown', outsideFields: true, action: 'nextPage' },
  { matches: (e) => e.key === 'ArrowLeft' || e.key === 'ArrowUp', outsideFields: true, action: 'prevPage' },
  { matches: (e) => command(e) && (e.key === '=' || e.key === '+'), action: 'zoomIn' },
  { matches: (e) => command(e) && (e.key === '-' || e.key === '_'), action: 'zoomOut' },
  { matches: (e) => command(e) && e.key === 'f', action: 'openSearch' },
  { matches: (e) => command(e) && !e.shiftKey && e.key.toLowerCase() === 'b', outsideFields: true, action: 'addBookmark' },
  { matches: (e) => command(e) && e.shiftKey && e.key.toLowerCase() === 'h', outsideFields: true, action: 'highlight', arg: 'yellow' },
  { matches: (e) => command(e) && e.shiftKey && e.key.toLowerCase() === 'n', outsideFields: true, action: 'addNote' },
];

function textFieldFocused(): boolean {
  const focused = document.activeElement as HTMLElement | null;
  if (!focused) return false;
  if (focused.isContentEditable || focused instanceof HTMLTextAreaElement) return true;
  return focused instanceof HTMLInputElement && !['button', 'checkbox', 'radio', 'range', 'submit'].includes(focused.type);
}

export function handleKey(event: KeyboardEvent): void {
  const binding = BINDINGS.find((candidate) => candidate.matches(event));
  if (!binding || (binding.outsideFields && textFieldFocused())) return;
  if (event.ctrlKey || event.metaKey || event.altKey) event.preventDefault();
  runAction(binding.action, binding.arg);
}

export function install(): void {
  document.addEventListener('keydown', handleKey);
}
