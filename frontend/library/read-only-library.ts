import { notify } from '../shell/notify';
import { invoke } from '../bridge/invoke';

export const READ_ONLY_LIBRARY_MESSAGE = 'Your library is read-only — changes will not be saved';

/**
 * Says so once at start when the library can be read but not changed (its
 * data folder is read-only): the books still show, and nothing the reader
 * does is silently lost.
 */
export async function reportReadOnlyLibrary(): Promise<void> {
  const status = await invoke<{ readOnly: boolean }>('lib_status');
  if (status.readOnly) notify(READ_ONLY_LIBRARY_MESSAGE);
}
