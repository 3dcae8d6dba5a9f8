/** Runs `operation` once calls have paused for `delayMs`, with the last call's arguments. */
export function debounce<A extends unknown[]>(operation: (...args: A) => void, delayMs: number): (...args: A) => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return (...args: A) => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      operation(...args);
    }, delayMs);
  };
}

/** Resolves after the next `count` display frames. */
export function nextFrames(count = 2): Promise<void> {
  return new Promise((resolve) => {
    const step = (left: number) => (left <= 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(count);
  });
}
