import { describe, expect, it, vi } from 'vitest';
import { bookId } from '../../frontend/platform/book-keys';
import { getFileType } from '../../frontend/shared/file-types';
import { cleanChapterTitle, cleanFileName } from '../../frontend/reader/titles';
import { sanitizeErrMsg } from '../../frontend/shell/sanitize-error';
import { debounce } from '../../frontend/shell/timing';

describe('titles', () => {
  it.each([
    ['my_great-bookTitle.pdf', 'My Great Book Title'],
    ['ABCDef.epub', 'ABC Def'],
    ['the   old__man--and_the-sea.txt', 'The Old Man And The Sea'],
    ['archive.tar.gz', 'Archive.Tar'],
    ['README', 'README'],
    ['ÉTÉ_à_paris.md', 'ÉTÉ à Paris'],
  ])('cleanFileName(%s) = %s', (name, title) => expect(cleanFileName(name)).toBe(title));

  it.each([
    ['', ''],
    ['chapter-12.xhtml', 'Chapter'],
    ['Part_Two.HTML', 'Part Two'],
    ['ch12.htm', 'Ch12'],
    ['introductionText.xhtm', 'Introduction Text'],
    ['appendix 3', 'Appendix'],
  ])('cleanChapterTitle(%s) = %s', (name, title) => expect(cleanChapterTitle(name)).toBe(title));
});

describe('getFileType', () => {
  it.each([
    ['Notes.TXT', 'txt'],
    ['book.epub', 'epub'],
    ['paper.PDF', 'pdf'],
    ['old.doc', 'docx'],
    ['kindle.azw3', 'mobi'],
    ['scans.CBR', 'cbz'],
    ['scans.cb7', 'cbz'],
    ['scans.cbt', 'cbz'],
    ['page.htm', 'html'],
    ['share.pel', 'pel'],
    ['archive.tar.gz', null],
    ['README', null],
    ['backup.pelio', null],
    ['notes.markdown', null],
  ])('%s → %s', (name, type) => expect(getFileType(name)).toBe(type));
});

describe('sanitizeErrMsg', () => {
  it.each([
    [undefined, 'unknown error'],
    ['', 'unknown error'],
    ['failed at /home/ann/books/x.pdf, retry', 'failed at [path], retry'],
    ['(C:\\Users\\ann\\a.epub)', '([path])'],
    ['no such file /root/secret.txt and /media/usb/b.pdf', 'no such file [path] and [path]'],
    ['opened /opt/x /srv/y /run/z /mnt/w /var/v /tmp/t /Users/u', 'opened [path] [path] [path] [path] [path] [path] [path]'],
    ['/usr/share/file stays', '/usr/share/file stays'],
    [new Error('bad /tmp/q'), 'bad [path]'],
  ])('%s → %s', (input, output) => expect(sanitizeErrMsg(input)).toBe(output));

  it('cuts the reason to 120 characters', () => {
    expect(sanitizeErrMsg('x'.repeat(500))).toHaveLength(120);
  });
});

describe('bookId', () => {
  it.each([
    ['My Book.pdf', 12345, 'my_book_pdf_12345'],
    ['Été.epub', 7, '_t__epub_7'],
    ['a😀b.txt', 1, 'a__b_txt_1'],
  ])('%s, %i → %s', (name, size, key) => expect(bookId(name, size)).toBe(key));
});

describe('debounce', () => {
  it('runs once, after the pause, with the last arguments', () => {
    vi.useFakeTimers();
    const seen: number[] = [];
    const wrapped = debounce((n: number) => seen.push(n), 100);
    wrapped(1);
    vi.advanceTimersByTime(60);
    wrapped(2);
    vi.advanceTimersByTime(60);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(40);
    expect(seen).toEqual([2]);
    vi.useRealTimers();
  });
});

describe('EPUB container as the renderer sees it', () => {
  it.each([
    ['a book without a container file', {}],
    ['a book whose container names a missing package', { 'META-INF/container.xml': 120 }],
  ])('%s names the package the host opened', async (_name, sizes) => {
    const { hostEntryLoader } = await import('../../frontend/reader/epub/host-entries');
    const text = await hostEntryLoader('b1', sizes, 'books/A & B.opf').loadText('META-INF/container.xml');
    const rootfile = new DOMParser().parseFromString(text ?? '', 'application/xml').getElementsByTagName('rootfile')[0];
    expect(rootfile?.getAttribute('full-path')).toBe('books/A & B.opf');
    expect(rootfile?.getAttribute('media-type')).toBe('application/oebps-package+xml');
  });
});
