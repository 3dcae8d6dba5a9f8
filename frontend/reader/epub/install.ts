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
import { relayOutBook } from './layout-change';
import type { Paginator } from 'foliate-js/view.js';
import { reflowRenderer } from './page-layout';
import { sectionOfPlace } from './place';

/** Shows spine item n (1-based), kept inside the book. */
async function showSection(page: number): Promise<void> {
  const session = liveSession();
  if (session) await turnToSection(session, page - 1);
}

/**
 * Screen turns in pages, one after another: the renderer ignores a turn
 * asked for while it is still finishing the last one, which would drop a
 * quick second key press.
 */
let screenTurns: Promise<void> = Promise.resolve();

function turnScreen(renderer: Paginator, step: 1 | -1): Promise<void> {
  screenTurns = screenTurns
    .then(() => (step === 1 ? renderer.next() : renderer.prev()))
    .catch((error: unknown) => console.error('page turn failed:', error));
  return screenTurns;
}

/**
 * One step back or on: in pages a screen (the renderer moves to the next
 * section at the end of one), else one section from the page asked for
 * last; nothing before the first or after the last.
 */
async function turn(step: 1 | -1): Promise<void> {
  const session = liveSession();
  if (!session?.view) return;
  const renderer = reflowRenderer(session.view);
  if (renderer && !renderer.scrolled) return turnScreen(renderer, step);
  const index = adjacentSection(session, step);
  if (index !== null) await turnToSection(session, index);
}

/** Page n at a place saved inside it; page n from its start when the place lies in another section. */
async function showPlace(page: number, place: string): Promise<void> {
  const session = liveSession();
  if (!session?.view) return;
  const index = sectionOfPlace(session.view, place);
  await turnToSection(session, page - 1, index === page - 1 ? place : null);
}

export function install(): void {
  registerLoader('epub', loadEPUB);
  registerNavigator('epub', {
    show: showSection,
    prev: () => turn(-1),
    next: () => turn(1),
    showPlace,
    reflowable: true,
    showHref: async (href) => {
      await liveSession()?.view?.goTo(href);
    },
    sectionDocuments,
  });
  registerEngineTeardown(endCurrentSession);
  registerHooks({
    applyEpubLayout: relayOutBook,
    applyEpubStyles: () => {
      const view = liveSession()?.view;
      if (view) applyEpubStyles(view);
    },
  });
  watchBookInput();
  watchChapterKeys();
  linkEpubAnnotations();
}
