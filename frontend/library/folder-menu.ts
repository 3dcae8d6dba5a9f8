import { showInlineInput } from '../shell/dialogs';
import { button, element } from '../shell/dom';
import { getFolderList, libMoveBookToFolder } from './folders';

/** The drag type of a library card; drags of anything else (files, text) are not ours. */
export const BOOK_DRAG_TYPE = 'application/x-pelio-book-id';
const MENU_CLEAR_RIGHT = 180;
const MENU_CLEAR_BOTTOM = 200;

let closeOpenMenu: (() => void) | null = null;

export function closeMoveToFolderMenu(): void {
  closeOpenMenu?.();
}

/** Arrow keys walk the entries, wrapping at the ends. */
function moveFocus(entries: HTMLElement[], step: number): void {
  const at = entries.indexOf(document.activeElement as HTMLElement);
  const next = at === -1 ? (step > 0 ? 0 : entries.length - 1) : (at + step + entries.length) % entries.length;
  entries[next]?.focus();
}

/** "Move to folder" at the pointer, kept clear of the window's right and bottom edges. */
export function showMoveToFolderMenu(id: string, x: number, y: number): void {
  closeMoveToFolderMenu();
  const menu = element('div', 'folder-menu');
  menu.id = 'folder-menu';
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', 'Move to folder');
  const choose = (action: () => void) => () => {
    close();
    action();
  };
  const entries = [
    ...getFolderList().map((folder) => button(folder, 'folder-menu-item', choose(() => void libMoveBookToFolder(id, folder)))),
    button('New folder…', 'folder-menu-item', choose(() =>
      showInlineInput('New folder name:', '', (name) => name && void libMoveBookToFolder(id, name)),
    )),
    button('No folder', 'folder-menu-item', choose(() => void libMoveBookToFolder(id, null))),
  ];
  for (const entry of entries) entry.setAttribute('role', 'menuitem');
  menu.append(element('div', 'folder-menu-head', 'Move to folder'), ...entries);
  menu.style.left = `${Math.max(0, Math.min(x, window.innerWidth - MENU_CLEAR_RIGHT))}px`;
  menu.style.top = `${Math.max(0, Math.min(y, window.innerHeight - MENU_CLEAR_BOTTOM))}px`;
  const previousFocus = document.activeElement as HTMLElement | null;
  const onClick = () => close();
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
      previousFocus?.focus();
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      moveFocus(entries, event.key === 'ArrowDown' ? 1 : -1);
    } else if (event.key === 'Tab') {
      event.preventDefault();
      moveFocus(entries, event.shiftKey ? -1 : 1);
    }
  };
  const close = () => {
    menu.remove();
    document.removeEventListener('click', onClick, true);
    menu.removeEventListener('keydown', onKey);
    if (closeOpenMenu === close) closeOpenMenu = null;
  };
  menu.addEventListener('keydown', onKey);
  document.body.append(menu);
  closeOpenMenu = close;
  // The click that opened the menu (a long press or a keyboard key) must not close it.
  setTimeout(() => document.addEventListener('click', onClick, true), 0);
  entries[0]?.focus();
}

/** Cards carry their book id under a type of their own while dragged. */
export function makeCardDraggable(card: HTMLElement, id: string): void {
  card.draggable = true;
  card.addEventListener('dragstart', (event) => {
    if (!event.dataTransfer) return;
    event.dataTransfer.setData(BOOK_DRAG_TYPE, id);
    event.dataTransfer.effectAllowed = 'move';
    card.classList.add('dragging');
  });
  card.addEventListener('dragend', () => card.classList.remove('dragging'));
  card.addEventListener('keydown', (event) => {
    if (event.target !== card || !(event.key === 'ContextMenu' || (event.shiftKey && event.key === 'F10'))) return;
    event.preventDefault();
    const box = card.getBoundingClientRect();
    showMoveToFolderMenu(id, box.left + 12, box.top + 12);
  });
  card.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    event.stopPropagation();
    const fromKeyboard = event.clientX === 0 && event.clientY === 0;
    const box = card.getBoundingClientRect();
    showMoveToFolderMenu(id, fromKeyboard ? box.left + 12 : event.clientX, fromKeyboard ? box.top + 12 : event.clientY);
  });
}

const carriesBook = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes(BOOK_DRAG_TYPE);

/** A section takes dropped cards into a folder of its name; other drops pass by untouched. */
export function makeFolderDropTarget(section: HTMLElement, name: string): void {
  let depth = 0;
  const highlight = (on: boolean) => section.classList.toggle('drop-target', on);
  section.addEventListener('dragenter', (event) => {
    if (!carriesBook(event)) return;
    event.preventDefault();
    depth++;
    highlight(true);
  });
  section.addEventListener('dragover', (event) => {
    if (!carriesBook(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
  });
  section.addEventListener('dragleave', (event) => {
    if (!carriesBook(event)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) highlight(false);
  });
  section.addEventListener('drop', (event) => {
    if (!carriesBook(event)) return;
    event.preventDefault();
    event.stopPropagation();
    depth = 0;
    highlight(false);
    const id = event.dataTransfer?.getData(BOOK_DRAG_TYPE);
    if (id) void libMoveBookToFolder(id, name);
  });
}
