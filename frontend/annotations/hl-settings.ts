import { HL_COLOURS, type HlColour } from '../platform/setting-keys';
import { hooks } from '../shared/hooks';
import { element } from '../shell/dom';
import { notify } from '../shell/notify';
import { colourTip } from './armed-modes';
import { epubSectionDocuments } from './epub-source';
import { restyleMarks } from './highlight-painting';
import {
  DEFAULT_HL_LABELS,
  getHlLabels,
  getHlStyle,
  HL_COLORS,
  HL_LABEL_PLACEHOLDERS,
  HL_STYLES,
  saveHlLabels,
  storeHlStyle,
} from './hl-look';
import { renderNotesPanel } from './notes-panel';

/** Marks the stored style's button as the active one. */
export function initHlStyle(): void {
  const style = getHlStyle();
  for (const name of HL_STYLES) document.getElementById(`hl-style-${name}`)?.classList.toggle('active', name === style);
}

/** Changes the mark style and restyles every mark on screen. */
export function setHlStyle(style: string): void {
  if (!storeHlStyle(style)) return;
  initHlStyle();
  hooks.run('reapplyEpubHighlights');
  renderNotesPanel();
  restyleMarks(document, false);
  for (const doc of epubSectionDocuments()) {
    try {
      restyleMarks(doc, true);
    } catch (error) {
      console.error('marks could not be restyled in a section:', error);
    }
  }
}

/** Writes the labels into the annotation buttons and the selection toolbar. */
export function initHlLabels(): void {
  const labels = getHlLabels();
  for (const colour of HL_COLOURS) {
    for (const id of [`hl-label-${colour}`, `sel-label-${colour}`]) {
      const label = document.getElementById(id);
      if (label) label.textContent = labels[colour];
      // The toolbar cuts a long label short; its whole text stays a tooltip away.
      if (label && id.startsWith('sel-')) label.title = labels[colour];
    }
    const button = document.getElementById(`hl-btn-${colour}`);
    if (button) {
      button.dataset.tip = colourTip(labels[colour]);
      button.setAttribute('aria-label', colourTip(labels[colour]));
    }
  }
}

let editor: HTMLElement | null = null;

export function closeHlLabelEditor(): void {
  editor?.remove();
  editor = null;
}

/** The "Highlight categories" editor: one field per colour. */
export function openHlLabelEditor(): void {
  closeHlLabelEditor();
  const labels = getHlLabels();
  const layer = element('div', 'hl-label-layer');
  layer.id = 'hl-label-editor';
  layer.addEventListener('mousedown', (event) => {
    if (event.target === layer) closeHlLabelEditor();
  });
  const box = element('div', 'hl-label-box');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.append(
    element('h2', 'hl-label-title', 'Highlight categories'),
    element('p', 'hl-label-intro', 'Name each colour to give your highlights structured meaning.'),
  );
  for (const colour of HL_COLOURS) {
    const row = element('label', 'hl-label-row');
    const swatch = element('span', 'hl-dot');
    swatch.style.background = HL_COLORS[colour].dot;
    const field = element('input', 'hl-label-field');
    field.type = 'text';
    field.maxLength = 24;
    field.value = labels[colour];
    field.placeholder = HL_LABEL_PLACEHOLDERS[colour];
    field.dataset.colour = colour;
    row.append(swatch, field);
    box.append(row);
  }
  const actions = element('div', 'dialog-actions');
  const cancel = element('button', 'dialog-btn', 'Cancel');
  const save = element('button', 'dialog-btn dialog-btn-primary', 'Save labels');
  cancel.type = save.type = 'button';
  cancel.addEventListener('click', closeHlLabelEditor);
  save.addEventListener('click', saveHlLabelForm);
  actions.append(cancel, save);
  box.append(actions);
  layer.append(box);
  document.body.append(layer);
  editor = layer;
}

/** Stores the fields (a blank one keeps its default label), refreshes the labels and the Notes list. */
export function saveHlLabelForm(): void {
  const labels = { ...DEFAULT_HL_LABELS } as Record<HlColour, string>;
  editor?.querySelectorAll<HTMLInputElement>('.hl-label-field').forEach((field) => {
    const colour = field.dataset.colour as HlColour;
    if (HL_COLOURS.includes(colour)) labels[colour] = field.value.trim() || DEFAULT_HL_LABELS[colour];
  });
  saveHlLabels(labels);
  closeHlLabelEditor();
  initHlLabels();
  notify('Highlight labels saved');
  renderNotesPanel();
}
