import { beforeEach, describe, expect, it } from 'vitest';
import { applyPelioData, type PelioPageParts } from '../../frontend/backup/backup-merge';
import {
  exportedLine,
  openPelioBackup,
  pelioExport,
  pelioImportFile,
  restoredLine,
  setCloudSyncRunning,
} from '../../frontend/backup/backup-view';
import { completePendingImport } from '../../frontend/backup/pending-import';
import type { DocumentFile } from '../../frontend/platform/document-file';
import { state } from '../../frontend/shared/state';
import { toggleMenu } from '../../frontend/library/app-menu';
import { bindActionControls, registerActions } from '../../frontend/shell/actions';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hostAnswering } from './host-channel';

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? 'null') as unknown;
const status = () => document.getElementById('backup-status')!;
const hostFileNamed = (name: string): DocumentFile => ({ name, size: 10, read: async () => new HostBytes('blob-1', 10) });

function coreImportAnswer(parts: PelioPageParts, extra: Record<string, unknown> = {}) {
  return {
    books: 2,
    booksUpdated: 0,
    booksSkipped: 0,
    fullTexts: 1,
    version: 3,
    exportedAt: '2025-01-01T00:00:00.000Z',
    safetyCopy: '/data/backups/pelio-before-import-2025.pelio',
    parts,
    ...extra,
  };
}

beforeEach(() => {
  localStorage.clear();
  document.body.innerHTML = '<div id="toast"></div><div id="loading-overlay"><span id="loading-msg"></span><div id="loading-fill"></div></div>';
  state.highlights = [];
  state.bookmarks = [];
  setCloudSyncRunning(false);
});

describe('the page-side merge', () => {
  const highlight = (id: number, note?: string) => ({ id, text: `passage ${id}`, color: 'yellow', page: 1, note });

  it('appends highlights and bookmarks by id after re-reading the stored lists, never changing a local one', () => {
    // Made while the import ran: saved, but not yet in the in-memory list.
    localStorage.setItem('pelio_highlights', JSON.stringify([highlight(1, 'mine'), highlight(5)]));
    state.highlights = [highlight(1, 'mine')];
    localStorage.setItem('pelio_bookmarks', JSON.stringify([{ id: 7, label: 'Local', page: 2 }]));

    const result = applyPelioData(
      {
        highlights: [highlight(1, 'theirs'), highlight(2, 'new'), highlight(5), highlight(3)],
        bookmarks: [{ id: 7, label: 'Theirs', page: 9 }, { id: '8', label: 'New', page: 3 }],
        allTags: ['a', 'b'],
      },
      4,
    );
    expect(result).toEqual({ books: 4, highlights: 2, bookmarks: 1, tags: 2 });
    const highlights = stored('pelio_highlights') as { id: number; note?: string }[];
    expect(highlights.map((h) => h.id)).toEqual([1, 5, 2, 3]);
    expect(highlights[0]!.note).toBe('mine');
    expect((stored('pelio_bookmarks') as { label: string }[]).map((b) => b.label)).toEqual(['Local', 'New']);
    expect(state.highlights).toHaveLength(4);
  });

  it('a second merge of the same parts adds nothing and still reports the tag count', () => {
    const parts: PelioPageParts = { highlights: [highlight(1)], bookmarks: [{ id: 2, page: 1 }], allTags: ['x', 'y', 'z'] };
    applyPelioData(parts);
    expect(applyPelioData(parts, 0)).toEqual({ books: 0, highlights: 0, bookmarks: 0, tags: 3 });
  });

  it('lays labels over the current ones, unions tags, saved items, folders and subjects (cut to 100)', () => {
    localStorage.setItem('pelio_hl_labels', JSON.stringify({ teal: 'Proof' }));
    localStorage.setItem('pelio_all_tags', JSON.stringify(['local']));
    localStorage.setItem('pelio_reading_list', JSON.stringify([{ source: 'arxiv', id: '1', title: 'Mine' }]));
    localStorage.setItem('pelio_folders', JSON.stringify(['Mine', 'Shared', 'Mine']));
    localStorage.setItem('pelio_subjects', JSON.stringify(Array.from({ length: 98 }, (_, i) => `S${i}`)));

    applyPelioData({
      hlLabels: { rose: 'Doubt' },
      allTags: ['theirs', 'local'],
      readingList: [{ source: 'arxiv', id: '1', title: 'Theirs' }, { source: 'gutenberg', id: '2' }],
      folders: ['Shared', 'Theirs'],
      subjects: ['S1', 'T1'],
      bookSubjects: ['T2', 'T3', 'T4'],
    });
    expect(stored('pelio_hl_labels')).toEqual({ yellow: 'Key idea', teal: 'Proof', rose: 'Doubt', blue: 'Vocab' });
    expect(stored('pelio_all_tags')).toEqual(['local', 'theirs']);
    expect((stored('pelio_reading_list') as { title?: string }[]).map((item) => item.title)).toEqual(['Mine', undefined]);
    expect(stored('pelio_folders')).toEqual(['Mine', 'Shared', 'Mine', 'Theirs']);
    const subjects = stored('pelio_subjects') as string[];
    expect(subjects).toHaveLength(100);
    expect(subjects.slice(-2)).toEqual(['T1', 'T2']);
  });

  it('writes the settings the backup holds, bringing numbers into the controls’ ranges', () => {
    localStorage.setItem('pelio_tts_voice', 'Local voice');
    applyPelioData({
      settings: { theme: 'dark', fontSize: '40', lineHeight: '1.9', maxWidth: '720', fontFamily: 'Georgia', hlStyle: 'glow', ttsVoice: null, coverMode: 'real' },
    });
    expect(localStorage.getItem('pelio_theme')).toBe('dark');
    expect(localStorage.getItem('pelio_font_size')).toBe('28');
    expect(state.fontSize).toBe(28);
    expect(state.lineHeight).toBe(1.9);
    expect(localStorage.getItem('pelio_max_width')).toBe('720');
    expect(state.fontFamily).toBe('Georgia');
    expect(localStorage.getItem('pelio_hl_style')).toBeNull();
    expect(localStorage.getItem('pelio_tts_voice')).toBe('Local voice');
    expect(localStorage.getItem('pelio_cover_mode')).toBe('real');
  });
});

