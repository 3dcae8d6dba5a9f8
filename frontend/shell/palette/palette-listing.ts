import type { PaletteCommand, PaletteGroup } from './palette-commands';

/** A listed command, with the group heading written before it, if any. */
export interface PaletteEntry {
  command: PaletteCommand;
  heading: PaletteGroup | null;
}

/** Commands listed for an empty query outside the Highlight and Share groups. */
const FIRST_COMMANDS = 8;
const GO_TO_PAGE_LABEL = 'Go to page…';

function goToPageCommand(page: number, totalPages: number): PaletteCommand {
  return {
    group: 'Navigation',
    icon: 'nav',
    label: `Go to page ${page}`,
    sub: totalPages > 0 ? `of ${totalPages}` : '',
    shortcut: '',
    action: { goToPage: page },
    show: true,
  };
}

function matchingCommands(offered: PaletteCommand[], q: string, totalPages: number): PaletteCommand[] {
  if (q === '') {
    const tail = (group: PaletteGroup) => offered.filter((command) => command.group === group);
    const head = offered.filter((command) => command.group !== 'Highlight' && command.group !== 'Share').slice(0, FIRST_COMMANDS);
    return [...head, ...tail('Highlight'), ...tail('Share')];
  }
  if (/^\d+$/.test(q)) {
    const byLabel = offered.filter((command) => command.label !== GO_TO_PAGE_LABEL && command.label.toLowerCase().includes(q));
    return [goToPageCommand(Number.parseInt(q, 10), totalPages), ...byLabel];
  }
  return offered.filter((command) =>
    [command.label, command.sub, command.group].some((text) => text.toLowerCase().includes(q)),
  );
}

/**
 * The commands listed for a query, in table order. Group headings are
 * written for an empty query; a search shows them only for the sharing
 * commands.
 */
export function listPaletteEntries(commands: PaletteCommand[], query: string, totalPages: number): PaletteEntry[] {
  const q = query.toLowerCase().trim();
  const offered = commands.filter((command) => command.show);
  let lastHeading: PaletteGroup | null = null;
  return matchingCommands(offered, q, totalPages).map((command) => {
    const wantsHeading = (q === '' || command.group === 'Share') && command.group !== lastHeading;
    if (wantsHeading) lastHeading = command.group;
    return { command, heading: wantsHeading ? command.group : null };
  });
}
