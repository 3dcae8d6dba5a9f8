import { describe, expect, it, vi } from 'vitest';
import { hashCode, paletteIndex, wrapWords } from '../../frontend/library/cover-art';
import { promptTitle } from '../../frontend/library/save-prompt';
import { listMeta, storageBadge } from '../../frontend/library/library-panel';
import { timeAgo } from '../../frontend/library/time-ago';
import { bookStorageHint } from '../../frontend/library/app-menu';
import { getReadingList, readingListKey, toggleReadingListItem } from '../../frontend/library/reading-list';
import { savedItemMeta } from '../../frontend/library/saved-tab';
import { storageSummary } from '../../frontend/library/storage-check';

describe('timeAgo', () => {
  const now = Date.UTC(2024, 2, 20, 12, 0, 0);
  it.each([
    [59_000, 'just now'],
    [60_000, '1m ago'],
    [3_599_000, '59m ago'],
    [3_600_000, '1h ago'],
    [86_399_000, '23h ago'],
    [86_400_000, '1d ago'],
    [604_799_000, '6d ago'],
  ])('%i ms ago is %s', (elapsed, expected) => {
    expect(timeAgo(now - elapsed, now)).toBe(expected);
  });
  it('seven days and more is the short date', () => {
    const then = new Date(2024, 2, 5, 9, 0, 0).getTime();
    expect(timeAgo(then, then + 7 * 86_400_000)).toBe('Mar 5');
  });
});

describe('covers and labels', () => {
  it('hashCode follows 31-based UTF-16 hashing, never negative', () => {
    expect(hashCode('')).toBe(0);
    expect(paletteIndex('')).toBe(0);
    expect(hashCode('a')).toBe(97);
    expect(hashCode('ab')).toBe(31 * 97 + 98);
    // "polygenelubricants" hashes to −2³¹ in 32-bit arithmetic.
    expect(hashCode('polygenelubricants')).toBe(2_147_483_648);
    expect(paletteIndex('polygenelubricants')).toBe(8);
  });

  it('wraps greedily at 155 px and never leaves a line empty', () => {
    const measure = (line: string) => line.length * 10;
    expect(wrapWords('AAAAAAA BBBBBBB CC', measure)).toEqual(['AAAAAAA BBBBBBB', 'CC']);
    expect(wrapWords('AAAAAAA BBBBBBBB CC', measure)).toEqual(['AAAAAAA', 'BBBBBBBB CC']);
    expect(wrapWords('AVERYLONGWORDTHATDOESNOTFIT X', measure)).toEqual(['AVERYLONGWORDTHATDOESNOTFIT', 'X']);
  });

  it('cuts prompt titles longer than 30 characters', () => {
    const thirty = 'x'.repeat(30);
    expect(promptTitle(thirty)).toBe(`Add "${thirty}" to library?`);
    expect(promptTitle(`${thirty}y`)).toBe(`Add "${'x'.repeat(28)}…" to library?`);
  });

  it('storage badge by mode and session cache', () => {
    expect(storageBadge({ id: 'a', needsReopen: false }).text).toBe('💾 SAVED');
    expect(storageBadge({ id: 'a', needsReopen: true }, () => true).text).toBe('✓ SESSION');
    expect(storageBadge({ id: 'a', needsReopen: true }, () => false).text).toBe('📂 SELECT FILE');
  });

  it('list meta line', () => {
    const now = Date.now();
    expect(listMeta({ lastOpened: now, size: 1_572_864, wordCount: 0 }, now)).toBe('just now · 1.5 MB');
    expect(listMeta({ lastOpened: now, size: 0, wordCount: 1234 }, now)).toBe(`just now · 0.0 MB · ${(1234).toLocaleString()} words`);
  });
});

