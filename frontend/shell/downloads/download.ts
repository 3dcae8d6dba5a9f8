import { HostBytes } from '../../bridge/host-bytes';
import { invoke } from '../../bridge/invoke';

export const MSG_DOWNLOAD_FAILED = 'Download failed: ';

/**
 * Hands a file to the user: core writes it into the downloads folder under
 * `name` (made safe, numbered when taken) and answers the name it wrote.
 * Host bytes go to the file without passing through the page; a text is
 * written as UTF-8; page-held data is handed to the host first. The media
 * type is not needed on the desktop. Rejects with the reason on failure:
 * only a resolved download has been written.
 */
export async function offerDownload(content: HostBytes | string | Blob, name: string, _type?: string): Promise<string> {
  if (typeof content === 'string') return written(await invoke('download_save', { name, text: content }));
  if (content instanceof HostBytes) return written(await invoke('download_save', { name, blobId: content.blobId }));
  const uploaded = await HostBytes.upload(content);
  try {
    return written(await invoke('download_save', { name, blobId: uploaded.blobId }));
  } finally {
    void uploaded.release().catch(() => undefined);
  }
}

function written(answer: unknown): string {
  const name = (answer as { name?: unknown } | null)?.name;
  if (typeof name !== 'string' || !name) throw new Error('no file was written');
  return name;
}

/** Shows a file written into the downloads folder (`name` as core answered it) in the desktop's file manager. */
export function showDownloadedFile(name: string): Promise<void> {
  return invoke('download_show_file', { name }).then(() => undefined);
}
