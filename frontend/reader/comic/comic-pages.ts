import { invoke } from '../../bridge/invoke';

/** An open comic as core describes it: its id and its page entries in reading order. */
export interface OpenedComic {
  comicId: string | null;
  /** The kind the archive's bytes make: CBZ, CBR, CB7 or CBT. */
  kind: string;
  pages: string[];
  /** Numbers (from 1) of the pages too large to show. */
  tooLarge: number[];
}

export function openComic(blobId: string): Promise<OpenedComic> {
  return invoke<OpenedComic>('comic_open', { blobId });
}

/** Releases the archive in core; failures are only logged (the comic is gone either way). */
export function closeComic(comicId: string): void {
  invoke('comic_close', { comicId }).catch((error) => console.error('closing the comic failed:', error));
}

/** The first page stretched to 200 × 280 as a JPEG data URL, or null. */
export async function comicCover(comicId: string): Promise<string | null> {
  const made = await invoke<{ dataUrl: string } | null>('comic_cover', { comicId });
  return made?.dataUrl ?? null;
}

export function comicPageUrl(comicId: string, page: number): string {
  return `pelio://app/comic/${encodeURIComponent(comicId)}/${page}`;
}

/** Pages decoded ahead of need, each handed out once. */
const ahead = new Map<string, Promise<HTMLImageElement>>();
const AHEAD_LIMIT = 2;

const keyOf = (comicId: string, page: number) => `${comicId}/${page}`;

function decodePage(comicId: string, page: number): Promise<HTMLImageElement> {
  const image = new Image();
  image.alt = `Page ${page}`;
  image.src = comicPageUrl(comicId, page);
  return image.decode().then(() => image);
}

/** Starts decoding a page the reader is likely to turn to next. */
export function fetchAhead(comicId: string, page: number): void {
  const key = keyOf(comicId, page);
  if (ahead.has(key)) return;
  while (ahead.size >= AHEAD_LIMIT) ahead.delete(ahead.keys().next().value!);
  const image = decodePage(comicId, page);
  image.catch(() => ahead.get(key) === image && ahead.delete(key));
  ahead.set(key, image);
}

/** A decoded page: the one fetched ahead when there is one, else fetched now. */
export function takePage(comicId: string, page: number): { image: Promise<HTMLImageElement>; ready: boolean } {
  const key = keyOf(comicId, page);
  const early = ahead.get(key);
  if (!early) return { image: decodePage(comicId, page), ready: false };
  ahead.delete(key);
  return { image: early.catch(() => decodePage(comicId, page)), ready: true };
}

export function forgetPagesAhead(): void {
  ahead.clear();
}
