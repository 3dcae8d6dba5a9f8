import { readCoverMode } from '../platform/setting-keys';
import { element } from '../shell/dom';
import { coverBackground, generateColorCover } from './cover-art';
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

type DrawnImage = HTMLImageElement & { _draw?: () => string };
let observer: IntersectionObserver | null = null;
const waiting: DrawnImage[] = [];
let drawing = false;

/** Draws queued covers one task at a time, so the cards paint first and their art follows. */
function drawNext(): void {
  const img = waiting.shift();
  if (!img) {
    drawing = false;
    return;
  }
  if (img.isConnected && img._draw) img.src = img._draw();
  setTimeout(drawNext, 0);
}

function queueDraw(img: DrawnImage): void {
  waiting.push(img);
  if (!drawing) {
    drawing = true;
    setTimeout(drawNext, 0);
  }
}

/** Draws generated covers only when their card scrolls into view. */
function drawWhenVisible(img: DrawnImage, draw: () => string): void {
  img._draw = draw;
  if (typeof IntersectionObserver === 'undefined') {
    img.src = draw();
    return;
  }
  observer ??= new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      observer?.unobserve(entry.target);
      queueDraw(entry.target as DrawnImage);
    }
  });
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
    img.style.backgroundColor = coverBackground(book);
    drawWhenVisible(img, () => generatedCover(book));
  }
  return img;
}
