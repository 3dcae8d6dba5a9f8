import { invoke } from '../../bridge/invoke';
import { state } from '../../shared/state';

/** A page's box in points, in the page's own coordinates (from `pdf_open`). */
export interface PageBox {
  x0: number;
  y0: number;
  width: number;
  height: number;
}

/** An outline entry; `page` is 0-based, negative when the entry has no target. */
export interface OutlineItem {
  title: string;
  page: number;
  children: OutlineItem[];
}

/** An open PDF as the core describes it. */
export interface PdfDocumentInfo {
  docId: string;
  pageCount: number;
  title: string;
  outline: OutlineItem[];
  pages: PageBox[];
}

let openDocument: PdfDocumentInfo | null = null;

/** The core's answer when the PDF's content is encrypted and the password given does not unlock it. */
export interface PdfPasswordRequest {
  passwordRequired: true;
  /** A password was given and it is not the right one. */
  wrongPassword: boolean;
}

export type PdfOpenReply = PdfDocumentInfo | PdfPasswordRequest;

export function needsPassword(reply: PdfOpenReply): reply is PdfPasswordRequest {
  return 'passwordRequired' in reply && reply.passwordRequired === true;
}

/** Opens a PDF held in a host blob, with its password when it needs one. */
export function openPdf(blobId: string, password?: string): Promise<PdfOpenReply> {
  return invoke<PdfOpenReply>('pdf_open', password === undefined ? { blobId } : { blobId, password });
}

/** Makes `doc` the reader's document; `state.pdfDoc` holds its id. */
export function adoptPdf(doc: PdfDocumentInfo): void {
  openDocument = doc;
  state.pdfDoc = doc.docId;
}

/** The reader's open PDF, or null once the reader has let it go. */
export function currentPdf(): PdfDocumentInfo | null {
  return openDocument && openDocument.docId === state.pdfDoc ? openDocument : null;
}

/** Releases a document in the core; failures are only logged (the document is gone either way). */
export function closePdf(docId: string): void {
  invoke('pdf_close', { docId }).catch((error) => console.error('closing the PDF failed:', error));
}

/** Lets go of the reader's document. */
export function releaseCurrentPdf(): void {
  const doc = openDocument;
  openDocument = null;
  if (doc) closePdf(doc.docId);
}

/** The URL of a page image drawn at `scale` (1 = one pixel per point). */
export function pageImageUrl(docId: string, page: number, scale: number): string {
  return `pelio://app/pdf/${encodeURIComponent(docId)}/${page}.png?scale=${scale}`;
}
