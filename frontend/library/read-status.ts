import { libGet, libPut, type ReadStatus } from '../platform/library';
import { element } from '../shell/dom';
import { layerOpened } from '../shell/layers';
import { notify } from '../shell/notify';
import { refreshLibraryViews } from './library-refresh';
import type { ListedBook } from './listing';

export const STATUS_LOOK: Record<ReadStatus | 'none', { icon: string; label: string }> = {
  none: { icon: '+', label: 'Tag' },
  want: { icon: '📌', label: 'To read' },
  reading: { icon: '📖', label: 'Reading' },
  read: { icon: '✓', label: 'Read' },
};
const MENU_ENTRIES: { status: ReadStatus | null; icon: string; label: string }[] = [
  { status: null, icon: '○', label: 'No tag' },
  { status: 'want', icon: '📌', label: 'To read' },
  { status: 'reading', icon: '📖', label: 'Reading' },
  { status: 'read', icon: '✓', label: 'Read' },
];

let openMenu: { menu: HTMLElement; close: () => void } | null = null;

export function buildStatusPill(book: Pick<ListedBook, 'id' | 'readStatus'>): HTMLButtonElement {
  const look = STATUS_LOOK[book.readStatus ?? 'none'];
  const pill = element('button', `status-pill status-${book.readStatus ?? 'none'}`, `${look.icon} ${look.label}`);
  pill.type = 'button';
  pill.title = 'Reading status — click to choose';
  pill.addEventListener('click', (event) => {
    event.stopPropagation();
    void openReadStatusMenu(book.id, pill);
  });
  return pill;
}

export function closeReadStatusMenu(): void {
  openMenu?.close();
}

export async function setReadStatus(id: string, status: ReadStatus | null): Promise<void> {
  try {
    const record = await libGet(id);
    if (!record) return;
    await libPut({ ...record, readStatus: status });
    refreshLibraryViews();
    notify(status ? `Tagged: ${STATUS_LOOK[status].label}` : 'Tag removed');
  } catch (error) {
    console.error('status write failed:', error);
  }
}

/** A small menu just below the pill with the four choices, the current one marked. */
export async function openReadStatusMenu(id: string, pill: HTMLElement): Promise<void> {
  closeReadStatusMenu();
  const record = await libGet(id);
  if (!record) return;
  const menu = element('div', 'status-menu');
  menu.id = 'status-menu';
  menu.setAttribute('role', 'menu');
  for (const entry of MENU_ENTRIES) {
    const item = element('button', 'status-menu-item', `${entry.icon}  ${entry.label}`);
    item.type = 'button';
    item.dataset.status = entry.status ?? 'none';
    if ((record.readStatus ?? null) === entry.status) item.classList.add('active');
    item.addEventListener('click', (event) => {
      event.stopPropagation();
      close();
      void setReadStatus(id, entry.status);
    });
    menu.append(item);
  }
  const box = pill.getBoundingClientRect();
  menu.style.left = `${box.left}px`;
  menu.style.top = `${box.bottom + 4}px`;
  const onOutside = (event: MouseEvent) => {
    if (!menu.contains(event.target as Node)) close();
  };
  const close = () => {
    menu.remove();
    document.removeEventListener('mousedown', onOutside, true);
    if (openMenu?.menu === menu) openMenu = null;
  };
  document.addEventListener('mousedown', onOutside, true);
  document.body.append(menu);
  openMenu = { menu, close };
  layerOpened({ isOpen: () => menu.isConnected, close });
}
