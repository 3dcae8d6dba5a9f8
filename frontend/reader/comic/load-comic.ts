import { hideLoading, showLoading } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { completionSteps } from '../completion';
import type { LoadRequest } from '../loaders';
import { showPagePosition, updateProgress } from '../navigation';
import { setBookTitle, showDropZone, showReaderMode } from '../reader-view';
import { state } from '../../shared/state';
import { reportLoadFailure } from '../text/load-failure';
import { comicCover, openComic } from './comic-pages';
import { renderCBZPage } from './render-comic-page';

export const CBZ_ERROR_PREFIX = 'CBZ error: ';
/** Names the kind the archive really is (CBZ, CBR, CB7, CBT), whatever its file name says. */
export const noImagesMessage = (kind: string): string => `No images found in ${kind}`;

/** Opens a comic book (.cbz, .cbr, .cb7, .cbt): one image a page, no text and no analysis. */
export async function loadCBZ({ bytes, isCurrent }: LoadRequest): Promise<void> {
  try {
    showLoading('Reading CBZ…', 10);
    const comic = await openComic(bytes.blobId);
    if (!isCurrent()) return;
    if (!comic.comicId || comic.pages.length === 0) {
      hideLoading();
      showDropZone(true);
      notify(noImagesMessage(comic.kind));
      return;
    }
    showReaderMode('txt');
    state.fileType = 'cbz';
    state.totalPages = comic.pages.length;
    state.currentPage = 1;
    state._cbzFiles = comic.pages;
    state._cbzTooLarge = comic.tooLarge;
    state._cbzZip = comic.comicId;
    showPagePosition();

    await renderCBZPage(1);
    if (!isCurrent()) return;
    setBookTitle();
    makeCover(comic.comicId, isCurrent);
    updateProgress();
    const steps = completionSteps(isCurrent);
    await steps.status();
    steps.menu();
    steps.savePrompt();
    steps.resume();
  } catch (error) {
    reportLoadFailure(error, isCurrent, CBZ_ERROR_PREFIX, { showDropZone: true });
  }
}

/** The cover is made in the background; a failure leaves the generated one. */
function makeCover(comicId: string, isCurrent: () => boolean): void {
  comicCover(comicId)
    .then((cover) => {
      if (isCurrent() && state._cbzZip === comicId) state._cbzCoverDataUrl = cover;
    })
    .catch((error) => console.error('comic cover failed:', error));
}
