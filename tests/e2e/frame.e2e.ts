import { existsSync, mkdirSync, readdirSync, readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PelioDriver, toastText } from './harness';

const driver = new PelioDriver();
const files = driver.files;

beforeAll(() => driver.start());
afterAll(() => driver.stop());
driver.retryFromTheSameData();

const headerTitle = (browser: Browser) => browser.execute(() => document.getElementById('book-title')?.textContent);
const isShown = (browser: Browser, id: string) => browser.$(`#${id}`).isDisplayed();

describe('window frame and open pipeline', () => {
  it('starts empty: title, drop zone, no save button', async () => {
    await driver.session([], async (browser) => {
      expect(await browser.getTitle()).toBe('Pelio');
      expect(await headerTitle(browser)).toBe('Drop a book to begin');
      expect(await isShown(browser, 'drop-zone')).toBe(true);
      expect(await isShown(browser, 'btn-add-lib')).toBe(false);
      expect(await browser.$$('#drop-zone [data-action="openFileOfType"]').length).toBe(9);
    });
  });

  it('hands a file named on the command line to loadFile', async () => {
    const path = join(files, 'my_great-bookTitle.md');
    writeFileSync(path, '# Hello\n\nSome words.\n');
    await driver.session([path], async (browser) => {
      await browser.waitUntil(async () => (await headerTitle(browser)) === 'My Great Book Title', { timeout: 10_000 });
    });
  });

  it.each([
    ['a file over 200 MiB', 'big.pdf', 'File too large (>200MB). Try a smaller file.'],
    ['a type the reader does not know', 'library.xyz', 'Unsupported file type. Please use PDF, EPUB, TXT or DOCX.'],
    ['a path that cannot be read', 'folder.pdf', 'Could not read file — it may be locked or corrupted.'],
  ])('refuses %s with its message', async (_case, name, message) => {
    const path = join(files, name);
    if (name === 'big.pdf') {
      writeFileSync(path, '');
      truncateSync(path, 200 * 1024 * 1024 + 1);
    } else if (name === 'folder.pdf') {
      mkdirSync(path, { recursive: true });
    } else {
      writeFileSync(path, '{}');
    }
    // The host hands over only the types it opens, so an unknown one reaches
    // the reader the way a drop brings it: straight to loadFile.
    const unknownType = name === 'library.xyz';
    await driver.session(unknownType ? [] : [path], async (browser) => {
      if (unknownType) {
        await browser.execute((fileName: string) => {
          void window.loadFile?.({ name: fileName, size: 2, read: () => Promise.reject(new Error('not read')) } as never);
        }, name);
      }
      expect(await toastText(browser, message)).toBe(message);
      expect(await isShown(browser, 'drop-zone')).toBe(true);
      if (name !== 'folder.pdf') expect(await headerTitle(browser)).toBe('Drop a book to begin');
    });
  });

  it('lays the frame out for wide, narrow and very narrow windows', async () => {
    await driver.session([], async (browser) => {
      const labelShown = () => browser.$('#hl-label-yellow').isDisplayed();
      await browser.setWindowSize(1300, 800);
      await browser.waitUntil(labelShown);
      expect(await isShown(browser, 'panel')).toBe(true);

      await browser.setWindowSize(1000, 800);
      await browser.waitUntil(async () => !(await labelShown()));
      expect(await isShown(browser, 'panel')).toBe(true);

      await browser.setWindowSize(800, 700);
      await browser.waitUntil(async () => !(await isShown(browser, 'panel')));
      expect(await isShown(browser, 'sidebar')).toBe(true);
      await browser.$('#panel-btn').click();
      await browser.waitUntil(() => isShown(browser, 'panel'));

      await browser.setWindowSize(500, 700);
      await browser.waitUntil(async () => !(await isShown(browser, 'sidebar')));
    });
  });

  it('rejects bad commands clearly and keeps serving good ones', async () => {
    await driver.session([], async (browser) => {
      const outcome = await browser.executeAsync((done: (v: string[]) => void) => {
        const results: string[] = [];
        const native = window.PelioNative!;
        const channel = window.webkit!.messageHandlers!.pelio!;
        native
          .invoke('no_such_command')
          .catch((e: Error) => results.push(e.message))
          .then(() => channel.postMessage(42 as unknown as string))
          .catch((e: unknown) => results.push(String(e instanceof Error ? e.message : e)))
          .then(() => native.invoke('take_pending_open_file'))
          .then((value) => results.push(`pending:${String(value)}`))
          .then(() => done(results));
      });
      expect(outcome[0]).toBe('Unknown command: no_such_command');
      expect(outcome[1]).toContain('Malformed message');
      expect(outcome[2]).toBe('pending:null');
    });
  });

  it('keeps pelio_ settings across restarts through the settings file', async () => {
    const settingsFile = join(driver.home, 'data', 'pelio-settings.json');
    await driver.session([], async (browser) => {
      await browser.execute(() => {
        localStorage.setItem('pelio_theme', 'sepia');
        localStorage.setItem('other_key', 'not mirrored');
        sessionStorage.setItem('pelio_session_only', 'x');
      });
      await browser.waitUntil(() => existsSync(settingsFile) && readFileSync(settingsFile, 'utf8').includes('sepia'));
    });
    const saved = JSON.parse(readFileSync(settingsFile, 'utf8')) as Record<string, string>;
    // Earlier journeys of this file leave their own keys (the reading session
    // stored when a window closed); this one adds its theme and nothing else.
    expect(saved.pelio_theme).toBe('sepia');
    expect(Object.keys(saved).filter((key) => !key.startsWith('pelio_'))).toEqual([]);
    expect(saved).not.toHaveProperty('pelio_session_only');
    await driver.session([], async (browser) => {
      expect(await browser.execute(() => localStorage.getItem('pelio_theme'))).toBe('sepia');
    });
  });

  it('keeps a damaged settings file aside and starts with defaults', async () => {
    const dataDir = join(driver.home, 'data');
    mkdirSync(dataDir, { recursive: true });
    writeFileSync(join(dataDir, 'pelio-settings.json'), '{"pelio_theme": ');
    await driver.session([], async (browser) => {
      const message = await browser.waitUntil(
        async () => {
          const text = await browser.execute(() => document.getElementById('toast')?.textContent ?? '');
          return text.startsWith('Settings file was damaged') ? text : false;
        },
        { timeout: 8_000 },
      );
      expect(message).toMatch(/kept as pelio-settings\.json\.corrupt-\d+/);
      expect(await browser.execute(() => localStorage.getItem('pelio_theme'))).toBeNull();
    });
    const aside = readdirSync(dataDir).filter((name) => name.startsWith('pelio-settings.json.corrupt-'));
    expect(aside).toHaveLength(1);
    expect(readFileSync(join(dataDir, aside[0]!), 'utf8')).toBe('{"pelio_theme": ');
  });
});
