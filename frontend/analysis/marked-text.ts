import { goToPage } from '../reader/navigation';
import { button, element } from '../shell/dom';
import { locationLabel, type TextLocation } from './locations';

/** A sentence as the core's word tools return it: text, start in the full text, matched ranges. */
export interface SentenceLine {
  text: string;
  pos: number;
  marks: [number, number][];
}

/**
 * Appends the sentence to `target` with each matched range emphasised. All
 * of it is document text, so every piece goes in as a text node.
 */
export function appendMarkedText(target: HTMLElement, line: SentenceLine): void {
  let at = 0;
  for (const [begin, end] of line.marks) {
    if (begin < at || end <= begin || end > line.text.length) continue;
    if (begin > at) target.append(document.createTextNode(line.text.slice(at, begin)));
    const mark = document.createElement('mark');
    mark.textContent = line.text.slice(begin, end);
    target.append(mark);
    at = end;
  }
  if (at < line.text.length) target.append(document.createTextNode(line.text.slice(at)));
}

/** A found sentence as a button: its location and the marked sentence; a click closes the list and goes to the page, when known. */
export function sentenceButton(line: SentenceLine, location: TextLocation, closeList: () => void): HTMLButtonElement {
  const row = button('', 'conc-line', () => {
    closeList();
    if (location.page !== null) goToPage(location.page);
  });
  const sentence = element('span', 'conc-sentence');
  appendMarkedText(sentence, line);
  row.append(element('span', 'conc-loc', locationLabel(location)), sentence);
  return row;
}
