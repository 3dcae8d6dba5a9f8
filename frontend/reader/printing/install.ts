import { registerActions } from '../../shell/actions';
import { printBook } from './print-book';

declare global {
  interface Window {
    printBook?: () => Promise<void>;
  }
}

/** Printing through the desktop's PDF application: the menu, Ctrl+P and `window.printBook`. */
export function install(): void {
  registerActions({ printBook: () => printBook() });
  window.printBook = printBook;
}
