import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { loadCBZ } from '../../frontend/reader/comic/load-comic';
import { loadFB2, loadMOBI } from '../../frontend/reader/ebooks/converted-books';
import { state } from '../../frontend/shared/state';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hostAnswering } from './host-channel';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');
const toast = () => document.getElementById('toast')!.textContent;
const dropZoneShown = () => !document.getElementById('drop-zone')!.classList.contains('hidden');
const request = () => ({
  file: { name: 'book.x', size: 4, read: async () => new HostBytes('b1', 4) },
  bytes: new HostBytes('b1', 4),
  isCurrent: () => true,
});

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  document.getElementById('drop-zone')!.classList.add('hidden');
  Object.assign(state, { fileName: 'book.x', fileType: null, bookTitle: '', _bookAuthor: null, _bookCoverDataUrl: null });
});

describe('books converted in core', () => {
  it.each([
    ['MOBI', loadMOBI, 'mobi_load', 'this book is DRM-protected', 'MOBI error: this book is DRM-protected'],
    ['FB2', loadFB2, 'fb2_load', 'the XML does not parse (Start-end tags mismatch)', 'FB2 error: the XML does not parse (Start-end tags mismatch)'],
  ])('%s: a refusal from core names the format and shows the drop zone', async (_name, load, command, reason, message) => {
    hostAnswering({
      [command]: () => {
        throw new Error(reason);
      },
    });
    await load(request());
    expect(toast()).toBe(message);
    expect(dropZoneShown()).toBe(true);
  });

  it("keeps the book's own title, author and cover", async () => {
    const text = 'Chapter one\n\nIt was a quiet night.';
    hostAnswering({
      fb2_load: () => ({
        text,
        title: 'Chapter one',
        bookTitle: 'Songs of the Shore',
        author: 'Mara Vale',
        cover: 'data:image/jpeg;base64,AAAA',
        chapters: [],
        pages: [{ start: 0, end: text.length }],
        toc: [{ label: 'Page 1', page: 1 }],
      }),
      word_count: () => 7,
    });
    await loadFB2(request());
    expect(state.fileType).toBe('fb2');
    expect(document.getElementById('book-title')!.textContent).toBe('Songs of the Shore');
    expect(state._bookAuthor).toBe('Mara Vale');
    expect(state._bookCoverDataUrl).toBe('data:image/jpeg;base64,AAAA');
    expect(state.fullText).toBe(text);
  });

  it.each(['CBZ', 'CB7', 'CBR', 'CBT'])('a %s archive without pictures says so, by the kind its bytes make', async (kind) => {
    hostAnswering({ comic_open: () => ({ comicId: null, kind, pages: [], tooLarge: [] }) });
    await loadCBZ(request());
    expect(toast()).toBe(`No images found in ${kind}`);
    expect(dropZoneShown()).toBe(true);
  });
});
