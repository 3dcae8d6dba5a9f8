/** The page a backward turn shows: one back, two in a spread, never before page 1; null on page 1. */
export function previousPageTarget(current: number, spread: boolean): number | null {
  return current > 1 ? Math.max(1, current - (spread ? 2 : 1)) : null;
}

/** The page a forward turn shows: one on, two in a spread; null when that is past the end. */
export function nextPageTarget(current: number, spread: boolean, totalPages: number): number | null {
  const target = current + (spread ? 2 : 1);
  return target <= totalPages ? target : null;
}
