import './epub.css';
import { registerEngineTeardown } from '../engine-teardown';
import { registerHooks } from '../hooks';
import { registerLoader } from '../loaders';
import { registerNavigator } from '../navigation';
import { linkEpubAnnotations, sectionDocuments } from './annotation-link';
import { watchBookInput } from './book-input';
import { loadEPUB } from './load-epub';
import { turnPage } from './page-layout';
import { endCurrentSession, liveSession } from './session';
import { applyEpubStyles } from './theme';

/** Shows spine item n (1-based), kept inside the book. */
async function showSection(page: number): Promise<void> {
  const view = liveSession()?.view;
  const count = view?.book?.sections.length ?? 0;
  if (!view || count === 0) return;
  await view.renderer.goTo({ index: Math.min(Math.max(page, 1), count) - 1 });
}

function turn(direction: -1 | 1): Promise<void> | undefined {
  const view = liveSession()?.view;
  return view ? turnPage(view, direction) : undefined;
}

export function install(): void {
  registerLoader('epub', loadEPUB);
  registerNavigator('epub', {
    show: showSection,
    prev: () => turn(-1),
    next: () => turn(1),
    reflowable: true,
    showHref: async (href) => {
      await liveSession()?.view?.goTo(href);
    },
    sectionDocuments,
  });
  registerEngineTeardown(endCurrentSession);
  registerHooks({
    applyEpubStyles: () => {
      const view = liveSession()?.view;
      if (view) applyEpubStyles(view);
    },
  });
  watchBookInput();
  linkEpubAnnotations();
}
