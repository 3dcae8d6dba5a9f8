import { hooks } from '../reader/hooks';
import { goToPage } from '../reader/navigation';
import { state } from '../reader/state';
import { element, setShown } from '../shell/dom';
import { invoke } from '../src/bridge/invoke';
import { GOLD, prepareCanvas, ROSE, strokeSeries } from './canvas';
import { locationLabel, locationOf, readingOffset, type TextLocation } from './locations';

const DENSITY_BINS = 12;
const DENSITY_WIDTH = 226;
const DENSITY_HEIGHT = 22;
/** Clicks inside these leave the tooltip open. */
const KEEPS_TOOLTIP = '#word-tooltip, #sel-toolbar, #annotation-btns, #tag-prompt';

interface WordInfo {
  lemma: string;
  pos: string;
}

let tooltip: HTMLElement | null = null;
/** Each request has a number; an answer for an older word is dropped. */
let requestNumber = 0;

function tooltipElement(): HTMLElement {
  if (tooltip?.isConnected) return tooltip;
  tooltip = element('div', 'word-tooltip hidden');
  tooltip.id = 'word-tooltip';
  tooltip.setAttribute('role', 'dialog');
  document.body.append(tooltip);
  return tooltip;
}

/** The word a selection names: trimmed, lower case, letters a–z only. */
export function selectedWord(selection: string): string {
  return selection.trim().toLowerCase().replace(/[^a-z]/g, '');
}

/** Occurrences per twelfth of the text. */
export function densityBins(positions: number[], textLength: number): number[] {
  const bins = new Array<number>(DENSITY_BINS).fill(0);
  if (textLength <= 0) return bins;
  for (const pos of positions) bins[Math.min(DENSITY_BINS - 1, Math.floor((pos / textLength) * DENSITY_BINS))]! += 1;
  return bins;
}

function row(label: string, value: HTMLElement | string): HTMLElement {
  const line = element('div', 'wt-row');
  line.append(element('span', 'wt-label', label), typeof value === 'string' ? element('span', 'wt-value', value) : value);
  return line;
}

function locationLink(location: TextLocation, className: string): HTMLElement {
  const link = element('button', `wt-link ${className}`, locationLabel(location, ''));
  link.type = 'button';
  link.addEventListener('click', () => {
    if (location.page !== null) goToPage(location.page);
    hideWordTooltip();
  });
  return link;
}

function densityChart(positions: number[], textLength: number): HTMLCanvasElement {
  const canvas = element('canvas', 'wt-density');
  const context = prepareCanvas(canvas, DENSITY_WIDTH, DENSITY_HEIGHT);
  if (!context) return canvas;
  const bins = densityBins(positions, textLength);
  strokeSeries(context, bins, Math.max(1, ...bins), DENSITY_WIDTH, DENSITY_HEIGHT, GOLD());
  const x = Math.round((readingOffset() / Math.max(1, textLength)) * DENSITY_WIDTH) + 0.5;
  context.beginPath();
  context.moveTo(x, 0);
  context.lineTo(x, DENSITY_HEIGHT);
  context.strokeStyle = ROSE();
  context.lineWidth = 1;
  context.stroke();
  return canvas;
}

function occurrenceRows(positions: number[], textLength: number): HTMLElement[] {
  if (positions.length === 0) return [];
  const here = readingOffset();
  const previous = positions.filter((pos) => pos < here).pop();
  return [
    row('First', locationLink(locationOf(positions[0]!, textLength), 'wt-first')),
    row(
      'Previous',
      previous === undefined ? element('span', 'wt-value wt-none', '—') : locationLink(locationOf(previous, textLength), 'wt-previous'),
    ),
    row('Spread', densityChart(positions, textLength)),
  ];
}

function place(box: HTMLElement, x: number, y: number): void {
  box.style.left = `${Math.max(8, Math.min(x - 60, window.innerWidth - 270))}px`;
  box.style.top = `${Math.max(8, y - box.offsetHeight - 8)}px`;
}

/** A word's frequency, rank and where it occurs, floating near (x, y). */
export async function showWordTooltip(word: string, x: number, y: number): Promise<void> {
  const request = ++requestNumber;
  const text = state.fullText;
  const info = await invoke<WordInfo>('word_info', { word });
  if (request !== requestNumber) return;
  const data = state.wordFreqMap.get(info.lemma) ?? state.wordFreqMap.get(word);
  if (!data) return;
  const positions = text ? await invoke<number[]>('word_occurrences', { text, word: info.lemma }) : [];
  if (request !== requestNumber || state.fullText !== text) return;

  const rank = state.wordRankMap.get(info.lemma);
  const box = tooltipElement();
  box.replaceChildren(
    element('div', 'wt-word', word),
    element('div', 'wt-sub', `${info.pos} · lemma: ${info.lemma}`),
    row('Frequency', String(data.count)),
    row('Rank', rank === undefined ? '#?' : `#${rank}`),
    row('Lemma', info.lemma),
    ...occurrenceRows(positions, text.length),
  );
  setShown(box, true);
  place(box, x, y);
}

export function hideWordTooltip(): void {
  requestNumber += 1;
  if (tooltip) setShown(tooltip, false);
}

export function isWordTooltipShown(): boolean {
  return tooltip !== null && !tooltip.classList.contains('hidden');
}

/** The selection toolbar's "Lookup": the selected word wherever it is, frequent or not. */
export function lookupWord(): void {
  const selection = window.getSelection();
  const word = selectedWord(selection?.toString() ?? '');
  if (!selection || !word || selection.rangeCount === 0) return;
  const box = selection.getRangeAt(0).getBoundingClientRect();
  hooks.run('hideSelToolbar');
  void showWordTooltip(word, box.left, box.top).catch((error) => console.error('word look-up failed:', error));
}

/** Double-clicking a counted word in the document opens its tooltip; a click elsewhere closes it. */
export function watchWordClicks(area: HTMLElement): void {
  area.addEventListener('dblclick', (event) => {
    if ((event.target as Element | null)?.closest('#drop-zone')) return;
    const word = selectedWord(window.getSelection()?.toString() ?? '');
    if (!word) return;
    void showWordTooltip(word, event.clientX, event.clientY).catch((error) => console.error('word look-up failed:', error));
  });
  document.addEventListener('click', (event) => {
    if (!isWordTooltipShown()) return;
    if ((event.target as Element | null)?.closest(KEEPS_TOOLTIP)) return;
    hideWordTooltip();
  });
}
