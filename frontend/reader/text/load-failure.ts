import { hideLoading } from '../../shell/loading';
import { notify } from '../../shell/notify';
import { sanitizeErrMsg } from '../../shell/sanitize-error';
import { EmptyDocumentError } from '../loaders';
import { showDropZone } from '../reader-view';

/**
 * Reports a loader's failure with its format's message. A blank document is
 * left to the open pipeline (it owns the "empty" message); an open that a
 * newer one overtook reports nothing.
 */
export function reportLoadFailure(
  error: unknown,
  isCurrent: () => boolean,
  prefix: string,
  options: { showDropZone: boolean },
): void {
  if (error instanceof EmptyDocumentError) throw error;
  if (!isCurrent()) return;
  hideLoading();
  if (options.showDropZone) showDropZone(true);
  notify(prefix + sanitizeErrMsg(error));
}
