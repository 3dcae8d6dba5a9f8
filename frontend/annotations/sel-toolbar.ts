import { HL_COLOURS } from '../platform/setting-keys';
import { element, setShown } from '../shell/dom';
import { getHlLabels, HL_COLORS } from './hl-look';

const EDGE = 8;
const ABOVE = 44;

let toolbar: HTMLElement | null = null;

/** The floating selection toolbar: the four colours, "+ Note" and "Lookup". */
export function buildSelToolbar(): HTMLElement {
  const bar = element('div', 'sel-toolbar hidden');
  bar.id = 'sel-toolbar';
  bar.setAttribute('role', 'toolbar');
  const labels = getHlLabels();
  for (const colour of HL_COLOURS) {
    const button = element('button', 'sel-btn');
    button.type = 'button';
    button.dataset.action = 'highlight';
    button.dataset.arg = colour;
    const dot = element('span', 'hl-dot');
    dot.style.background = HL_COLORS[colour].dot;
    const label = element('span', 'sel-label', labels[colour]);
    label.id = `sel-label-${colour}`;
    label.title = labels[colour];
    button.append(dot, label);
    bar.append(button);
  }
  const note = element('button', 'sel-btn', '+ Note');
  note.dataset.action = 'addNote';
  const lookup = element('button', 'sel-btn', 'Lookup');
  lookup.dataset.action = 'lookupWord';
  note.type = lookup.type = 'button';
  bar.append(note, lookup);
  // Pressing a button must not take the selection away before its click runs.
  bar.addEventListener('mousedown', (event) => event.preventDefault());
  document.body.append(bar);
  toolbar = bar;
  return bar;
}

/** Shows the toolbar centred on x, its top 44 px above y, kept inside the window. */
export function showSelToolbar(x: number, y: number): void {
  if (!toolbar) return;
  setShown(toolbar, true);
  const width = toolbar.offsetWidth;
  const left = Math.min(Math.max(x - width / 2, EDGE), window.innerWidth - width - EDGE);
  toolbar.style.left = `${Math.max(left, EDGE)}px`;
  toolbar.style.top = `${Math.max(y - ABOVE, EDGE)}px`;
}

export function hideSelToolbar(): void {
  if (toolbar) setShown(toolbar, false);
}

export const selToolbarShown = (): boolean => toolbar !== null && !toolbar.classList.contains('hidden');
