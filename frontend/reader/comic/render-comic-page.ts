import { byId } from '../../shell/dom';
import { hideLoading, showLoading } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { showPagePosition, updateProgress } from '../navigation';
import { state } from '../../shared/state';
import { fetchAhead, takePage } from './comic-pages';

/**
 * Renders are never queued: each takes a new token, and an image that
 * arrives under an older one is dropped, so a late page never replaces a
 * newer one. The reset advances it too.
 */
let token = 0;
export const advanceComicToken = (): number => ++token;

/**
 * Shows comic page n. The page counts as current at once, so quick turns
 * each move one page; its image replaces the viewer's content once decoded,
 * unless a newer page was asked for meanwhile.
 */
export async function renderCBZPage(page: number): Promise<void> {
  const files = state._cbzFiles;
  const comicId = state._cbzZip;
  if (!files || !comicId || !Number.isInteger(page) || page < 1 || page > files.length) return;
  const taken = advanceComicToken();
  state.currentPage = page;
  showPagePosition();
  updateProgress();
  if (state._cbzTooLarge.includes(page)) return showTooLarge(page);

  const { image, ready } = takePage(comicId, page);
  if (!ready) showLoading('Loading page…', 50);
  let shown: HTMLImageElement | null = null;
  try {
    shown = await image;
  } catch (error) {
    console.error(`comic page ${page} could not be shown:`, error);
  }
  if (taken !== token) return;
  hideLoading();
  if (shown) showImage(shown);
  if (page < files.length) fetchAhead(comicId, page + 1);
}

export const tooLargeMessage = (page: number): string => `page ${page} is too large to show`;

/** A page the archive holds but that is past the size any page may have: said, not fetched. */
function showTooLarge(page: number): void {
  hideLoading();
  const note = document.createElement('p');
  note.className = 'comic-page-missing';
  note.textContent = tooLargeMessage(page);
  showInViewer(note);
  notify(tooLargeMessage(page));
}

function showImage(image: HTMLImageElement): void {
  const frame = document.createElement('div');
  frame.className = 'comic-page';
  frame.append(image);
  showInViewer(frame);
}

function showInViewer(content: HTMLElement): void {
  const viewer = byId('txt-viewer');
  viewer.replaceChildren(content);
  viewer.scrollTop = 0;
  byId('canvas-area').scrollTop = 0;
}
