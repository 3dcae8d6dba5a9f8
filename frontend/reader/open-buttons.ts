import { PelioFiles } from '../platform/files';
import { loadFile } from './open-pipeline';

/** The header's "Open" and the drop zone's "Open any file". */
export async function openFileFromButton(): Promise<void> {
  const file = await PelioFiles.openPicker();
  if (file) await loadFile(file);
}

/** A drop-zone format button: one filter named "Books" with the given extensions. */
export async function openFileOfType(extensions: string): Promise<void> {
  const list = extensions
    .split(',')
    .map((ext) => ext.trim().replace(/^\./, ''))
    .filter(Boolean);
  const file = await PelioFiles.openPicker({ filters: [{ name: 'Books', extensions: list }] });
  if (file) await loadFile(file);
}
