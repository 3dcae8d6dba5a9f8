import { libGet } from '../../platform/library';
import { PelioStorage } from '../../platform/storage';
import { state } from '../../shared/state';
import type { HostBytes } from '../../bridge/host-bytes';
import { notify } from '../notify';
import { sanitizeErrMsg } from '../sanitize-error';
import { MSG_DOWNLOAD_FAILED, offerDownload } from './download';
import { showDownloadNotice } from './download-notice';

export const MSG_NOT_IN_LIBRARY = 'File not in library';
export const MSG_RECORD_MISSING = 'Library record missing';
export const MSG_LOCATION_ONLY = 'This book uses location-only storage — open it once first, then try again';

/** The stored copy when there is one with bytes; a failed read is only logged. */
async function storedBytes(record: Parameters<typeof PelioStorage.loadFile>[0]): Promise<HostBytes | null> {
  try {
    const bytes = await PelioStorage.loadFile(record);
    if (bytes && bytes.size > 0) return bytes;
    if (bytes) void bytes.release().catch(() => undefined);
  } catch (error) {
    console.warn('[downloadCurrentFile] PelioStorage read failed:', error);
  }
  return null;
}

/** Hands the open library book's own file to the user. */
export async function downloadCurrentFile(): Promise<void> {
  const id = state._libId;
  if (!id) return notify(MSG_NOT_IN_LIBRARY);
  try {
    const record = await libGet(id);
    if (!record) return notify(MSG_RECORD_MISSING);
    const stored = await storedBytes(record);
    const bytes = stored ?? (state.currentAB && state.currentAB.size > 0 ? state.currentAB : null);
    if (!bytes) return notify(MSG_LOCATION_ONLY);
    try {
      const name = await offerDownload(bytes, record.name);
      showDownloadNotice(name);
    } finally {
      if (stored) void stored.release().catch(() => undefined);
    }
  } catch (error) {
    notify(MSG_DOWNLOAD_FAILED + sanitizeErrMsg(error));
  }
}
