import type { ReaderState } from '../shared/state';
import { state } from '../shared/state';
import type { HostBytes } from '../bridge/host-bytes';
import { invoke } from '../bridge/invoke';

/** The file-name-and-size key: "My Book.pdf", 12345 → "my_book_pdf_12345". */
export function bookId(name: string, size: number): string {
  // Without the u flag the pattern sees UTF-16 code units, so a character
  // outside the Basic Multilingual Plane becomes "__".
  return `${name.replace(/[^A-Za-z0-9]/g, '_').toLowerCase()}_${size}`;
}

/**
 * The book's content fingerprint (16 hex digits), worked out in core from
 * the bytes' head and tail. Null without bytes, or when it cannot be made.
 */
export async function computeContentHash(bytes: HostBytes | null | undefined): Promise<string | null> {
  if (!bytes || bytes.size === 0) return null;
  try {
    return await invoke<string | null>('content_hash', { blobId: bytes.blobId });
  } catch (error) {
    console.error('content hash failed:', error);
    return null;
  }
}

type KeyFields = Pick<ReaderState, '_contentHash' | '_libId' | 'fileName' | 'currentFile' | 'currentAB'>;

/**
 * The key that ties annotations to the open book: its content hash, else
 * its library id, else its file-name-and-size key; null with no book.
 */
export function getBestBookKey(from: KeyFields = state): string | null {
  if (from._contentHash) return from._contentHash;
  if (from._libId) return from._libId;
  if (!from.fileName) return null;
  return bookId(from.fileName, from.currentFile?.size ?? from.currentAB?.size ?? 0);
}
