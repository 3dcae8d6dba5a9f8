import './comic.css';
import { registerEngineTeardown } from '../engine-teardown';
import { registerLoader } from '../loaders';
import { registerNavigator } from '../navigation';
import { state } from '../../shared/state';
import { closeComic, forgetPagesAhead } from './comic-pages';
import { loadCBZ } from './load-comic';
import { advanceComicToken, renderCBZPage } from './render-comic-page';

/** Lets the open archive go when the reader resets; pages still on their way are dropped. */
function closeOpenComic(): void {
  advanceComicToken();
  forgetPagesAhead();
  if (state._cbzZip) closeComic(state._cbzZip);
}

export function install(): void {
  registerLoader('cbz', loadCBZ);
  registerNavigator('comic', { show: renderCBZPage });
  registerEngineTeardown(closeOpenComic);
}
