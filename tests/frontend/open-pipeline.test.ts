import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import type { DocumentFile } from '../../frontend/platform/document-file';
import { HostBytes } from '../../frontend/src/bridge/host-bytes';
import { registerHooks } from '../../frontend/reader/hooks';
import { registerLoader } from '../../frontend/reader/loaders';
import {
  cancelOpen,
  loadFile,
  MSG_EMPTY,
  MSG_TOO_LARGE,
  MSG_UNREADABLE,
  MSG_UNSUPPORTED,
} from '../../frontend/reader/open-pipeline';
import { EMPTY_TITLE } from '../../frontend/reader/reader-view';
import { state } from '../../frontend/reader/state';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

function file(name: string, size: number, read: () => Promise<HostBytes>): DocumentFile {
  return { name, size, read };
}
const bytes = (size: number) => Promise.resolve(new HostBytes(`b${size}`, size));
const toast = () => document.getElementById('toast')!.textContent;
const title = () => document.getElementById('book-title')!.textContent;
const dropZoneShown = () => !document.getElementById('drop-zone')!.classList.contains('hidden');

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  state.fileName = '';
});

describe('loadFile', () => {
  it.each([
    ['too large', file('big.pdf', 200 * 1024 * 1024 + 1, () => bytes(1)), MSG_TOO_LARGE],
    ['unsupported', file('archive.tar.gz', 10, () => bytes(10)), MSG_UNSUPPORTED],
  ])('refuses a %s file before touching the open document', async (_case, refused, message) => {
    state.fileName = 'open.pdf';
    await loadFile(refused);
    expect(toast()).toBe(message);
    expect(state.fileName).toBe('open.pdf');
  });

  it('accepts a file of exactly 200 MiB', async () => {
    await loadFile(file('exact.cbz', 200 * 1024 * 1024, () => bytes(200 * 1024 * 1024)));
    expect(toast()).not.toBe(MSG_TOO_LARGE);
  });

  it.each([
    ['cannot be read', () => Promise.reject(new Error('EACCES')), MSG_UNREADABLE],
    ['is empty', () => bytes(0), MSG_EMPTY],
  ])('shows the drop zone again when the file %s', async (_case, read, message) => {
    await loadFile(file('my_great-bookTitle.pdf', 5, read));
    expect(toast()).toBe(message);
    expect(title()).toBe('My Great Book Title');
    expect(dropZoneShown()).toBe(true);
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(false);
  });

  it('says clearly when a format cannot be opened yet instead of hanging', async () => {
    await loadFile(file('comic.cbz', 5, () => bytes(5)));
    expect(toast()).toBe('Opening comic book files is not available in this version yet.');
    expect(dropZoneShown()).toBe(true);
  });

  it('drops every late result of an open that a newer open overtook', async () => {
    const written: string[] = [];
    registerLoader('fb2', async ({ file: opened, isCurrent }) => {
      await new Promise((resolve) => setTimeout(resolve, 20));
      if (isCurrent()) written.push(opened.name);
    });
    let finishSlowRead: (value: HostBytes) => void = () => undefined;
    registerHooks({ findLibraryIdByBookId: async (key) => (key.startsWith('first') ? 'lib-first' : null) });

    const first = loadFile(file('first.fb2', 5, () => new Promise((resolve) => (finishSlowRead = resolve))));
    const second = loadFile(file('second.fb2', 6, () => bytes(6)));
    finishSlowRead(new HostBytes('late', 5));
    await Promise.all([first, second]);
    await new Promise((resolve) => setTimeout(resolve, 30));

    expect(written).toEqual(['second.fb2']);
    expect(state.fileName).toBe('second.fb2');
    expect(state.currentAB?.blobId).toBe('b6');
    expect(state._libId).toBeNull();
  });

  it('cancels a long open: the drop zone is back, the loader stops, its engine is released', async () => {
    let finish: () => void = () => undefined;
    const written: string[] = [];
    let released = 0;
    registerHooks({ destroyEngines: () => (released += 1) });
    registerLoader('docx', async ({ isCurrent }) => {
      await new Promise<void>((resolve) => (finish = resolve));
      if (isCurrent()) written.push('text');
    });
    const open = loadFile(file('slow.docx', 5, () => bytes(5)), { _resumePage: 4 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(true);
    const releasedBefore = released;

    cancelOpen();
    finish();
    await open;
    expect(written).toEqual([]);
    expect(released).toBe(releasedBefore + 1);
    expect(document.getElementById('loading-overlay')!.classList.contains('visible')).toBe(false);
    expect(dropZoneShown()).toBe(true);
    expect(title()).toBe(EMPTY_TITLE);
    expect(state.fileName).toBe('');
    expect(state._resumePage).toBeNull();
  });

  it('passes hand-over values to their own open only', async () => {
    registerLoader('md', async () => undefined);
    await loadFile(file('a.md', 3, () => bytes(3)), { _pendingLibraryId: 'lib-7', _resumePage: 7 });
    expect(state._libId).toBe('lib-7');
    expect(state._resumePage).toBe(7);
    await loadFile(file('b.md', 4, () => bytes(4)));
    expect(state._libId).toBeNull();
    expect(state._resumePage).toBeNull();
  });
});
