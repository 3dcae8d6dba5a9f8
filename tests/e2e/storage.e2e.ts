import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PELIO_BINARY, PelioDriver, inPage } from './harness';

const driver = new PelioDriver();
let settingsFile: string;

beforeAll(async () => {
  await driver.start();
  mkdirSync(join(driver.home, 'data'), { recursive: true });
  settingsFile = join(driver.home, 'data', 'pelio-settings.json');
});
afterAll(() => driver.stop());
driver.retryFromTheSameData();



/**
 * Runs a step in the page with its storage layer. The step travels as the
 * driver's script (the page's policy forbids evaluating text); its result
 * comes back as JSON.
 */

const settingsOnDisk = () => (existsSync(settingsFile) ? readFileSync(settingsFile, 'utf8') : '');

function contentHash(bytes: Buffer): string {
  const sample = Buffer.concat([bytes.subarray(0, 65536), bytes.subarray(Math.max(0, bytes.length - 4096))]);
  return createHash('sha256').update(sample).digest('hex').slice(0, 16);
}

describe('library, book store and settings across restarts', () => {
  const book = `# Essay\n\n${'Words that fill a page. '.repeat(4000)}\nThe end ü.\n`;
  const bookText = 'The whole extracted text of the essay, with ünïcode.';

  it('keeps records, stored bytes, persisted settings and book texts', async () => {
    const bookPath = join(driver.home, 'Essay on Storage.md');
    writeFileSync(bookPath, book);
    // A book text left in the settings file by an older version.
    writeFileSync(settingsFile, JSON.stringify({ pelio_ft_legacy_book: 'legacy text' }));
    const bytes = readFileSync(bookPath);
    const id = `essay_on_storage_md_${bytes.length}`;

    await driver.session([bookPath], async (browser) => {
      await browser.waitUntil(() => inPage(browser, (p) => Boolean(p.state.currentAB && p.state._contentHash)), {
        timeout: 10_000,
      });
      expect(await inPage(browser, (p) => [p.state._contentHash, p.getBestBookKey()])).toEqual([
        contentHash(bytes),
        contentHash(bytes),
      ]);

      const saved = await inPage(
        browser,
        async (p, bookId) => {
          const bytesOfBook = p.state.currentAB!;
          const record = { id: bookId, name: p.state.fileName, title: 'Essay', size: bytesOfBook.size, lastOpened: 5, subjects: ['Essays'] };
          await p.libPut(await p.PelioStorage.saveFile(record, bytesOfBook, 'local'));
          return p.libGet(bookId);
        },
        id,
      );
      expect(saved).toMatchObject({ id, name: 'Essay on Storage.md', _shellFs: true, needsReopen: false, subjects: ['Essays'], lastPage: 1, data: null });

      await inPage(
        browser,
        (p, values) => {
          p.state.highlights = [{ id: 'h1', bookKey: values.id, text: 'Words', color: 'teal' }];
          p.state.bookmarks = [{ id: 'b1', bookKey: values.id, page: 1 }];
          p.persist();
          p.writeSetting('pelio_theme', 'dark');
          p.writeSetting('pelio_font_size', 20);
          p.PelioSettings.set(`pelio_ft_${values.id}`, values.text);
        },
        { id, text: bookText },
      );
      await browser.waitUntil(async () => (await inPage(browser, (p, bookId) => p.readFullText(bookId), id)) === bookText);
      await browser.waitUntil(() => {
        const disk = settingsOnDisk();
        return disk.includes('"pelio_font_size"') && disk.includes('"pelio_bookmarks"') && !disk.includes('pelio_ft_');
      });
      expect(await browser.execute(() => Object.keys(localStorage).filter((key) => key.startsWith('pelio_ft_')))).toEqual([]);
    });

    expect(settingsOnDisk()).not.toContain(bookText);
    await driver.session([], async (browser) => {
      expect(await inPage(browser, (p, bookId) => p.libGet(bookId), id)).toMatchObject({ id, title: 'Essay', _shellFs: true, subjects: ['Essays'] });
      const storedBytes = await inPage(
        browser,
        async (p, bookId) => {
          const blob = await p.PelioStorage.loadFile((await p.libGet(bookId))!);
          return Array.from(new Uint8Array(await blob!.arrayBuffer()));
        },
        id,
      );
      expect(Buffer.from(storedBytes).equals(bytes)).toBe(true);

      expect(
        await inPage(browser, (p) => ({
          annotations: [...p.state.highlights, ...p.state.bookmarks].map((entry) => (entry as { id: string }).id),
          typography: [p.state.fontSize, p.state.theme, document.documentElement.dataset.theme],
        })),
      ).toEqual({ annotations: ['h1', 'b1'], typography: [20, 'dark', 'dark'] });
      expect(await inPage(browser, (p, bookId) => p.PelioSettings.read(`pelio_ft_${bookId}`), id)).toBe(bookText);
      expect(await inPage(browser, (p) => p.PelioSettings.read('pelio_ft_legacy_book'))).toBe('legacy text');
      expect(await inPage(browser, async (p) => (await p.libGetAll()).length)).toBe(1);
    });
  });

  it('reports a damaged library database once and leaves the file as it was', async () => {
    const database = join(driver.home, 'config', 'pelio.db');
    const garbage = 'this is not a database '.repeat(200);
    writeFileSync(database, garbage);
    for (const suffix of ['-wal', '-shm']) if (existsSync(database + suffix)) writeFileSync(database + suffix, '');
    await driver.session([], async (browser) => {
      const message = await browser.waitUntil(
        async () => {
          const text = await browser.execute(() => document.getElementById('toast')?.textContent ?? '');
          return text.startsWith('Library could not be read') ? text : false;
        },
        { timeout: 8_000 },
      );
      expect(message).toMatch(/^Library could not be read — the database file was left untouched: \S/);
    });
    expect(readFileSync(database, 'utf8')).toBe(garbage);
  });
});

