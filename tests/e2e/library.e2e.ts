import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makePdf } from './fixture-files';
import { inPage, PelioDriver, toastText } from './harness';

/** The sample book: six letter pages, page i reading "Page i of the library sample". */
const samplePdf = () => makePdf({ pages: Array.from({ length: 6 }, (_, i) => [`Page ${i + 1} of the library sample`]) });

const driver = new PelioDriver();
let bookPath: string;

beforeAll(async () => {
  await driver.start();
  bookPath = join(driver.files, 'library_sample.pdf');
  writeFileSync(bookPath, samplePdf());
});
afterAll(() => driver.stop());
driver.retryFromTheSameData();

const xdotool = (...args: string[]) => execFileSync('xdotool', args).toString().trim();

/** What the page has seen of the pointer: presses, and every move or drag event. */
interface PointerSeen {
  presses: number;
  events: number;
}

/** In the page: counts pointer events as they arrive, so a journey can wait for each of its moves. */
function countPointerEvents(): void {
  const seen: PointerSeen = { presses: 0, events: 0 };
  (window as unknown as { pointerSeen: PointerSeen }).pointerSeen = seen;
  document.addEventListener('mousedown', () => seen.presses++, true);
  for (const type of ['mousemove', 'dragstart', 'drag', 'dragenter', 'dragover']) {
    document.addEventListener(type, () => seen.events++, true);
  }
}

/** The library journeys answer the save prompt themselves. */
async function withPelio(args: string[], run: (browser: Browser) => Promise<void>) {
  const browser = await driver.launch(args, undefined, { keepSavePrompt: true });
  try {
    await run(browser);
  } finally {
    await browser.deleteSession();
  }
}

/** Waits until the library view shows the card of this book (looked up by query: the view is redrawn from storage). */
const cardShown = (browser: Browser, bookId: string) =>
  browser.waitUntil(
    () =>
      browser.execute((wanted: string) => {
        const card = document.querySelector<HTMLElement>(`.lib-card[data-book-id="${wanted}"]`);
        return Boolean(card && card.offsetParent !== null);
      }, bookId),
    { timeout: 5_000 },
  );

const scrollToCard = (browser: Browser, bookId: string) =>
  browser.execute((wanted: string) => {
    document.querySelector(`.lib-card[data-book-id="${wanted}"]`)?.scrollIntoView({ block: 'center' });
  }, bookId);
const coverSource = (browser: Browser, bookId: string) =>
  browser.execute(
    (wanted: string) =>
      document.querySelector<HTMLImageElement>(`.lib-card[data-book-id="${wanted}"] img.lib-cover`)?.getAttribute('src') ?? '',
    bookId,
  );
/** Clicks a control inside a card through a real pointer, looking the card up afresh. */
async function clickInCard(browser: Browser, bookId: string, selector: string): Promise<void> {
  await scrollToCard(browser, bookId);
  const control = await browser.$(`.lib-card[data-book-id="${bookId}"] ${selector}`);
  // A card just scrolled into view is laid out on the next frame.
  await control.waitForClickable({ timeout: 5_000 });
  await control.click();
}
const currentPage = (browser: Browser) =>
  browser.execute(() => (document.getElementById('page-input') as HTMLInputElement).value);
const isShown = (browser: Browser, id: string) =>
  browser.execute((elementId: string) => {
    const node = document.getElementById(elementId);
    return Boolean(node && !node.closest('.hidden'));
  }, id);
const libraryRecord = (browser: Browser, id: string) =>
  browser.execute((recordId: string) => window.__pelioPlatform!.libGet(recordId), id);

