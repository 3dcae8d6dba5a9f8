import { element, setShown } from '../dom';
import { buildModalDialog } from '../modal-dialog';
import { SHORTCUTS } from '../keys/install';
import { BUNDLED_FONTS, BUNDLED_LIBRARIES, type BundledPart } from './licences';

let layer: HTMLElement | null = null;

/** Where the data lives when the host does not say (the same folders, as the README names them). */
const USUAL_FOLDERS = {
  data: '~/.local/share/app.pelio.Reader',
  config: '~/.config/app.pelio.Reader',
  books: '~/.local/share/app.pelio.Reader/books',
  print: '$TMPDIR/Pelio',
  downloads: '~/Downloads',
};

function table(head: [string, string], rows: [string, string][], className: string): HTMLTableElement {
  const grid = element('table', `help-table ${className}`);
  const headRow = element('tr');
  headRow.append(element('th', undefined, head[0]), element('th', undefined, head[1]));
  grid.createTHead().append(headRow);
  const body = grid.createTBody();
  for (const [first, second] of rows) {
    const row = element('tr');
    row.append(element('td', undefined, first), element('td', undefined, second));
    body.append(row);
  }
  return grid;
}

function section(title: string, ...content: HTMLElement[]): HTMLElement {
  const part = element('section', 'help-section');
  part.append(element('h3', 'help-heading', title), ...content);
  return part;
}

function shortcutsTable(): HTMLTableElement {
  const grid = table(['Keys', 'Does'], SHORTCUTS.map(({ keys, does }) => [keys, does]), 'help-keys');
  grid.querySelectorAll('tbody td:first-child').forEach((cell) => {
    const key = element('kbd', undefined, cell.textContent ?? '');
    cell.replaceChildren(key);
  });
  return grid;
}

function dataTable(): HTMLTableElement {
  const folders = window.__PELIO_HOST__?.paths ?? USUAL_FOLDERS;
  return table(
    ['What', 'Where'],
    [
      ['Settings (pelio-settings.json, pelio-cloud.json)', folders.data],
      ['Library database (pelio.db)', folders.config],
      ['Books stored in the library', folders.books],
      ['Files made for printing', folders.print],
      ['Downloaded files and exported backups (.pelio)', folders.downloads],
      ['Your library as it was before each backup import (newest 5)', `${folders.data}/backups`],
    ],
    'help-data',
  );
}

const partRows = (parts: readonly BundledPart[]): [string, string][] =>
  parts.map(({ name, role, licence }) => [`${name} — ${role}`, licence]);

function build(): HTMLElement {
  const { layer: view, box } = buildModalDialog({
    id: 'pelio-help-modal',
    name: 'help',
    titleId: 'help-title',
    close: closePelioHelp,
  });
  const title = element('h2', 'modal-title help-title', 'Pelio Reader');
  title.id = 'help-title';
  const version = element('p', 'help-version', `Version ${window.__PELIO_HOST__?.version ?? 'unknown'}`);
  version.id = 'help-version';
  const close = element('button', 'dialog-btn dialog-btn-primary', 'Close');
  close.type = 'button';
  close.addEventListener('click', closePelioHelp);
  const actions = element('div', 'dialog-actions');
  actions.append(close);
  box.append(
    title,
    version,
    element('p', 'help-intro', 'Open PDF, EPUB, plain text, Word, Markdown, HTML, MOBI, FictionBook and comic files with "Open" or by dropping them on the window.'),
    section('Keyboard shortcuts', shortcutsTable()),
    section(
      'Where your data lives',
      dataTable(),
      element('p', 'help-note', 'With PELIO_HOME set, all of these are kept under that one folder.'),
    ),
    section('Fonts', table(['Font', 'Licence'], partRows(BUNDLED_FONTS), 'help-licences')),
    section('Libraries', table(['Library', 'Licence'], partRows(BUNDLED_LIBRARIES), 'help-licences')),
    actions,
  );
  document.body.append(view);
  return view;
}

/** The help view: version, keyboard shortcuts, where the data lives, licences. */
export function openPelioHelp(): void {
  if (!layer?.isConnected) layer = build();
  setShown(layer, true);
  layer.querySelector<HTMLElement>('.help-box')?.focus();
}

export function closePelioHelp(): void {
  if (layer) setShown(layer, false);
}

export const isHelpShown = (): boolean => layer !== null && !layer.classList.contains('hidden');
