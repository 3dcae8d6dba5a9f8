import { HostBytes } from '../bridge/host-bytes';

/**
 * A document as the open pipeline receives it: name, size, and its bytes,
 * read on demand into a host blob (bytes never cross the bridge as JSON).
 * Files produced by the host also carry the path they came from.
 */
export interface DocumentFile {
  readonly name: string;
  readonly size: number;
  readonly type?: string;
  readonly _shellPath?: string;
  read(): Promise<HostBytes>;
}

/** The last component of a path, after the final "/" or "\". */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(cut + 1) : path;
}

/** A document file whose bytes are already in memory (sample text, downloads, bundles). */
export function memoryFile(name: string, bytes: Uint8Array<ArrayBuffer> | string): DocumentFile {
  const data = typeof bytes === 'string' ? new TextEncoder().encode(bytes) : bytes;
  let blob: Promise<HostBytes> | null = null;
  return {
    name,
    size: data.byteLength,
    read: () => (blob ??= HostBytes.upload(data)),
  };
}
