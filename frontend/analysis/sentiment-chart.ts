import { byId, setShown } from '../shell/dom';
import type { SentimentPoint } from './analysis-result';
import { BORDER, FAINT_INK, GOLD, prepareCanvas } from './canvas';

const FALLBACK_WIDTH = 276;
const HEIGHT = 100;
const MARGIN = { top: 12, bottom: 20, left: 28, right: 8 };
const ABOVE_FILL = 'rgba(42,125,111,0.15)';
const BELOW_FILL = 'rgba(155,58,74,0.15)';
const TITLE_CHARS = 12;

/** The sentiment arc as a line over the chapters; fewer than two points hide the chart. */
export function renderSentimentChart(arc: SentimentPoint[]): void {
  const canvas = byId<HTMLCanvasElement>('sentiment-chart');
  setShown(canvas, arc.length >= 2);
  if (arc.length < 2) return;
  const width = canvas.parentElement?.clientWidth || FALLBACK_WIDTH;
  const context = prepareCanvas(canvas, width, HEIGHT);
  if (!context) return;

  const innerWidth = width - MARGIN.left - MARGIN.right;
  const innerHeight = HEIGHT - MARGIN.top - MARGIN.bottom;
  const middle = MARGIN.top + innerHeight / 2;
  const points = arc.map((point, i) => ({
    x: MARGIN.left + (i / (arc.length - 1)) * innerWidth,
    y: middle - point.score * (innerHeight / 2),
  }));

  context.save();
  context.setLineDash([3, 3]);
  context.lineWidth = 0.5;
  context.strokeStyle = BORDER();
  context.beginPath();
  context.moveTo(MARGIN.left, middle);
  context.lineTo(width - MARGIN.right, middle);
  context.stroke();
  context.restore();

  context.fillStyle = FAINT_INK();
  context.font = '9px sans-serif';
  context.textAlign = 'left';
  context.fillText('+', 4, MARGIN.top + 6);
  context.fillText('−', 4, HEIGHT - MARGIN.bottom);

  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1]!;
    const b = points[i]!;
    context.fillStyle = (a.y + b.y) / 2 < middle ? ABOVE_FILL : BELOW_FILL;
    context.fillRect(a.x, Math.min(a.y, b.y), b.x - a.x, Math.abs(a.y - b.y) + 1);
  }

  context.beginPath();
  points.forEach((p, i) => (i === 0 ? context.moveTo(p.x, p.y) : context.lineTo(p.x, p.y)));
  context.strokeStyle = GOLD();
  context.lineWidth = 1.5;
  context.lineJoin = 'round';
  context.stroke();

  const every = Math.max(1, Math.floor(arc.length / 6));
  context.fillStyle = FAINT_INK();
  context.font = '8px sans-serif';
  context.textAlign = 'center';
  arc.forEach((point, i) => {
    if (i % every === 0) context.fillText(point.title.slice(0, TITLE_CHARS), points[i]!.x, HEIGHT - 6);
  });
}

/** Peak and trough (a tie goes to the later chapter) and the overall tone. */
export function sentimentSummary(arc: SentimentPoint[]): { tone: string; peak: string; trough: string } | null {
  if (arc.length === 0) return null;
  let peak = arc[0]!;
  let trough = arc[0]!;
  let sum = 0;
  for (const point of arc) {
    sum += point.score;
    if (point.score >= peak.score) peak = point;
    if (point.score <= trough.score) trough = point;
  }
  const mean = sum / arc.length;
  const tone = mean > 0.15 ? 'generally positive' : mean < -0.15 ? 'predominantly dark' : 'tonally balanced';
  return { tone, peak: peak.title, trough: trough.title };
}
