import { PelioFiles } from '../platform/files';
import { libGet, libPut } from '../platform/library';
import { showConfirm } from '../shell/dialogs';
import { notify } from '../shell/notify';
import type { HostBytes } from '../bridge/host-bytes';
import { invoke } from '../bridge/invoke';
import { COVER_HEIGHT, COVER_WIDTH } from './cover-art';
import { refreshLibraryViews } from './library-refresh';

export const MSG_BAD_IMAGE = 'Could not load that image — try a different file';
const IMAGE_FILTERS = [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp', 'gif'] }];
const CUSTOM_COVER_QUALITY = 0.85;

/** Draws a decoded picture into the cover size, scaled to fill and centred. */
function fillCover(picture: CanvasImageSource & { width: number; height: number }): string | null {
  const canvas = document.createElement('canvas');
  canvas.width = COVER_WIDTH;
  canvas.height = COVER_HEIGHT;
  const context = canvas.getContext('2d');
  if (!context || !picture.width || !picture.height) return null;
  const scale = Math.max(COVER_WIDTH / picture.width, COVER_HEIGHT / picture.height);
  const width = picture.width * scale;
  const height = picture.height * scale;
  context.drawImage(picture, (COVER_WIDTH - width) / 2, (COVER_HEIGHT - height) / 2, width, height);
  return canvas.toDataURL('image/jpeg', CUSTOM_COVER_QUALITY);
}

/** Pictures core cannot decode (WebP) go through the web view's own decoder. */
async function decodeInPage(bytes: HostBytes): Promise<string | null> {
  const picture = new Image();
  picture.src = bytes.url;
  try {
    await picture.decode();
  } catch {
    return null;
  }
  return fillCover(picture);
}

/** A 200 × 280 JPEG of the picture, or null when it is no decodable image. */
export async function coverFromPicture(bytes: HostBytes): Promise<string | null> {
  const made = await invoke<{ dataUrl: string } | null>('cover_make', { blobId: bytes.blobId, kind: 'image' }).catch(
    () => null,
  );
  return made?.dataUrl ?? (await decodeInPage(bytes));
}

/** Sets a picture the user chooses as the book's cover, or offers to remove the one it has. */
export async function libEditCustomCover(id: string): Promise<void> {
  const record = await libGet(id);
  if (!record) return notify('Library record not found');
  if (record.customCover) {
    showConfirm(
      'Remove the custom cover for this book? The default cover (Art / Real) will be used instead.',
      () =>
        void (async () => {
          const fresh = await libGet(id);
          if (!fresh) return;
          await libPut({ ...fresh, customCover: null });
          refreshLibraryViews();
          notify('Custom cover removed');
        })().catch((error) => notify(`Could not remove the cover: ${String(error)}`)),
      { confirmLabel: 'Remove', cancelLabel: 'Keep', destructive: true },
    );
    return;
  }
  const file = await PelioFiles.openPicker({ filters: IMAGE_FILTERS });
  if (!file) return;
  const bytes = await file.read();
  try {
    const cover = await coverFromPicture(bytes);
    if (!cover) return notify(MSG_BAD_IMAGE);
    const fresh = await libGet(id);
    if (!fresh) return notify('Library record not found');
    await libPut({ ...fresh, customCover: cover });
    notify('Custom cover set ✓');
    refreshLibraryViews();
  } finally {
    void bytes.release().catch(() => undefined);
  }
}
