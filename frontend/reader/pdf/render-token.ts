/**
 * Renders are never queued: each one takes a new token, and work that
 * finishes under an older token is thrown away. Opening or closing a PDF
 * advances it too, so nothing of an earlier document can land later.
 */
let token = 0;

export const renderToken = {
  advance(): number {
    return ++token;
  },
  isCurrent(taken: number): boolean {
    return taken === token;
  },
};

/** Pages being drawn in the current pass; a page is drawn at most once per pass. */
export const renderingPages = new Set<number>();
