import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LibraryRecord } from '../../frontend/platform/library';
import { createReaderState, state } from '../../frontend/shared/state';
import {
  downloadCurrentFile,
  MSG_LOCATION_ONLY,
  MSG_NOT_IN_LIBRARY,
  MSG_RECORD_MISSING,
} from '../../frontend/shell/downloads/download-current';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hostAnswering, type CommandHandler } from './host-channel';

const stored: LibraryRecord = { id: 'b1', name: 'Moby Dick.epub', _shellFs: true };
const locationOnly: LibraryRecord = { id: 'b1', name: 'Moby Dick.epub', _shellFs: false, needsReopen: true };

const toast = () => document.getElementById('toast')!.textContent;
const notice = () => document.querySelector('#download-notice.visible .download-notice-text')?.textContent ?? null;

function host(record: LibraryRecord | null, extra: Record<string, CommandHandler> = {}) {
  return hostAnswering({
    lib_get: () => record,
    book_load: () => ({ blobId: 'stored-blob', size: 120 }),
    blob_release: () => null,
    download_save: (args) => ({ name: `${args.name as string}` }),
    ...extra,
  });
}

beforeEach(() => {
  document.body.innerHTML = '<div id="toast"></div>';
  Object.assign(state, createReaderState(), { fileName: 'Moby Dick.epub', _libId: 'b1', currentAB: new HostBytes('open-blob', 99) });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('downloading the open book', () => {
  it.each([
    ['a book outside the library', null, stored, {}, MSG_NOT_IN_LIBRARY],
    ['a record that is gone', 'b1', null, {}, MSG_RECORD_MISSING],
    ['a location-only book with no bytes in the reader', 'b1', locationOnly, { currentAB: null }, MSG_LOCATION_ONLY],
    ['a failed write', 'b1', stored, {}, 'Download failed: No space left on device'],
  ])('%s: says why and writes nothing', async (_name, libId, record, fields, message) => {
    Object.assign(state, { _libId: libId }, fields);
    host(record, { download_save: () => Promise.reject(new Error('No space left on device')) });
    await downloadCurrentFile();
    expect(toast()).toBe(message);
    expect(notice()).toBeNull();
  });

  it.each([
    ['the stored copy', stored, {}, 'stored-blob'],
    ['the bytes in the reader for a location-only book', locationOnly, {}, 'open-blob'],
    ['the bytes in the reader when the stored copy cannot be read', stored, { book_load: () => Promise.reject(new Error('gone')) }, 'open-blob'],
  ])('hands over %s by blob and names the file written', async (_name, record, extra, blobId) => {
    const calls = host(record, { download_save: () => ({ name: 'Moby Dick (1).epub' }), ...extra });
    await downloadCurrentFile();
    expect(calls.find((call) => call.cmd === 'download_save')?.args).toEqual({ name: 'Moby Dick.epub', blobId });
    expect(notice()).toBe('Downloaded Moby Dick (1).epub');
    expect(document.querySelector('#download-notice button')?.textContent).toBe('Show in folder');
  });
});

describe('the menu row', () => {
  it('is disabled while no document is open', async () => {
    const { toggleMenu, closeMenu } = await import('../../frontend/library/app-menu');
    document.body.innerHTML = '<div id="toast"></div><button id="btn-add-lib"></button><div id="app-menu" class="hidden"></div><button id="menu-btn"></button>';
    host(stored);
    const row = () => document.getElementById('menu-download-file') as HTMLButtonElement;
    for (const [fileName, disabled] of [['', true], ['Moby Dick.epub', false]] as const) {
      Object.assign(state, { fileName });
      toggleMenu();
      expect(row().textContent).toBe('Download file');
      expect(row().disabled).toBe(disabled);
      closeMenu();
    }
  });
});
