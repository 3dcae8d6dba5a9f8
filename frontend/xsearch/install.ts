import './xsearch.css';
import { writeBookText } from '../platform/full-texts';
import { registerHooks } from '../shared/hooks';
import { openBookPageOffsets } from '../reader/page-offsets';
import { state } from '../shared/state';
import { registerActions } from '../shell/actions';
import { closeXSearch, openXSearch, openXSearchForTag } from './xsearch';

/** The search across every library book. */
export function install(): void {
  registerHooks({ storeFullText });
  registerActions({
    openXSearch: () => openXSearch(),
    closeXSearch: () => closeXSearch(),
    openXSearchForTag: (tag) => {
      if (tag) openXSearchForTag(tag);
    },
  });
}

/** A failed write only leaves the book out of later searches. */
function storeFullText(): void {
  if (!state._libId || !state.fullText) return;
  writeBookText(state._libId, state.fullText, openBookPageOffsets()).catch((error) => console.warn('full text not stored:', error));
}
