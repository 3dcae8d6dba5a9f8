/**
 * The layers Escape closes, topmost first. A layer says when it opens;
 * whether it is still open is asked at the moment Escape is pressed, so a
 * layer closed some other way (a click outside, a button, a click inside a
 * book frame, which the page never sees) is skipped, never closed twice or
 * left to swallow the key.
 */
export interface Layer {
  isOpen(): boolean;
  close(): void;
}

/** Open layers in the order they opened; the last is on top. */
const opened: Layer[] = [];

export function layerOpened(layer: Layer): void {
  const index = opened.indexOf(layer);
  if (index >= 0) opened.splice(index, 1);
  opened.push(layer);
}

/** Closes the topmost open layer; false when none is open. */
export function closeTopmostLayer(): boolean {
  for (let top = opened.pop(); top; top = opened.pop()) {
    if (!top.isOpen()) continue;
    top.close();
    // A layer that may not close now (busy) stays on top and still takes the key.
    if (top.isOpen()) opened.push(top);
    return true;
  }
  return false;
}

/**
 * For a layer its owner shows by removing its `hidden` class: it becomes the
 * topmost layer each time it is shown.
 */
export function watchShownLayer(element: HTMLElement, close: () => void): void {
  const layer: Layer = { isOpen: () => element.isConnected && !element.classList.contains('hidden'), close };
  new MutationObserver(() => layer.isOpen() && layerOpened(layer)).observe(element, { attributes: true, attributeFilter: ['class'] });
}
