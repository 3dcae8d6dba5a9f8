import { byId } from './dom';

export const NOTIFY_MS = 2800;
let hideTimer: ReturnType<typeof setTimeout> | null = null;

/** One toast at a time: a new message replaces the current one and restarts the timer. */
export function notify(message: string): void {
  const toast = byId('toast');
  toast.textContent = message;
  // A download notice in the same place gives way to the newer message.
  document.getElementById('download-notice')?.classList.remove('visible');
  toast.classList.add('visible');
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = setTimeout(() => {
    hideTimer = null;
    toast.classList.remove('visible');
  }, NOTIFY_MS);
}
