import { runAction } from '../shell/actions';
import { attrSelector } from './text-marker';

export const NOTE_ITEM_SCROLL_DELAY_MS = 100;

/** The Notes list item of a highlight id, if listed. */
export function noteItemOf(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`#notes-list ${attrSelector('data-hl-id', id)}`);
}

/** A click on a painted mark opens the Notes tab and brings that record's item to the middle of the list. */
export function onMarkClick(event: Event, id: string): void {
  event.stopPropagation();
  runAction('switchPanelTab', 'notes');
  setTimeout(() => noteItemOf(id)?.scrollIntoView({ behavior: 'smooth', block: 'center' }), NOTE_ITEM_SCROLL_DELAY_MS);
}
