import { startupOpenSettled } from '../../bridge/delivery';
import { listLibrary } from '../../library/listing';
import { openFromLibrary } from '../../library/open-from-library';
import { state } from '../../shared/state';
import { element } from '../dom';
import { isLoadingShown } from '../loading';
import { pickResumption, resumptionText, type ResumableBook } from './resumption-choice';

export const CARD_SHOWN_MS = 8000;
export const CARD_FADE_MS = 280;

let card: HTMLElement | null = null;
let autoDismiss: ReturnType<typeof setTimeout> | null = null;
let removal: ReturnType<typeof setTimeout> | null = null;

function clearTimers(): void {
  if (autoDismiss !== null) clearTimeout(autoDismiss);
  if (removal !== null) clearTimeout(removal);
  autoDismiss = null;
  removal = null;
}

/** Fades the card out; it is gone shortly after. */
export function dismissResumption(): void {
  clearTimers();
  const leaving = card;
  card = null;
  if (!leaving) return;
  leaving.classList.remove('visible');
  removal = setTimeout(() => {
    removal = null;
    leaving.remove();
  }, CARD_FADE_MS);
}

export function showResumptionCard(book: ResumableBook, now = Date.now()): void {
  dismissResumption();
  const { title, detail } = resumptionText(book, now);
  const shown = element('div', 'resumption-card');
  shown.id = 'resumption-card';
  shown.setAttribute('role', 'status');
  const icon = element('span', 'icon icon-book resumption-icon');
  icon.setAttribute('aria-hidden', 'true');
  const text = element('div', 'resumption-text');
  text.append(element('div', 'resumption-title', title), element('div', 'resumption-detail', detail));
  const resume = element('button', 'resumption-continue', 'Continue');
  resume.type = 'button';
  resume.addEventListener('click', () => {
    dismissResumption();
    void openFromLibrary(book.id);
  });
  const dismiss = element('button', 'resumption-dismiss', '×');
  dismiss.type = 'button';
  dismiss.title = 'Dismiss';
  dismiss.setAttribute('aria-label', 'Dismiss');
  dismiss.addEventListener('click', dismissResumption);
  shown.append(icon, text, resume, dismiss);
  document.body.append(shown);
  card = shown;
  // Drawn once without "visible" first, so that it slides in.
  requestAnimationFrame(() => requestAnimationFrame(() => card === shown && shown.classList.add('visible')));
  autoDismiss = setTimeout(dismissResumption, CARD_SHOWN_MS);
}

const readerBusy = () => state.fileName !== '' || isLoadingShown();

/**
 * At start: offers to continue the book read last, unless a document is
 * being opened (from the command line, Open with, or by the user). Any
 * failure leaves the card hidden.
 */
export async function checkResumption(): Promise<void> {
  try {
    if (readerBusy()) return;
    const book = pickResumption(await listLibrary());
    if (book && !readerBusy()) showResumptionCard(book);
  } catch (error) {
    console.error('resumption check failed:', error);
  }
}

/** The start-up step: waits until the file handed over at start, if any, has reached the reader. */
export async function resumeAtStart(): Promise<void> {
  if (await startupOpenSettled) return;
  await checkResumption();
}
