import { HL_COLOURS, type HlColour } from '../platform/setting-keys';
import { getHlLabels } from './hl-look';

/** The colour waiting for the next selection, or note mode; at most one of the two. */
let pendingHighlightColor: HlColour | null = null;
let pendingNoteMode = false;

export const armedColour = (): HlColour | null => pendingHighlightColor;
export const noteModeArmed = (): boolean => pendingNoteMode;

export function armColour(color: HlColour | null): void {
  pendingHighlightColor = color;
  if (color) pendingNoteMode = false;
  updateAnnotationBtnArmed(color);
}

export function armNoteMode(on: boolean): void {
  pendingNoteMode = on;
  if (on) pendingHighlightColor = null;
  updateAnnotationBtnArmed(on ? 'note' : null);
}

/** Opening another document clears both modes. */
export function disarmAnnotationModes(): void {
  pendingHighlightColor = null;
  pendingNoteMode = false;
  updateAnnotationBtnArmed(null);
}

function setTip(button: HTMLElement, tip: string): void {
  button.dataset.tip = tip;
  button.setAttribute('aria-label', tip);
}

export const colourTip = (label: string) => `● ${label} — select text first`;

/** The armed look of the annotation buttons: one armed colour or note mode, or none. */
export function updateAnnotationBtnArmed(armed: HlColour | 'note' | null): void {
  const labels = getHlLabels();
  for (const colour of HL_COLOURS) {
    const button = document.getElementById(`hl-btn-${colour}`);
    if (!button) continue;
    const on = armed === colour;
    button.classList.toggle('active', on);
    button.style.outline = on ? '2px solid var(--gold)' : '';
    setTip(button, on ? `● ${labels[colour]} mode ON — now drag to select text` : colourTip(labels[colour]));
  }
  const note = document.getElementById('note-btn');
  if (note) {
    note.classList.toggle('active', armed === 'note');
    setTip(note, armed === 'note' ? '📝 Note mode ON — now drag to select text' : 'Add note to selection');
  }
}
