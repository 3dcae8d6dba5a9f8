import { openDialog, readFile, type DialogFilter } from '../bridge/files';
import { hostFile } from '../bridge/delivery';
import type { DocumentFile } from './document-file';
import type { LibraryRecord } from './library';

export const BOOK_EXTENSIONS = [
  'pdf', 'epub', 'txt', 'doc', 'docx', 'mobi', 'azw', 'azw3', 'fb2', 'cbz', 'cbr', 'cb7', 'cbt', 'html', 'htm', 'md', 'pel', 'pelio',
];

/** Choosing files through the desktop's dialog. */
export const PelioFiles = {
  /** One file, no folders; the default filter is every book type. Null when cancelled. */
  async openPicker(opts: { filters?: DialogFilter[] } = {}): Promise<DocumentFile | null> {
    const filters = opts.filters ?? [{ name: 'Books', extensions: BOOK_EXTENSIONS }];
    const chosen = await openDialog({ multiple: false, directory: false, filters });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    return path ? hostFile(path) : null;
  },

  /**
   * The file of a book that must be reopened: read from the record's path
   * when it has one and the host will read it, else chosen by the user.
   */
  async openForBook(record: LibraryRecord): Promise<DocumentFile | null> {
    const path = record.filePath;
    if (path) {
      try {
        const bytes = await readFile(path);
        return { name: record.name, size: bytes.size, _shellPath: path, read: async () => bytes };
      } catch (error) {
        console.warn('reading the book from its path failed:', error);
      }
    }
    return PelioFiles.openPicker();
  },
};
