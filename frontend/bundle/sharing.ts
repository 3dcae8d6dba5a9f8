import { openExternalUrl } from '../bridge/native';
import { currentBookHighlights } from '../annotations/records';
import { state } from '../shared/state';
import { copyToClipboard } from '../shell/clipboard';
import { notify } from '../shell/notify';
import { cleanFileName } from '../reader/titles';
import { APP_SHARE_TEXT, shareTextFor, type ShareFacts, type ShareKind } from './share-text';

export type ShareDestination = 'x' | 'bluesky' | 'whatsapp' | 'copy';

/** The compose pages; the shared text goes in their `text` parameter. */
export const COMPOSE_PAGES: Readonly<Record<Exclude<ShareDestination, 'copy'>, string>> = {
  x: 'https://x.com/intent/tweet',
  bluesky: 'https://bsky.app/intent/compose',
  whatsapp: 'https://wa.me/',
};

export const MSG_NOTHING_TO_SHARE = 'Nothing to share yet';
export const MSG_COPY_FAILED = 'Could not copy — please select and copy manually';

export const composeUrl = (destination: keyof typeof COMPOSE_PAGES, text: string): string =>
  `${COMPOSE_PAGES[destination]}?text=${encodeURIComponent(text)}`;

function shareFacts(): ShareFacts {
  const nlp = state.nlp as { totalTokens?: unknown; fkGrade?: unknown } | null;
  const analysed = typeof nlp?.totalTokens === 'number' ? nlp.totalTokens : null;
  return {
    title: state.bookTitle || (state.fileName ? cleanFileName(state.fileName) : '') || 'a book',
    page: state.currentPage,
    pages: state.totalPages,
    words: analysed ?? state._cachedWordCount ?? 0,
    fkGrade: typeof nlp?.fkGrade === 'number' ? nlp.fkGrade : null,
    highlights: state.fileName ? currentBookHighlights().map((h) => h.text) : [],
    fullText: state.fullText ?? '',
  };
}

export const buildShareText = (kind: ShareKind): string => shareTextFor(kind, shareFacts());
export const buildAppShareText = (): string => APP_SHARE_TEXT;

/** The second way to copy, for when the clipboard interface refuses. */
function copyThroughSelection(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.append(field);
  field.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

async function copyText(text: string): Promise<void> {
  if (await copyToClipboard(text)) notify('Copied!');
  else notify(copyThroughSelection(text) ? 'Copied to clipboard!' : MSG_COPY_FAILED);
}

/** Posts through a compose page in the system browser, or copies. */
export async function doShare(destination: ShareDestination, text: string): Promise<void> {
  if (!text) {
    notify(MSG_NOTHING_TO_SHARE);
    return;
  }
  if (destination === 'copy') return copyText(text);
  notify(`Opening ${destination}…`);
  await openExternalUrl(composeUrl(destination, text));
}

export const shareAppToX = () => doShare('x', buildAppShareText());
export const shareAppToBluesky = () => doShare('bluesky', buildAppShareText());
export const shareAppToWhatsApp = () => doShare('whatsapp', buildAppShareText());
export const shareAppToClipboard = () => doShare('copy', buildAppShareText());
