import './palette.css';
import { registerActions } from '../actions';
import { scheduleKeyboardTip } from './keyboard-tip';
import { togglePalette } from './palette';

/** The command palette (Ctrl+K, the ⌘K button, the book title) and the first-start keyboard tip. */
export function install(): void {
  registerActions({ openPalette: (prefill) => togglePalette(prefill) });
  scheduleKeyboardTip();
}
