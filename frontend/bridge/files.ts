import { HostBytes } from './host-bytes';
import { invoke } from './invoke';

/** Reads a whole file the user chose into a host blob. */
export async function readFile(path: string): Promise<HostBytes> {
  const { blobId, size } = await invoke<{ blobId: string; size: number }>('file_read', { path });
  return new HostBytes(blobId, size);
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}
export interface DialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

/** The desktop's open-file dialog: a path, a list of paths, or null. */
export function openDialog(options: DialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('open_dialog', { ...options });
}

/** Opens an http, https or mailto address with the desktop. */
export async function openUrl(url: string): Promise<void> {
  await invoke('open_url', { url });
}
