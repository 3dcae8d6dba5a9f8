import { state } from '../shared/state';
import { byId, element } from '../shell/dom';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { invoke } from '../bridge/invoke';
import { currentAnalysis, type Entity } from './analysis-result';
import { GOLD } from './canvas';
import { floatingView, openView, viewHeader, type FloatingView } from './floating-view';
import { locationOf, type TextLocation } from './locations';
import { sentenceButton, type SentenceLine } from './marked-text';
import { drawSparkline } from './sparkline';

const MAX_BINS = 20;

interface MentionsReply {
  name: string;
  mentions: SentenceLine[];
  companions: { name: string; count: number }[];
}

let view: FloatingView | null = null;
let lookupNumber = 0;

function labelled(tag: 'span' | 'div' | 'canvas', id: string, className: string): HTMLElement {
  const node = element(tag, className);
  node.id = id;
  return node;
}

function entityView(): FloatingView {
  if (view?.layer.isConnected) return view;
  view = floatingView('entity-page', 'entity-layer', () => (lookupNumber += 1));
  view.box.append(
    viewHeader(view, labelled('span', 'ep-name', 'ep-name'), labelled('span', 'ep-type', 'type-badge')),
    labelled('div', 'ep-meta', 'ep-meta'),
    labelled('canvas', 'ep-spark', 'ep-spark'),
    element('div', 'ep-section', 'Appears with'),
    labelled('div', 'ep-cooc', 'ep-cooc'),
    element('div', 'ep-section', 'Mentions'),
    labelled('div', 'ep-mentions', 'ep-mentions'),
  );
  return view;
}

/** "3 mentions · first p.2 · last p.9"; the last page only when it differs from the first. */
export function mentionsMeta(locations: TextLocation[]): string {
  let meta = `${locations.length} ${locations.length === 1 ? 'mention' : 'mentions'}`;
  const first = locations[0]?.page ?? null;
  const last = locations[locations.length - 1]?.page ?? null;
  if (first !== null) meta += ` · first p.${first}`;
  if (last !== null && last !== first) meta += ` · last p.${last}`;
  return meta;
}

/** Mentions per stretch of the book: one bin per chapter, at most 20. */
export function mentionBins(locations: TextLocation[], chapterCount: number): number[] {
  const bins = new Array<number>(chapterCount > 0 ? Math.min(chapterCount, MAX_BINS) : 1).fill(0);
  for (const { fraction } of locations) bins[Math.min(bins.length - 1, Math.floor(fraction * bins.length))]! += 1;
  return bins;
}

function companionChips(reply: MentionsReply): HTMLElement[] {
  if (reply.companions.length === 0) return [element('p', 'analysis-none', 'No co-occurring entities found')];
  return reply.companions.map((companion) => {
    const chip = element('button', 'analysis-chip', companion.name);
    chip.type = 'button';
    chip.title = `${companion.count} co-occurrences`;
    chip.addEventListener('click', () => openEntityPage(companion.name));
    return chip;
  });
}

function showMentions(reply: MentionsReply): void {
  const locations = reply.mentions.map((line) => locationOf(line.pos));
  byId('ep-meta').textContent = mentionsMeta(locations);
  drawSparkline(byId<HTMLCanvasElement>('ep-spark'), mentionBins(locations, state.chapterTexts.length), GOLD());
  byId('ep-cooc').replaceChildren(...companionChips(reply));
  byId('ep-mentions').replaceChildren(
    ...(reply.mentions.length === 0
      ? [element('p', 'analysis-none', 'No mentions found')]
      : reply.mentions.map((line, i) => sentenceButton(line, locations[i]!, closeEntityPage))),
  );
}

/** A page for one named entity: where it is mentioned and who appears with it. */
export function openEntityPage(name: string): void {
  const result = currentAnalysis();
  const text = state.fullText;
  if (!result || !text || !name) return;
  const wanted = name.toLowerCase();
  const entity: Entity = result.entities.find((e) => e.name.toLowerCase() === wanted) ?? {
    name,
    type: 'ENTITY',
    count: 0,
    score: 0,
  };
  const page = entityView();
  byId('ep-name').textContent = entity.name;
  byId('ep-type').textContent = entity.type;
  byId('ep-type').className = `type-badge type-${entity.type.toLowerCase()}`;
  byId('ep-meta').textContent = '';
  const spark = byId<HTMLCanvasElement>('ep-spark');
  spark.width = spark.width; // clears the previous entity's drawing
  byId('ep-cooc').replaceChildren();
  byId('ep-mentions').replaceChildren(element('p', 'analysis-none', 'Searching…'));
  openView(page);

  const lookup = ++lookupNumber;
  const current = () => lookup === lookupNumber && state.fullText === text;
  const entities = result.entities.map((e) => e.name);
  invoke<MentionsReply>('entity_mentions', { text, name: entity.name, entities }).then(
    (reply) => current() && showMentions(reply),
    (error) => {
      console.error('entity mentions failed:', error);
      if (current()) byId('ep-mentions').replaceChildren(element('p', 'analysis-none', `Search failed: ${sanitizeErrMsg(error)}`));
    },
  );
}

export function closeEntityPage(): void {
  view?.close();
}
