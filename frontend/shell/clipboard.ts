import { invoke } from '../bridge/invoke';

/**
 * Puts a text on the desktop clipboard through the host: the page's own
 * clipboard needs a secure origin. Resolves to whether it was written.
 */
export async function copyToClipboard(text: string): Promise<boolean> {
  try {
    await invoke('clipboard_set_text', { text });
    return true;
  } catch (error) {
    console.warn('clipboard write failed:', error);
    return false;
  }
}