describe('library', () => {
  it('saves an open book, reopens it from its card at the last page read, tags and removes it', async () => {
    const id = `library_sample_pdf_${samplePdf().length}`;
    await withPelio([bookPath], async (browser) => {
      const save = await browser.$('.save-prompt .dialog-btn-primary');
      await save.waitForDisplayed({ timeout: 30_000 });
      expect(await save.getText()).toBe('Save file in browser');
      expect(await browser.execute(() => document.querySelector('.save-prompt-title')!.textContent)).toBe(
        'Add "Library Sample" to library?',
      );
      await save.click();
      expect(await toastText(browser, 'Saved to browser ✓')).toBe('Saved to browser ✓');
      expect(await isShown(browser, 'btn-add-lib')).toBe(false);
      expect(await browser.execute(() => document.getElementById('lib-count-badge')!.textContent)).toBe('1');

      await browser.execute(() => {
        const input = document.getElementById('page-input') as HTMLInputElement;
        input.value = '4';
        input.dispatchEvent(new Event('change'));
      });
      // The position is written back 3 s after the last page turn.
      await browser.waitUntil(async () => (await libraryRecord(browser, id))?.lastPage === 4, { timeout: 8_000 });
      const saved = await libraryRecord(browser, id);
      expect(saved).toMatchObject({ needsReopen: false, _shellFs: true, totalPages: 6 });
      expect(saved!.cover).toMatch(/^data:image\/jpeg;base64,/);
    });

    // A new run: the library holds the book; its card opens it where reading stopped.
    await withPelio([], async (browser) => {
      await browser.execute(() =>
        window.__pelioPlatform!.libPut({
          id: 'hostile_1',
          name: 'hostile.txt',
          title: '<img src=x onerror="window.__pwned=1">War stories',
          fileType: 'txt',
          cover: 'data:text/html;base64,PHNjcmlwdD4=',
          needsReopen: true,
          lastOpened: 1,
        }),
      );
      // Real covers: stored pictures are shown by URL.
      await browser.execute(() => localStorage.setItem('pelio_cover_mode', 'real'));
      await (await browser.$('#library-btn')).click();
      await cardShown(browser, id);
      const textOf = (selector: string) =>
        browser.execute((css: string) => document.querySelector(css)?.textContent ?? null, selector);
      expect(await textOf(`.lib-card[data-book-id="${id}"] .badge-saved`)).toBe('💾 SAVED');

      // Record text stays text; a cover that is no picture shows the generated one.
      expect(await textOf('.lib-card[data-book-id="hostile_1"] .lib-card-title')).toBe(
        '<img src=x onerror="window.__pwned=1">War stories',
      );
      await scrollToCard(browser, 'hostile_1');
      await browser.waitUntil(async () => (await coverSource(browser, 'hostile_1')).startsWith('data:image/jpeg'), {
        timeout: 5_000,
        timeoutMsg: 'generated cover not shown',
      });
      expect(await browser.execute(() => (window as { __pwned?: number }).__pwned ?? 0)).toBe(0);
      // The saved book's stored cover is served by URL.
      await scrollToCard(browser, id);
      expect(await coverSource(browser, id)).toMatch(/^pelio:\/\/app\/cover\//);
      await browser.waitUntil(
        () =>
          browser
            .execute(
              (bookId: string) =>
                document.querySelector<HTMLImageElement>(`.lib-card[data-book-id="${bookId}"] img.lib-cover`)?.naturalWidth ?? 0,
              id,
            )
            .then((width) => width === 200),
        { timeout: 5_000, timeoutMsg: 'stored cover not loaded from its URL' },
      );

      // Reading status through the pill's menu.
      await clickInCard(browser, id, '.status-pill');
      await (await browser.$('.status-menu-item[data-status="reading"]')).click();
      expect(await toastText(browser, 'Tagged: Reading')).toBe('Tagged: Reading');
      expect((await libraryRecord(browser, id))?.readStatus).toBe('reading');
      await cardShown(browser, id);

      await browser.execute((bookId: string) => {
        document.querySelector<HTMLElement>(`.lib-card[data-book-id="${bookId}"]`)!.click();
      }, id);
      await browser.waitUntil(async () => (await currentPage(browser)) === '4', {
        timeout: 10_000,
        timeoutMsg: `reopened at page ${await currentPage(browser)}`,
      });
      expect(await isShown(browser, 'library-modal')).toBe(false);
      expect(await isShown(browser, 'btn-add-lib')).toBe(false);

      // The open book switched to a location only loses its stored file, and gets it back.
      const storedFile = join(driver.home, 'data', 'books', id);
      await (await browser.$('#library-btn')).click();
      await cardShown(browser, id);
      await clickInCard(browser, id, '.storage-btn[data-mode="locate"]');
      expect(await toastText(browser, 'File data removed — location saved')).toBe('File data removed — location saved');
      expect(existsSync(storedFile)).toBe(false);
      await cardShown(browser, id);
      expect(await textOf(`.lib-card[data-book-id="${id}"] .badge-session`)).toBe('✓ SESSION');
      await clickInCard(browser, id, '.storage-btn[data-mode="local"]');
      expect(await toastText(browser, 'File stored locally ✓')).toBe('File stored locally ✓');
      expect(readFileSync(storedFile)).toEqual(samplePdf());
      await cardShown(browser, id);

      // Removing asks first; cancelling keeps the book, confirming removes it.
      await browser.execute((bookId: string) => {
        document.querySelector<HTMLElement>(`.lib-card[data-book-id="${bookId}"] .lib-remove`)!.click();
      }, id);
      expect(await browser.execute(() => document.querySelector('.confirm-msg')!.textContent)).toBe(
        'Remove this book from your library?',
      );
      await (await browser.$('.confirm-box .dialog-btn:not(.dialog-btn-danger)')).click();
      expect(await libraryRecord(browser, id)).not.toBeNull();
      await browser.execute((bookId: string) => {
        document.querySelector<HTMLElement>(`.lib-card[data-book-id="${bookId}"] .lib-remove`)!.click();
      }, id);
      const confirm = await browser.$('.confirm-box .dialog-btn-danger');
      expect(await confirm.getText()).toBe('Remove');
      await confirm.click();
      await browser.waitUntil(async () => (await libraryRecord(browser, id)) === null, { timeout: 5_000 });
      await browser.waitUntil(async () => !(await (await browser.$(`.lib-card[data-book-id="${id}"]`)).isExisting()), {
        timeout: 5_000,
      });
      expect(await browser.execute(() => document.getElementById('lib-count-badge')!.textContent)).toBe('1');
    });
  });
  it('a word that is only in another library book is found from an open book and opens that book at its page', async () => {
    // Six pages of three sentences; "albatross" is only in the last sentence of page 5.
    const voyage = makePdf({
      pages: Array.from({ length: 6 }, (_, i) => [
        `Page ${i + 1} of the voyage log.`,
        'The wind held from the west.',
        i === 4 ? 'An albatross followed us.' : 'The sea was calm all day.',
      ]),
    });
    const voyagePath = join(driver.files, 'voyage_log.pdf');
    writeFileSync(voyagePath, voyage);
    const voyageId = `voyage_log_pdf_${voyage.length}`;
    const harbourPath = join(driver.files, 'harbour_notes.pdf');
    writeFileSync(harbourPath, makePdf({ pages: [['Harbour notes, first page.'], ['Harbour notes, second page.']] }));
    const pdfPageShown = (browser: Browser) =>
      browser.waitUntil(
        () => browser.execute(() => document.querySelectorAll('.pdf-text-layer[data-page="1"] span').length > 0),
        { timeout: 30_000, timeoutMsg: 'PDF page never shown' },
      );

    // The voyage log is saved to the library, and its text with it.
    await withPelio([voyagePath], async (browser) => {
      const save = await browser.$('.save-prompt .dialog-btn-primary');
      await save.waitForDisplayed({ timeout: 30_000 });
      await save.click();
      expect(await toastText(browser, 'Saved to browser ✓')).toBe('Saved to browser ✓');
      await browser.waitUntil(
        async () =>
          ((await browser.execute((id: string) => window.__pelioPlatform!.readFullText(id), voyageId)) ?? '').includes('albatross'),
        { timeout: 10_000, timeoutMsg: 'the voyage text was never stored' },
      );
    });

    // Another book is open; the search across the library finds the word in the voyage log only.
    const browser = await driver.launch([harbourPath]);
    try {
      await pdfPageShown(browser);
      await browser.keys(['Control', 'Shift', 'f']);
      await (await browser.$('#xsearch-modal')).waitForDisplayed({ timeout: 5_000 });
      await (await browser.$('#xsearch-input')).setValue('ALBATROSS');
      await browser.waitUntil(
        async () => (await browser.execute(() => document.getElementById('xs-status')!.textContent)) === '1 result in 1 book',
        { timeout: 10_000, timeoutMsg: 'no library search result' },
      );
      const hit = await browser.execute(() => {
        const item = document.querySelector('#xs-results .xs-hit')!;
        return {
          place: item.querySelector('.xs-hit-loc')!.textContent,
          marked: [...item.querySelectorAll('mark')].map((mark) => mark.textContent),
          sentence: item.querySelector('.xs-hit-text')!.textContent,
        };
      });
      expect(hit).toEqual({ place: 'p. 5', marked: ['albatross'], sentence: 'An albatross followed us.' });
      if (process.env.PELIO_SCREENSHOTS) {
        await browser.pause(500);
        await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'library-search.png'));
      }

      await (await browser.$('#xs-results .xs-hit')).click();
      await browser.waitUntil(
        async () =>
          (await browser.execute(() => window.__pelioPlatform!.state.currentFile?.name ?? '')) === 'voyage_log.pdf' &&
          (await currentPage(browser)) === '5',
        { timeout: 15_000, timeoutMsg: `the voyage log did not open at page 5 (page ${await currentPage(browser)})` },
      );
      expect(await isShown(browser, 'xsearch-modal')).toBe(false);
      await browser.waitUntil(
        () => browser.execute(() => document.querySelectorAll('.pdf-text-layer[data-page="5"] span').length > 0),
        { timeout: 10_000, timeoutMsg: 'page 5 never drawn' },
      );
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'library-search-landed.png'));
    } finally {
      await browser.deleteSession();
    }
  });

  it('a card dragged onto a new folder is found in that folder after a restart', async () => {
    const sectionOf = (browser: Browser, bookId: string) =>
      browser.execute(
        (wanted: string) =>
          document.querySelector<HTMLElement>(`.lib-card[data-book-id="${wanted}"]`)?.closest<HTMLElement>('.lib-section')?.dataset
            .section ?? null,
        bookId,
      );
    await withPelio([], async (browser) => {
      // Two books and nothing else, so the empty folder and the cards fit in one view.
      await inPage(browser, async (p) => {
        await p.libClear();
        await p.libPut({ id: 'moby', name: 'moby.txt', title: 'Moby Dick', fileType: 'txt', needsReopen: true, lastOpened: 2 });
        await p.libPut({ id: 'emma', name: 'emma.txt', title: 'Emma', fileType: 'txt', needsReopen: true, lastOpened: 1 });
      });
      await (await browser.$('#library-btn')).click();
      await cardShown(browser, 'moby');

      await (await browser.$('#lib-new-folder-btn')).click();
      const field = await browser.$('#input-layer-field');
      await field.waitForDisplayed({ timeout: 5_000 });
      expect(await field.getValue()).toBe('My Folder');
      await field.setValue('Sea stories');
      await browser.keys('Enter');
      expect(await toastText(browser, 'Folder "Sea stories" created — drag books into it or right-click a book')).toBe(
        'Folder "Sea stories" created — drag books into it or right-click a book',
      );
      const folder = await browser.$('.lib-section[data-section="Sea stories"]');
      await folder.waitForDisplayed({ timeout: 5_000 });
      expect(await folder.$('.lib-folder-empty').isExisting()).toBe(true);

      // The empty folder comes first, the two books after it: both fit in the view scrolled to the top.
      await browser.execute(() => document.getElementById('lib-area')!.scrollTo(0, 0));
      // A real press, move and release on the X display: the drag runs through the toolkit as a user's does.
      const centre = (selector: string) =>
        browser.execute((css: string) => {
          const box = document.querySelector(css)!.getBoundingClientRect();
          return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
        }, selector);
      const from = await centre('.lib-card[data-book-id="moby"] .lib-card-picture');
      const to = await centre('.lib-section[data-section="Sea stories"] .lib-folder-empty');
      // Screen coordinates: a window of an earlier run may still be mapped under the same name.
      const origin = await browser.execute(() => ({ x: window.screenX, y: window.screenY }));
      const moveTo = (x: number, y: number) => xdotool('mousemove', String(origin.x + x), String(origin.y + y));
      const has = (selector: string) => browser.execute((css: string) => document.querySelector(css) !== null, selector);
      await browser.execute(countPointerEvents);
      const seen = () => browser.execute(() => (window as unknown as { pointerSeen: PointerSeen }).pointerSeen);
      /** Moves the pointer, then waits until the page has had an event from it (a busy page takes its time). */
      const step = async (x: number, y: number) => {
        const before = await seen();
        moveTo(x, y);
        await browser.waitUntil(async () => (await seen()).events > before.events, {
          timeout: 20_000,
          timeoutMsg: 'the page did not see the pointer move',
        });
      };
      // The pointer comes into the card and presses; then moves on, step by step, until the drag has started.
      moveTo(from.x - 20, from.y - 20);
      moveTo(from.x, from.y);
      await browser.waitUntil(() => has('.lib-card[data-book-id="moby"]:hover'), { timeout: 20_000 });
      xdotool('mousedown', '1');
      await browser.waitUntil(async () => (await seen()).presses === 1, { timeout: 20_000, timeoutMsg: 'the page did not see the press' });
      for (let distance = 4; !(await has('.lib-card.dragging')); distance += 4) {
        if (distance > 60) throw new Error('the drag did not start');
        await step(from.x + distance, from.y - distance);
      }
      // Over the folder: released once the section shows it takes the card.
      for (let nudge = 0; !(await has('.lib-section[data-section="Sea stories"].drop-target')); nudge += 3) {
        if (nudge > 60) throw new Error('the folder did not take the card');
        await step(to.x + nudge, to.y);
      }
      xdotool('mouseup', '1');
      expect(await toastText(browser, 'Moved to "Sea stories"')).toBe('Moved to "Sea stories"');
      await browser.waitUntil(async () => (await sectionOf(browser, 'moby')) === 'Sea stories', { timeout: 5_000 });
      expect(await sectionOf(browser, 'emma')).not.toBe('Sea stories');
    });

    await withPelio([], async (browser) => {
      await (await browser.$('#library-btn')).click();
      await cardShown(browser, 'moby');
      expect(await sectionOf(browser, 'moby')).toBe('Sea stories');
      expect((await libraryRecord(browser, 'moby'))?.folder).toBe('Sea stories');
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'library-folder.png'));
    });
  });

  it('exports the library from the menu; a cleared library gets its books, folders and every highlight back from the file', async () => {
    const text = `The lighthouse keeper counted seven ships at dawn. A quiet harbour at night.\n\n${'Calm water and a steady light. '.repeat(40)}\n`;
    const samplePath = join(driver.files, 'Backup Sample.txt');
    writeFileSync(samplePath, text);
    const key = `backup_sample_txt_${Buffer.byteLength(text)}`;
    const highlights = [
      { id: 1700000000001, bookKey: key, text: 'seven ships at dawn', color: 'teal', page: 1, note: 'count them', tags: ['sea'] },
      { id: 1700000000002, bookKey: key, text: 'quiet harbour', color: 'rose', page: 1 },
    ];
    const painted = (browser: Browser) =>
      browser.execute(() => [...document.querySelectorAll('#txt-viewer .pelio-hl')].map((mark) => mark.textContent ?? '').sort());
    const downloads = join(driver.home, 'downloads');
    const backupFiles = () => (existsSync(downloads) ? readdirSync(downloads).filter((name) => name.endsWith('.pelio')) : []);
    const before = new Set(backupFiles());

    await withPelio([samplePath], async (browser) => {
      const save = await browser.$('.save-prompt .dialog-btn-primary');
      await save.waitForDisplayed({ timeout: 30_000 });
      await save.click();
      await browser.waitUntil(async () => (await libraryRecord(browser, key)) !== null, { timeout: 5_000 });
      await inPage(
        browser,
        async (p, values) => {
          for (const record of await p.libGetAll()) if (record.id !== values.key) await p.libDelete(record.id);
          await p.libPut({ id: 'moby', name: 'moby.txt', title: 'Moby Dick', fileType: 'txt', folder: 'Sea stories', needsReopen: true, lastOpened: 1 });
          p.writeSetting('pelio_folders', ['Sea stories']);
          p.writeSetting('pelio_all_tags', ['sea']);
          p.state.highlights = values.highlights;
          p.state.bookmarks = [];
          p.persist();
        },
        { key, highlights },
      );

      // Export from the main menu.
      await (await browser.$('#menu-btn')).click();
      await (await browser.$('#menu-backup')).click();
      const status = await browser.$('#backup-status');
      await status.waitForDisplayed({ timeout: 5_000 });
      expect(await status.getText()).toBe('Ready — click Export to download your .pelio file');
      await (await browser.$('#backup-export-btn')).click();
      await browser.waitUntil(async () => (await status.getText()).startsWith('✓'), { timeout: 15_000 });
      expect(await status.getText()).toBe('✓ Exported: 2 books, 2 highlights, 0 bookmarks, 1 folder');
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'backup-exported.png'));

      // Everything goes: records and annotations.
      await inPage(browser, async (p) => {
        await p.libClear();
        p.state.highlights = [];
        p.writeSetting('pelio_folders', []);
        p.persist();
      });
    });
    const written = backupFiles().filter((name) => !before.has(name));
    expect(written).toHaveLength(1);
    expect(written[0]).toMatch(/^pelio-backup-\d{4}-\d{2}-\d{2}( \(\d+\))?\.pelio$/);
    const backupPath = join(downloads, written[0]!);
    const exported = JSON.parse(readFileSync(backupPath, 'utf8')) as { books: { id: string }[]; bookFolders: object };
    expect(exported.books.map((book) => book.id).sort()).toEqual([key, 'moby'].sort());
    expect(exported.bookFolders).toEqual({ moby: 'Sea stories' });

    // The file handed to Pelio asks first, then restores.
    await withPelio([backupPath], async (browser) => {
      const confirm = await browser.$('.confirm-box .dialog-btn-primary');
      await confirm.waitForDisplayed({ timeout: 15_000 });
      expect(await browser.execute(() => document.querySelector('.confirm-msg')!.textContent)).toContain(written[0]!);
      expect(await libraryRecord(browser, key)).toBeNull();
      await confirm.click();
      const status = await browser.$('#backup-status');
      await browser.waitUntil(async () => (await status.getText()).startsWith('✓ Restored'), { timeout: 15_000 });
      expect(await status.getText()).toMatch(/^✓ Restored \(exported .+\): 2 new book records, 2 highlights, 0 bookmarks, 1 tags$/);
      expect(await browser.execute(() => document.getElementById('backup-note')!.textContent)).toContain('pelio-before-import-');
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'backup-restored.png'));
      expect((await libraryRecord(browser, 'moby'))?.folder).toBe('Sea stories');
      expect(await inPage(browser, (p) => p.state.highlights.map((h) => (h as { note?: string }).note ?? null))).toEqual(['count them', null]);
    });

    // The book opened again shows every highlight.
    await driver.session([samplePath], async (browser) => {
      await browser.waitUntil(async () => (await painted(browser)).length === 2, { timeout: 15_000, timeoutMsg: 'highlights not painted' });
      expect(await painted(browser)).toEqual(['quiet harbour', 'seven ships at dawn']);
    });
  });
});
