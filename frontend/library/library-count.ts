import { listLibrary } from './listing';
import { byId } from '../shell/dom';

/** The header's book count and its tooltip. */
export async function updateLibCount(): Promise<void> {
  const count = await listLibrary()
    .then((records) => records.length)
    .catch(() => 0);
  byId('lib-count').textContent = count > 0 ? String(count) : '';
  const tip = count > 0 ? `${count} ${count === 1 ? 'book' : 'books'} in library` : 'Your library';
  const control = byId('library-btn');
  control.dataset.tip = tip;
  control.setAttribute('aria-label', tip);
}
