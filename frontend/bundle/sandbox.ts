import type { Bookmark, Highlight } from '../annotations/records';

/** The sender's annotations of an opened bundle, as core checked them; never saved until integrated. */
export interface PelSandbox {
  highlights: Highlight[];
  bookmarks: Bookmark[];
  hlLabels: Record<string, string>;
  hlStyle: string | null;
  analysis: unknown;
  subjects: string[];
  source: string;
  contentHash: string | null;
  exportedAt: string | null;
}

/** A sandbox highlight as the Notes list shows it. */
export type SandboxedHighlight = Highlight & { _sandboxed: true; _sandboxSource: string };

let _pelSandboxAnnotations: PelSandbox | null = null;
let _pelSandboxIntegrated = false;
/** Filled by a bundle's open and taken over by the open of its inner book. */
let handedOver: PelSandbox | null = null;

export const currentSandbox = (): PelSandbox | null => _pelSandboxAnnotations;
export const isSandboxIntegrated = (): boolean => _pelSandboxIntegrated;

/** Hands a sandbox to the open that is about to start (the bundle's inner book). */
export function handSandboxToNextOpen(sandbox: PelSandbox): void {
  handedOver = sandbox;
  _pelSandboxIntegrated = false;
}

/**
 * The reset of an open: the sandbox handed to this open becomes the shown
 * one; any other is dropped unsaved. Answers whether one is shown now.
 */
export function takeHandedSandbox(openCarriesBundle: boolean): boolean {
  _pelSandboxAnnotations = openCarriesBundle ? handedOver : null;
  handedOver = null;
  if (!_pelSandboxAnnotations) _pelSandboxIntegrated = false;
  return _pelSandboxAnnotations !== null;
}

export function markSandboxIntegrated(): void {
  _pelSandboxIntegrated = true;
  _pelSandboxAnnotations = null;
}

/** The sandbox highlights, marked as the sender's; none when there is no sandbox or it was integrated. */
export function getPelSandboxedHighlights(): SandboxedHighlight[] {
  const sandbox = _pelSandboxAnnotations;
  if (!sandbox || _pelSandboxIntegrated) return [];
  return sandbox.highlights.map((h) => ({ ...h, _sandboxed: true, _sandboxSource: sandbox.source }));
}
