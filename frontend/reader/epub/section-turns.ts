import { showPagePosition } from '../navigation';
import { state } from '../../shared/state';
import { isLive, type EpubSession } from './session';

/**
 * Section moves of one book, one display at a time. The renderer counts its
 * next section from the one it has finished showing and cannot run two
 * displays at once, so a turn is recorded here first: the section asked for
 * is the current page from that moment, the next turn counts from it, and
 * only the newest request is displayed once the running display ends.
 */
interface Turns {
  session: EpubSession;
  /** 0-based section asked for and not yet shown. */
  wanted: number | null;
  /** A place inside it to show (a CFI), else its start. */
  place: string | null;
  running: Promise<void> | null;
}

let turns: Turns | null = null;

function turnsOf(session: EpubSession): Turns {
  if (turns?.session !== session) turns = { session, wanted: null, place: null, running: null };
  return turns;
}

/** The section a running turn is heading for, if any. */
export function sectionAskedFor(session: EpubSession): number | null {
  return turns?.session === session ? turns.wanted : null;
}

const isLinear = (session: EpubSession, index: number) => session.book?.sections[index]?.linear !== 'no';

/** The nearest linear section from the current page in direction `step`, or null at the end of the book. */
export function adjacentSection(session: EpubSession, step: 1 | -1): number | null {
  const count = session.book?.sections.length ?? 0;
  for (let index = state.currentPage - 1 + step; index >= 0 && index < count; index += step) {
    if (isLinear(session, index)) return index;
  }
  return null;
}

/** Shows section `index` (at `place` inside it, a CFI); resolves once it (or a newer request) is displayed. */
export function turnToSection(session: EpubSession, index: number, place: string | null = null): Promise<void> {
  const count = session.book?.sections.length ?? 0;
  if (count === 0 || !session.view) return Promise.resolve();
  const own = turnsOf(session);
  own.wanted = Math.min(Math.max(index, 0), count - 1);
  own.place = own.wanted === index ? place : null;
  state.currentPage = own.wanted + 1;
  showPagePosition();
  own.running ??= displayWanted(own).finally(() => {
    own.running = null;
  });
  return own.running;
}

async function displayWanted(own: Turns): Promise<void> {
  while (own.wanted !== null && isLive(own.session)) {
    const index = own.wanted;
    const place = own.place;
    own.place = null;
    try {
      if (place) await own.session.view?.goTo(place);
      else await own.session.view?.renderer.goTo({ index });
    } finally {
      if (own.wanted === index) own.wanted = null;
    }
  }
  own.wanted = null;
}
