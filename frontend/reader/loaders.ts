import type { HostBytes } from '../bridge/host-bytes';
import type { DocumentFile } from '../platform/document-file';
import type { FileType } from '../shared/file-types';

/** What a format loader receives for one open. */
export interface LoadRequest {
  file: DocumentFile;
  bytes: HostBytes;
  /** False once another open has started: the loader must stop writing state. */
  isCurrent(): boolean;
}

export type FormatLoader = (request: LoadRequest) => Promise<void>;

const loaders = new Map<FileType, FormatLoader>();

/** Each format registers its loader (loadPDF, loadEPUB, loadTXT …). */
export function registerLoader(type: FileType, loader: FormatLoader): void {
  loaders.set(type, loader);
}

export function loaderFor(type: FileType): FormatLoader | undefined {
  return loaders.get(type);
}

/** Thrown by a loader whose document holds no text (blank plain text and the like). */
export class EmptyDocumentError extends Error {
  constructor() {
    super('File appears to be empty.');
    this.name = 'EmptyDocumentError';
  }
}
