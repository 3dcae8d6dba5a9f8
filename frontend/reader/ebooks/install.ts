import { registerLoader } from '../loaders';
import { loadFB2, loadMOBI } from './converted-books';

/** MOBI / AZW / AZW3 and FictionBook: read as plain text once core has converted them. */
export function install(): void {
  registerLoader('mobi', loadMOBI);
  registerLoader('fb2', loadFB2);
}