describe('status lines', () => {
  it.each([
    [{ books: 0, highlights: 0, bookmarks: 0, folders: 0 }, '✓ Exported: 0 books, 0 highlights, 0 bookmarks'],
    [{ books: 1, highlights: 1, bookmarks: 1, folders: 1 }, '✓ Exported: 1 book, 1 highlight, 1 bookmark, 1 folder'],
    [{ books: 12, highlights: 3, bookmarks: 2, folders: 4 }, '✓ Exported: 12 books, 3 highlights, 2 bookmarks, 4 folders'],
  ])('%j', (counts, line) => expect(exportedLine(counts)).toBe(line));

  it('the restored line names the export date when the file has one', () => {
    const counts = { books: 1, highlights: 2, bookmarks: 0, tags: 3 };
    expect(restoredLine(counts, null)).toBe('✓ Restored: 1 new book records, 2 highlights, 0 bookmarks, 3 tags');
    expect(restoredLine(counts, '2025-03-04T12:00:00.000Z')).toBe(
      `✓ Restored (exported ${new Date('2025-03-04T12:00:00.000Z').toLocaleDateString()}): 1 new book records, 2 highlights, 0 bookmarks, 3 tags`,
    );
  });
});

describe('the backup view', () => {
  it('opens from the main menu with its explanation, cloud section, status line and buttons; a click outside closes it', () => {
    document.body.insertAdjacentHTML('beforeend', '<button id="btn-add-lib"></button><div id="app-menu" class="hidden"></div>');
    hostAnswering({ lib_get: () => null });
    let helpOpened = 0;
    let cloudRefreshed = 0;
    window.pelioCloudRefreshUI = () => cloudRefreshed++;
    registerActions({ openPelioBackup: () => openPelioBackup(), openPelioHelp: () => void helpOpened++ });
    bindActionControls();
    toggleMenu();
    const entry = document.getElementById('menu-backup')!;
    expect(entry.textContent).toBe('Backup & restore (.pelio)');
    entry.click();
    const view = document.getElementById('pelio-backup-modal')!;
    expect(view.classList.contains('hidden')).toBe(false);
    expect(cloudRefreshed).toBe(1);
    expect(status().textContent).toBe('Ready — click Export to download your .pelio file');
    const text = (id: string) => document.getElementById(id)?.textContent;
    expect([text('backup-import-btn'), text('backup-close-btn'), text('backup-export-btn')]).toEqual(['Import .pelio', 'Close', 'Export .pelio']);
    expect(document.getElementById('cloud-sync-section')!.classList.contains('hidden')).toBe(true);
    expect(text('cloud-sync-status')).toBe('Not linked');
    expect((document.getElementById('cloud-onedrive-btn') as HTMLButtonElement).disabled).toBe(true);
    for (const id of ['cloud-sync-badge', 'cloud-gdrive-btn', 'cloud-sync-now-btn', 'cloud-disconnect-btn']) expect(document.getElementById(id)).not.toBeNull();
    expect((document.getElementById('pelio-import-input') as HTMLInputElement).accept).toBe('.pelio,.json');
    (document.getElementById('backup-learn-more') as HTMLButtonElement).click();
    expect(helpOpened).toBe(1);
    view.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    expect(view.classList.contains('hidden')).toBe(true);
    delete window.pelioCloudRefreshUI;
  });

  it('exports through core, reports what the file holds and offers to show the file written', async () => {
    const calls = hostAnswering({
      backup_export: () => ({ name: 'pelio-backup-2025-01-01 (1).pelio', books: 0, highlights: 0, bookmarks: 0, folders: 0 }),
      download_show_file: () => null,
    });
    openPelioBackup();
    expect(status().textContent).toBe('Ready — click Export to download your .pelio file');
    await pelioExport();
    expect(calls.map((call) => call.cmd)).toEqual(['backup_export']);
    expect(status().textContent).toBe('✓ Exported: 0 books, 0 highlights, 0 bookmarks');
    expect(document.getElementById('backup-note')!.textContent).toContain('pelio-backup-2025-01-01 (1).pelio');
    const notice = document.querySelector('#download-notice.visible')!;
    expect(notice.querySelector('.download-notice-text')!.textContent).toBe('Downloaded pelio-backup-2025-01-01 (1).pelio');
    notice.querySelector('button')!.click();
    expect(calls.at(-1)).toEqual({ cmd: 'download_show_file', args: { name: 'pelio-backup-2025-01-01 (1).pelio' } });
    expect(notice.classList.contains('visible')).toBe(false);
  });

  it('refuses a file without the marker, as an error, changing nothing', async () => {
    hostAnswering({
      backup_import: () => {
        throw new Error('Not a valid .pelio file');
      },
      blob_release: () => null,
    });
    openPelioBackup();
    await pelioImportFile(hostFileNamed('notes.json'));
    expect(status().textContent).toBe('Not a valid .pelio file');
    expect(status().classList.contains('backup-status-error')).toBe(true);
    expect(localStorage.length).toBe(0);
  });

  it('a file over the size limit is refused before it is read', async () => {
    const calls = hostAnswering({});
    openPelioBackup();
    await pelioImportFile({ name: 'huge.pelio', size: 1024 ** 3, read: async () => new HostBytes('never', 0) });
    expect(calls).toEqual([]);
    expect(status().textContent).toBe('Import failed: File is too large for a backup (over 512 MB)');
  });

  it('a newer file imports and ends with the result line and where the safety copy is', async () => {
    const calls = hostAnswering({
      backup_import: () =>
        coreImportAnswer({ highlights: [{ id: 1, text: 't' }], allTags: ['a'] }, { version: 4, exportedAt: null, pendingImport: 'tok' }),
      backup_import_settle: () => null,
      blob_release: () => null,
    });
    openPelioBackup();
    await pelioImportFile(hostFileNamed('library.pelio'));
    expect(status().textContent).toBe('✓ Restored: 2 new book records, 1 highlights, 0 bookmarks, 1 tags');
    // Merged first, then core may drop the import's pending copy.
    const backupCalls = calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith('backup_'));
    expect(backupCalls).toEqual(['backup_import', 'backup_import_settle']);
    expect(calls.find((call) => call.cmd === 'backup_import_settle')!.args).toEqual({ token: 'tok' });
    expect(status().classList.contains('backup-status-error')).toBe(false);
    expect(document.getElementById('backup-note')!.textContent).toContain('/data/backups/pelio-before-import-2025.pelio');
  });

  it('no import while a cloud sync runs: the button is disabled and a handed file is refused', async () => {
    const calls = hostAnswering({});
    openPelioBackup();
    setCloudSyncRunning(true);
    expect((document.getElementById('backup-import-btn') as HTMLButtonElement).disabled).toBe(true);
    await pelioImportFile(hostFileNamed('library.pelio'));
    expect(calls).toEqual([]);
    expect(status().classList.contains('backup-status-error')).toBe(true);
    setCloudSyncRunning(false);
    expect((document.getElementById('backup-import-btn') as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('an import cut short after core committed its books', () => {
  it('is completed at the next start: merged, settled with its token, and told', async () => {
    localStorage.setItem('pelio_highlights', JSON.stringify([{ id: 1, text: 'mine' }]));
    const calls = hostAnswering({
      backup_pending_import: () => ({ token: 't1', parts: { highlights: [{ id: 1, text: 'mine' }, { id: 2, text: 'theirs' }], bookmarks: [{ id: 3, page: 1 }] } }),
      backup_import_settle: () => null,
    });
    await completePendingImport();
    expect((stored('pelio_highlights') as { id: number }[]).map((h) => h.id)).toEqual([1, 2]);
    const backupCalls = calls.filter((call) => call.cmd.startsWith('backup_'));
    expect(backupCalls.map((call) => call.cmd)).toEqual(['backup_pending_import', 'backup_import_settle']);
    expect(backupCalls[1]!.args).toEqual({ token: 't1' });
    expect(document.getElementById('toast')!.textContent).toBe(
      'A backup import that was stopped before it finished has been completed: 1 highlight and 1 bookmark restored',
    );
  });

  it('nothing pending: nothing changes and nothing is told', async () => {
    const calls = hostAnswering({ backup_pending_import: () => null });
    await completePendingImport();
    expect(calls.map((call) => call.cmd)).toEqual(['backup_pending_import']);
    expect(localStorage.length).toBe(0);
    expect(document.getElementById('toast')!.textContent).toBe('');
  });
});
