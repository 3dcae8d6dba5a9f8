import { readCoverMode } from '../platform/setting-keys';
import { element } from '../shell/dom';
import { generateColorCover } from './cover-art';
import { coverUrl, customCoverUrl, type ListedBook } from './listing';

const generated = new Map<string, string>();

/** Generated covers of this run, by what they show. */
function generatedCover(book: ListedBook): string {
  const key = `${book.id}\n${book.title ?? ''}\n${book.name}\n${book.fileType ?? ''}`;
  let url = generated.get(key);
  if (url === undefined) {
    url = generateColorCover(book);
    generated.set(key, url);
  }
  return url;
}

let observer: IntersectionObserver | null = null;

/** Draws generated covers only when their card scrolls into view. */
function drawWhenVisible(img: HTMLImageElement, draw: () => string): void {
  if (typeof IntersectionObserver === 'undefined') {
    img.src = draw();
    return;
  }
  observer ??= new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      const target = entry.target as HTMLImageElement & { _draw?: () => string };
      observer?.unobserve(target);
      if (target._draw) target.src = target._draw();
    }
  });
  (img as HTMLImageElement & { _draw?: () => string })._draw = draw;
  observer.observe(img);
}

/**
 * The card's picture: the custom cover, else the stored cover in `real`
 * mode, else a generated cover. A book without a usable stored picture,
 * or whose picture fails to load, shows the generated cover as well.
 */
export function bookPicture(book: ListedBook): HTMLImageElement {
  const mode = readCoverMode();
  let url: string | null = null;
  if (book.hasCustomCover) url = customCoverUrl(book);
  else if (mode === 'real' && book.hasCover) url = coverUrl(book);
  const img = element('img', 'lib-cover');
  img.alt = '';
  img.decoding = 'async';
  img.loading = 'lazy';
  img.width = 200;
  img.height = 280;
  if (url) {
    img.src = url;
    img.addEventListener('error', () => (img.src = generatedCover(book)), { once: true });
  } else {
    drawWhenVisible(img, () => generatedCover(book));
  }
  return img;
}
