/** A palette colour of the current theme (the tokens live on the root element). */
export function paletteColour(variable: string, fallback: string): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue(variable).trim();
  return value || fallback;
}

export const GOLD = () => paletteColour('--gold', '#b8860b');
export const ROSE = () => paletteColour('--rose', '#9b3a4a');
export const FAINT_INK = () => paletteColour('--ink4', '#9b9892');
export const BORDER = () => paletteColour('--paper4', '#d8d4cc');

/**
 * Sizes a canvas to width × height CSS pixels, sharp on high-density
 * screens, and returns its context drawing in CSS pixels (null where the
 * canvas cannot draw).
 */
export function prepareCanvas(canvas: HTMLCanvasElement, width: number, height: number): CanvasRenderingContext2D | null {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  const context = canvas.getContext('2d');
  if (!context) return null;
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, width, height);
  return context;
}

/** A 1 px line through the values, scaled so `max` touches the top. */
export function strokeSeries(
  context: CanvasRenderingContext2D,
  values: number[],
  max: number,
  width: number,
  height: number,
  colour: string,
): void {
  const top = Math.max(1, max);
  context.beginPath();
  values.forEach((value, i) => {
    const x = (i / (values.length - 1)) * width;
    const y = height - (value / top) * (height - 2) - 1;
    if (i === 0) context.moveTo(x, y);
    else context.lineTo(x, y);
  });
  context.strokeStyle = colour;
  context.lineWidth = 1;
  context.stroke();
}
