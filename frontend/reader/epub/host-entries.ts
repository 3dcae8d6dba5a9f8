import type { EntryLoader } from 'foliate-js/epub.js';
import { builtinFetch } from '../../bridge/builtin-fetch';

/** Entry name → uncompressed size, as the host lists a book's container. */
export type EntrySizes = Record<string, number>;

const BOOK_ROUTE = 'pelio://app/book/';

/** The same-origin address the host serves a book's entry from. */
export function entryUrl(bookId: string, path: string): string {
  return `${BOOK_ROUTE}${encodeURIComponent(bookId)}/${path.split('/').map(encodeURIComponent).join('/')}`;
}

/** The entry path (with any "#fragment") an address of this book points at, or null for any other address. */
export function entryPathOf(bookId: string, url: string): string | null {
  const prefix = `${BOOK_ROUTE}${encodeURIComponent(bookId)}/`;
  if (!url.startsWith(prefix)) return null;
  const rest = url.slice(prefix.length);
  const hash = rest.indexOf('#');
  const path = hash >= 0 ? rest.slice(0, hash) : rest;
  try {
    return path.split('/').map(decodeURIComponent).join('/') + (hash >= 0 ? rest.slice(hash) : '');
  } catch {
    return null;
  }
}

const CONTAINER_PATH = 'META-INF/container.xml';

/** A container file naming the package document the host opened the book with. */
export function containerNaming(packagePath: string): string {
  const escaped = packagePath.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
  return (
    '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">' +
    `<rootfiles><rootfile full-path="${escaped}" media-type="application/oebps-package+xml"/></rootfiles></container>`
  );
}

/**
 * The renderer's view of the container: every entry is read from the host
 * by its address; entries the host does not list are absent (null), never
 * fetched. The container file names the package document the host found
 * (a book whose container file is missing or wrong opens in both or in
 * neither).
 */
export function hostEntryLoader(bookId: string, sizes: EntrySizes, packagePath: string): EntryLoader {
  const has = (name: string) => Object.prototype.hasOwnProperty.call(sizes, name);
  const fetchEntry = async (name: string) => {
    const response = await builtinFetch(entryUrl(bookId, name));
    if (!response.ok) throw new Error(`Could not read ${name} (${response.status})`);
    return response;
  };
  return {
    loadText: async (name) => {
      if (name === CONTAINER_PATH) return containerNaming(packagePath);
      return has(name) ? (await fetchEntry(name)).text() : null;
    },
    loadBlob: async (name) => (has(name) ? (await fetchEntry(name)).blob() : null),
    getSize: (name) => (has(name) ? (sizes[name] ?? 0) : 0),
  };
}
