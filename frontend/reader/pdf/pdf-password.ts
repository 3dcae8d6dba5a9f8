import { showInlineInput } from '../../shell/dialogs';
import { needsPassword, openPdf, type PdfDocumentInfo, type PdfOpenReply } from './pdf-document';

export const MAX_PASSWORD_TRIES = 3;
export const MSG_PASSWORD_PROMPT = 'This PDF is protected. Enter its password to open it:';
export const MSG_PASSWORD_RETRY = 'That password did not open the PDF. Try again:';
export const REASON_LOCKED = 'The PDF is password-protected';
export const REASON_WRONG_PASSWORD = 'The password is not correct';

/** Asks for a password; null when the user declines. */
export type AskPassword = (prompt: string) => Promise<string | null>;

/** Closes the password dialog on show, as its own "Cancel" would. */
let closePrompt: (() => void) | null = null;

/** The masked input dialog; the text goes only to the caller, never to storage or the log. */
export const askPassword: AskPassword = (prompt) =>
  new Promise((resolve) => {
    const settle = (answer: string | null) => {
      closePrompt = null;
      resolve(answer);
    };
    closePrompt = showInlineInput(prompt, '', (text) => settle(text), {
      masked: true,
      confirmLabel: 'Open',
      onCancel: () => settle(null),
    });
  });

/** The open the dialog belongs to has ended (cancelled, or overtaken by another): the dialog goes with it. */
export function dismissPasswordPrompt(): void {
  closePrompt?.();
}

/**
 * Opens a PDF, asking for its password when its content is encrypted:
 * up to three tries. Throws with a reason fit for "Error opening PDF: "
 * when the user declines or the third try is wrong; null once the open has
 * been overtaken while the dialog was up.
 */
export async function openPdfUnlocked(
  blobId: string,
  isCurrent: () => boolean,
  ask: AskPassword = askPassword,
  open: (blobId: string, password?: string) => Promise<PdfOpenReply> = openPdf,
): Promise<PdfDocumentInfo | null> {
  let reply = await open(blobId);
  for (let tries = 0; needsPassword(reply); tries += 1) {
    if (tries === MAX_PASSWORD_TRIES) throw new Error(REASON_WRONG_PASSWORD);
    if (!isCurrent()) return null;
    const password = await ask(tries === 0 ? MSG_PASSWORD_PROMPT : MSG_PASSWORD_RETRY);
    if (!isCurrent()) return null;
    if (password === null) throw new Error(REASON_LOCKED);
    reply = await open(blobId, password);
  }
  return reply;
}
