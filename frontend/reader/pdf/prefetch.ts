import { pageImageUrl } from './pdf-document';
import { RecentCache } from './recent-cache';
import { fetchPageWords } from './text-layer';

/** Enough for the next spread; each decoded page image holds a few megabytes. */
const PREFETCH_LIMIT = 2;

/** Page images drawn and decoded ahead of need, each taken at most once. */
const ahead = new RecentCache<string, Promise<HTMLImageElement>>(PREFETCH_LIMIT);

const keyOf = (docId: string, page: number, zoom: number) => `${docId}/${page}@${zoom}`;

/** Fetches and decodes a page image. */
export async function decodePageImage(docId: string, page: number, zoom: number): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = pageImageUrl(docId, page, zoom);
  await image.decode();
  return image;
}

/** Draws pages ahead of a page turn: their images at `zoom`, and their word boxes. */
export function prefetchPages(docId: string, pages: readonly number[], zoom: number): void {
  for (const page of pages) {
    const key = keyOf(docId, page, zoom);
    if (ahead.get(key)) continue;
    const image = decodePageImage(docId, page, zoom);
    ahead.set(key, image);
    image.catch(() => ahead.get(key) === image && ahead.delete(key));
    fetchPageWords(docId, page).catch(() => undefined);
  }
}

/** A page image, from those drawn ahead when it is there (it is handed out once), else drawn now. */
export function takePageImage(docId: string, page: number, zoom: number): Promise<HTMLImageElement> {
  const key = keyOf(docId, page, zoom);
  const early = ahead.get(key);
  if (!early) return decodePageImage(docId, page, zoom);
  ahead.delete(key);
  return early.catch(() => decodePageImage(docId, page, zoom));
}
