import './epub.css';
import { registerEngineTeardown } from '../engine-teardown';
import { registerHooks } from '../../shared/hooks';
import { registerLoader } from '../loaders';
import { registerNavigator } from '../navigation';
import { linkEpubAnnotations, sectionDocuments } from './annotation-link';
import { watchBookInput } from './book-input';
import { watchChapterKeys } from './chapter-keys';
import { loadEPUB } from './load-epub';
import { adjacentSection, turnToSection } from './section-turns';
import { endCurrentSession, liveSession } from './session';
import { applyEpubStyles } from './theme';

/** Shows spine item n (1-based), kept inside the book. */
async function showSection(page: number): Promise<void> {
  const session = liveSession();
  if (session) await turnToSection(session, page - 1);
}

/** One section back or on from the page asked for last; nothing before the first or after the last. */
async function turnSection(step: 1 | -1): Promise<void> {
  const session = liveSession();
  if (!session) return;
  const index = adjacentSection(session, step);
  if (index !== null) await turnToSection(session, index);
}

export function install(): void {
  registerLoader('epub', loadEPUB);
  registerNavigator('epub', {
    show: showSection,
    prev: () => turnSection(-1),
    next: () => turnSection(1),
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
  watchChapterKeys();
  linkEpubAnnotations();
}
