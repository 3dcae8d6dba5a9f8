import { byId } from '../shell/dom';
import { invoke } from '../bridge/invoke';

/** The header's book count and its tooltip. */
export async function updateLibCount(): Promise<void> {
  const count = await invoke<number>('library_count').catch(() => 0);
  byId('lib-count-badge').textContent = count > 0 ? String(count) : '';
  const tip = count > 0 ? `${count} ${count === 1 ? 'book' : 'books'} in library` : 'Your library';
  const control = byId('library-btn');
  control.dataset.tip = tip;
  control.setAttribute('aria-label', tip);
}
