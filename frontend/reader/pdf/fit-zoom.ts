export const FIT_MIN_ZOOM = 0.4;
export const FIT_MAX_ZOOM = 2.5;
/** Reading-area margin left beside the page when fitting at open, and on request. */
export const OPEN_FIT_MARGIN = 64;
export const FIT_MARGIN = 48;
/** Width assumed for a reading area that has no size yet. */
const FALLBACK_AREA_WIDTH = 760;

/** The scale that fits a page `pageWidth` points wide into `areaWidth` pixels less `margin`. */
export function fitZoom(areaWidth: number, pageWidth: number, margin: number): number {
  const zoom = (areaWidth - margin) / pageWidth;
  return Math.min(FIT_MAX_ZOOM, Math.max(FIT_MIN_ZOOM, zoom));
}

export function readingAreaWidth(): number {
  return document.getElementById('canvas-area')?.clientWidth || FALLBACK_AREA_WIDTH;
}

/** Shows a zoom as a whole percentage. */
export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}
