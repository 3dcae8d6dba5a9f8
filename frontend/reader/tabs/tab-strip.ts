import { element, setShown } from '../../shell/dom';
import type { OpenTab } from './tab-list';

export interface TabStripHandlers {
  choose(id: string): void;
  close(id: string): void;
}

function tabElement(tab: OpenTab, active: boolean, handlers: TabStripHandlers): HTMLElement {
  const item = element('div', active ? 'book-tab active' : 'book-tab');
  item.dataset.tabId = tab.id;
  item.setAttribute('role', 'tab');
  item.setAttribute('aria-selected', String(active));
  item.tabIndex = 0;
  item.title = tab.title;
  item.append(element('span', 'book-tab-type', tab.fileType.toUpperCase()), element('span', 'book-tab-title', tab.title));
  const close = element('button', 'book-tab-close', '×');
  close.type = 'button';
  close.title = 'Close tab';
  close.setAttribute('aria-label', 'Close tab');
  close.addEventListener('click', (event) => {
    event.stopPropagation();
    handlers.close(tab.id);
  });
  item.append(close);
  item.addEventListener('click', () => handlers.choose(tab.id));
  item.addEventListener('keydown', (event) => {
    if (event.target !== item || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    handlers.choose(tab.id);
  });
  // The middle button closes a tab (and must not start scrolling).
  item.addEventListener('mousedown', (event) => event.button === 1 && event.preventDefault());
  item.addEventListener('auxclick', (event) => {
    if (event.button !== 1) return;
    event.preventDefault();
    handlers.close(tab.id);
  });
  return item;
}

/** Draws the strip; with fewer than two tabs it is hidden and empty. */
export function drawTabStrip(strip: HTMLElement, tabs: readonly OpenTab[], activeId: string | null, handlers: TabStripHandlers): void {
  strip.replaceChildren();
  const shown = tabs.length >= 2;
  setShown(strip, shown);
  if (!shown) return;
  strip.setAttribute('role', 'tablist');
  strip.setAttribute('aria-label', 'Open books');
  for (const tab of tabs) strip.append(tabElement(tab, tab.id === activeId, handlers));
}
