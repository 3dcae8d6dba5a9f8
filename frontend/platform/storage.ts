import { HostBytes } from '../bridge/host-bytes';
import { invoke } from '../bridge/invoke';
import type { LibraryRecord } from './library';

/** How a saved book is kept: its whole file in the book file store, or only its location. */
export type StorageMode = 'local' | 'locate';
export const STORAGE_MODES: readonly StorageMode[] = ['local', 'locate'];

/**
 * Stored book bytes. Records are not written here; callers `libPut` the
 * record this returns.
 */
export const PelioStorage = {
  /**
   * `local` with bytes stores them under the record's id; `locate` keeps
   * nothing. Returns the record changed to match, or unchanged when there
   * was nothing to do. A failed store rejects and changes nothing.
   */
  async saveFile(record: LibraryRecord, bytes: HostBytes | null, mode: string): Promise<LibraryRecord> {
    if (mode === 'local' && bytes && bytes.size > 0) {
      await invoke('book_save', { id: record.id, blobId: bytes.blobId });
      return { ...record, data: null, needsReopen: false, _shellFs: true };
    }
    if (mode === 'locate') return { ...record, data: null, needsReopen: true, _shellFs: false };
    return record;
  },

  /** The stored bytes of a book kept in the book file store, else null. A failed read rejects. */
  async loadFile(record: LibraryRecord): Promise<HostBytes | null> {
    if (!record._shellFs) return null;
    const { blobId, size } = await invoke<{ blobId: string; size: number }>('book_load', { id: record.id });
    return new HostBytes(blobId, size);
  },

  /** Removes the stored bytes; a file that is already gone is fine. Never fails. */
  async deleteFile(record: LibraryRecord | null | undefined): Promise<void> {
    if (!record?._shellFs) return;
    try {
      await invoke('book_delete', { id: record.id });
    } catch (error) {
      console.warn('book_delete failed:', error);
    }
  },
};
