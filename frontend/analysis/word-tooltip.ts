import { BOOK_CLICK_EVENT, BOOK_SELECTION_EVENT, BOOK_WORD_EVENT, type BookSelection, type BookWord } from '../reader/epub/book-events';
import { hooks } from '../shared/hooks';
import { goToPage } from '../reader/navigation';
import { state } from '../shared/state';
import { element, setShown } from '../shell/dom';
import { invoke } from '../bridge/invoke';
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

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const overlaps = (a: Box, b: Box) =>
  a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

/**
 * Where the tooltip goes: above (x, y), or below the word (its bottom edge
 * at `wordBottom`) when the selection toolbar is in the way above, or below
 * the toolbar when it covers both; never under the toolbar.
 */
export function placeWordTooltip(
  anchor: { x: number; y: number; wordBottom: number },
  size: { width: number; height: number },
  toolbar: Box | null,
  viewportWidth: number,
): { left: number; top: number } {
  const left = Math.max(8, Math.min(anchor.x - 60, viewportWidth - 270));
  const at = (top: number): Box => ({ left, top, width: size.width, height: size.height });
  const candidates = [Math.max(8, anchor.y - size.height - 8), Math.max(anchor.y, anchor.wordBottom) + 8];
  if (toolbar) candidates.push(toolbar.top + toolbar.height + 8);
  const top = candidates.find((candidate) => !toolbar || !overlaps(at(candidate), toolbar)) ?? candidates[0]!;
  return { left, top };
}

function shownToolbarBox(): Box | null {
  const toolbar = document.getElementById('sel-toolbar');
  if (!toolbar || toolbar.classList.contains('hidden')) return null;
  const { left, top, width, height } = toolbar.getBoundingClientRect();
  return { left, top, width, height };
}

function place(box: HTMLElement, x: number, y: number, wordBottom: number): void {
  const spot = placeWordTooltip({ x, y, wordBottom }, { width: box.offsetWidth, height: box.offsetHeight }, shownToolbarBox(), window.innerWidth);
  box.style.left = `${spot.left}px`;
  box.style.top = `${spot.top}px`;
}

/**
 * A word's frequency, rank and where it occurs, floating above (x, y), or
 * below the word (bottom edge at `wordBottom`) when the selection toolbar is above it.
 */
export async function showWordTooltip(word: string, x: number, y: number, wordBottom = y): Promise<void> {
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
  place(box, x, y, wordBottom);
}

export function hideWordTooltip(): void {
  requestNumber += 1;
  if (tooltip) setShown(tooltip, false);
}

export function isWordTooltipShown(): boolean {
  return tooltip !== null && !tooltip.classList.contains('hidden');
}

/** The last selection made inside a book frame, which the page's own selection does not show. */
let bookSelection: BookSelection | null = null;

/** The selected text and its box in window coordinates: the page's selection, else the book's. */
function currentSelectionBox(inBook = true): { text: string; left: number; top: number; bottom: number } | null {
  const selection = window.getSelection();
  if (selection && selection.rangeCount > 0 && !selection.isCollapsed && selection.toString().trim()) {
    const box = selection.getRangeAt(0).getBoundingClientRect();
    return { text: selection.toString(), left: box.left, top: box.top, bottom: box.bottom };
  }
  if (!inBook || !bookSelection || state.fileType !== 'epub') return null;
  const { text, left, y, bottom } = bookSelection;
  return { text, left, top: y, bottom };
}

/** The selection toolbar's "Lookup": the selected word wherever it is, frequent or not. */
export function lookupWord(): void {
  const selected = currentSelectionBox();
  const word = selectedWord(selected?.text ?? '');
  if (!selected || !word) return;
  hooks.run('hideSelToolbar');
  void showWordTooltip(word, selected.left, selected.top, selected.bottom).catch((error) =>
    console.error('word look-up failed:', error),
  );
}

/** Opens the tooltip for a double-clicked word; `showWordTooltip` shows only a word (or lemma) the analysis counted. */
async function showCountedWord(text: string, x: number, y: number, wordBottom: number): Promise<void> {
  const word = selectedWord(text);
  if (word) await showWordTooltip(word, x, y, wordBottom);
}

/** Inside a book: a release hides the tooltip (as a click does), a double-click on a word opens it. */
function watchBookWords(): void {
  window.addEventListener(BOOK_SELECTION_EVENT, (event) => {
    bookSelection = (event as CustomEvent<BookSelection>).detail;
    hideWordTooltip();
  });
  window.addEventListener(BOOK_CLICK_EVENT, () => {
    bookSelection = null;
    hideWordTooltip();
  });
  window.addEventListener(BOOK_WORD_EVENT, (event) => {
    const { selection, pointerX, pointerY } = (event as CustomEvent<BookWord>).detail;
    void showCountedWord(selection.text, pointerX, pointerY, selection.bottom).catch((error) =>
      console.error('word look-up failed:', error),
    );
  });
}

/** Double-clicking a counted word in the document opens its tooltip; a click elsewhere closes it. */
export function watchWordClicks(area: HTMLElement): void {
  area.addEventListener('dblclick', (event) => {
    if ((event.target as Element | null)?.closest('#drop-zone')) return;
    const selected = currentSelectionBox(false);
    if (!selected) return;
    void showCountedWord(selected.text, event.clientX, event.clientY, selected.bottom).catch((error) =>
      console.error('word look-up failed:', error),
    );
  });
  watchBookWords();
  document.addEventListener('click', (event) => {
    if (!isWordTooltipShown()) return;
    if ((event.target as Element | null)?.closest(KEEPS_TOOLTIP)) return;
    hideWordTooltip();
  });
}