describe('one process per data folder', () => {
  /** Starts a second Pelio on the journey's data folder and waits for it to end. */
  function secondPelio(how: { program: string; args: string[]; env: NodeJS.ProcessEnv }, file: string) {
    const ended = spawnSync(how.program, [...how.args, file], {
      env: { ...process.env, PELIO_HOME: driver.home, GTK_A11Y: 'none', NO_AT_BRIDGE: '1', ...how.env },
      encoding: 'utf8',
      timeout: 60_000,
    });
    return { status: ended.status, signal: ended.signal, stderr: ended.stderr };
  }

  it('a second start says so and leaves the running one\'s annotations alone', async () => {
    const book = join(driver.files, 'Second.md');
    writeFileSync(book, '# Second\n\nA book the second start tries to open.\n');
    const noBus = join(driver.home, 'no-bus');
    mkdirSync(noBus, { recursive: true });
    const starts = [
      { name: 'under WebDriver', program: PELIO_BINARY, args: ['--automation'], env: {} },
      { name: 'without a session bus', program: PELIO_BINARY, args: [], env: { DBUS_SESSION_BUS_ADDRESS: '', XDG_RUNTIME_DIR: noBus } },
      { name: 'on a session bus of its own', program: 'dbus-run-session', args: ['--', PELIO_BINARY], env: {} },
    ];
    const highlight = (id: string) => ({ id, bookKey: 'second_md', text: 'A book', color: 'teal' });
    await driver.session([], async (browser) => {
      await inPage(browser, (p, first) => {
        p.state.highlights = [first];
        p.persist();
      }, highlight('h-before'));
      await browser.waitUntil(() => settingsOnDisk().includes('h-before'));

      for (const start of starts) {
        const ended = secondPelio(start, book);
        expect({ start: start.name, status: ended.status, signal: ended.signal }).toEqual({ start: start.name, status: 1, signal: null });
        expect(ended.stderr).toContain('Pelio is already running with this library');
      }

      // The running one goes on, with what it had, and still saves.
      await inPage(browser, (p, later) => {
        p.state.highlights = [...p.state.highlights, later];
        p.persist();
      }, highlight('h-after'));
      await browser.waitUntil(() => settingsOnDisk().includes('h-after'));
      const stored = (JSON.parse(settingsOnDisk()) as Record<string, unknown>).pelio_highlights;
      const highlights = (typeof stored === 'string' ? JSON.parse(stored) : stored) as { id: string }[];
      expect(highlights.map((h) => h.id)).toEqual(['h-before', 'h-after']);
    });
  });
});