describe('saved items', () => {
  it.each([
    [{ source: 'arxiv', id: '2101.1', title: 'T' }, 'arxiv:2101.1'],
    [{ source: 'gutenberg', id: '', url: 'https://x/1.epub' }, 'gutenberg:https://x/1.epub'],
    [{ source: 'openalex', title: 'x'.repeat(300) }, `openalex:${'x'.repeat(200)}`],
    [{ source: 'openalex' }, 'openalex:'],
  ])('key of %j', (item, key) => {
    expect(readingListKey(item)).toBe(key);
  });

  it('saving the same item twice removes it; a stored list that is not a list reads as empty', () => {
    localStorage.setItem('pelio_reading_list', '{"broken":');
    expect(getReadingList()).toEqual([]);
    const item = { source: 'arxiv', id: '2101.1', title: 'Paper' };
    expect(toggleReadingListItem(item, 1000)).toBe(true);
    expect(getReadingList()).toEqual([{ ...item, savedAt: 1000 }]);
    expect(toggleReadingListItem({ ...item, title: 'Renamed' })).toBe(false);
    expect(getReadingList()).toEqual([]);
    localStorage.removeItem('pelio_reading_list');
  });

  it.each([
    [{ source: 'arxiv', authors: ['A', 'B', 'C', 'D'], year: 2021 }, 'arXiv · A, B, C (2021)'],
    [{ source: 'elsewhere' }, 'elsewhere'],
  ])('meta line of %j', (item, meta) => {
    expect(savedItemMeta(item)).toBe(meta);
  });
});

describe('storage texts', () => {
  it.each([
    [{ needsReopen: false, size: 3 * 1048576 + 104858 }, 'File stored (3.1 MB). Switch to free up space.'],
    [{ needsReopen: true, size: 10 }, 'Location only saved. Switch to store file locally.'],
  ])('per-book hint %j', (record, hint) => {
    expect(bookStorageHint(record)).toBe(hint);
  });
  it('summary mentions corrupt books only when there are some', () => {
    expect(storageSummary(2, 1, 1, 0)).toBe('Library: 2 books — 1 stored in browser, 1 location-only');
  });
});

describe('library view in slices', () => {
  it('fills the sections in order across the slices core answers, then stops fetching', async () => {
    const { toggleLibrary, closeLibrary, FIRST_SLICE } = await import('../../frontend/library/library-panel');
    const { hostAnswering } = await import('./host-channel');
    const ids = Array.from({ length: 150 }, (_, i) => `b${i}`);
    const sections = [
      { name: 'Mine', count: 70 },
      { name: 'Empty', count: 0 },
      { name: 'Uncategorised', count: 80 },
    ];
    const calls = hostAnswering({
      library_view: (args) => {
        const offset = args.offset as number;
        const rows = ids.slice(offset, offset + (args.limit as number)).map((id) => [id, `${id}.pdf`, false, false, '0']);
        return { columns: ['id', 'name', 'hasCover', 'hasCustomCover', 'coverVersion'], rows, total: ids.length, sections };
      },
    });
    toggleLibrary();
    await vi.waitFor(() => expect(document.querySelectorAll('.lib-card')).toHaveLength(ids.length));
    const bodies = Array.from(document.querySelectorAll('.lib-section'), (section) =>
      Array.from(section.querySelectorAll<HTMLElement>('.lib-card'), (card) => card.dataset.bookId),
    );
    expect(bodies).toEqual([ids.slice(0, 70), [], ids.slice(70)]);
    expect(document.querySelector('#library-modal #lib-count')?.textContent).toBe('150 books');
    const offsets = calls.filter((call) => call.cmd === 'library_view').map((call) => call.args.offset);
    expect(offsets[0]).toBe(0);
    expect(offsets[1]).toBe(FIRST_SLICE);
    expect(offsets.at(-1)).toBeLessThan(ids.length);
    closeLibrary();
  });
});

describe('the empty state', () => {
  it('under a status filter says no book has that status; only an empty library offers to add one', async () => {
    const { toggleLibrary, closeLibrary, setStatusFilter } = await import('../../frontend/library/library-panel');
    const { hostAnswering } = await import('./host-channel');
    hostAnswering({
      library_view: () => ({ columns: ['id', 'name', 'hasCover', 'hasCustomCover', 'coverVersion'], rows: [], total: 0, sections: null }),
    });
    toggleLibrary();
    const empty = () => {
      const node = document.getElementById('lib-empty')!;
      const add = document.getElementById('lib-empty-add')!;
      return node.classList.contains('hidden') ? null : [node.querySelector('p')!.textContent, !add.classList.contains('hidden')];
    };
    await vi.waitFor(() => expect(empty()).toEqual(['No books yet.', true]));
    for (const [status, shown] of [
      ['read', ['No books with this status', false]],
      ['want', ['No books with this status', false]],
      ['all', ['No books yet.', true]],
    ] as const) {
      setStatusFilter(status);
      await vi.waitFor(() => expect(empty()).toEqual(shown));
    }
    closeLibrary();
  });
});
