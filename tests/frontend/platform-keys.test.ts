import { describe, expect, it } from 'vitest';
import { getBestBookKey } from '../../frontend/platform/book-keys';
import { HostBytes } from '../../frontend/bridge/host-bytes';

const file = (size: number) => ({ name: 'x', size, read: () => Promise.resolve(new HostBytes('f', size)) });
const none = { _contentHash: null, _libId: null, fileName: '', currentFile: null, currentAB: null };

describe('getBestBookKey', () => {
  it.each([
    ['the content hash first', { _contentHash: 'bbb59da3af939f7a', _libId: 'lib_1', fileName: 'A.pdf', currentFile: file(9) }, 'bbb59da3af939f7a'],
    ['then the library id', { _libId: 'lib_1', fileName: 'A.pdf', currentFile: file(9) }, 'lib_1'],
    ['then name and file size', { fileName: 'My Book.pdf', currentFile: file(12345), currentAB: new HostBytes('b', 7) }, 'my_book_pdf_12345'],
    ['then name and byte length', { fileName: 'My Book.pdf', currentAB: new HostBytes('b', 7) }, 'my_book_pdf_7'],
    ['then name and 0', { fileName: 'My Book.pdf' }, 'my_book_pdf_0'],
    ['none without a book', {}, null],
  ])('%s', (_case, fields, key) => {
    expect(getBestBookKey({ ...none, ...fields })).toBe(key);
  });
});
