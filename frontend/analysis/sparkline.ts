import { GOLD, prepareCanvas, strokeSeries } from './canvas';

const LINE_WIDTH = 40;
const LINE_HEIGHT = 16;
const BAR_HEIGHT = 28;
const BAR_FALLBACK_WIDTH = 460;

/**
 * Draws a small series: given a number, a gold line (40 × 16) scaled to that
 * maximum; given a colour, bars in that colour across the surface's width,
 * scaled to the largest value. Fewer than two values draw nothing.
 */
export function drawSparkline(surface: HTMLCanvasElement, values: number[], maxOrColour: number | string): void {
  if (values.length < 2) return;
  if (typeof maxOrColour === 'number') {
    const context = prepareCanvas(surface, LINE_WIDTH, LINE_HEIGHT);
    if (context) strokeSeries(context, values, maxOrColour, LINE_WIDTH, LINE_HEIGHT, GOLD());
    return;
  }
  const width = surface.clientWidth || BAR_FALLBACK_WIDTH;
  const context = prepareCanvas(surface, width, BAR_HEIGHT);
  if (!context) return;
  const largest = Math.max(1, ...values);
  const slot = width / values.length;
  context.fillStyle = maxOrColour;
  context.globalAlpha = 0.35;
  values.forEach((value, i) => {
    const barHeight = (value / largest) * (BAR_HEIGHT - 4);
    context.fillRect(i * slot + 1, BAR_HEIGHT - barHeight, Math.max(0, slot - 2), barHeight);
  });
  context.globalAlpha = 1;
}
