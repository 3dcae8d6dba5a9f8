import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PelioDriver, clickOn, inPage, toastText } from './harness';

const sender = new PelioDriver();
const receiver = new PelioDriver();
sender.retryFromTheSameData();
receiver.retryFromTheSameData();
const shots = process.env.PELIO_SHOTS;
const desktop = mkdtempSync(join(tmpdir(), 'pelio-e2e-desktop-'));
const opened = join(desktop, 'opened-urls.txt');

/** "The browser" of this journey's desktop: a script, registered for https, that writes down what it is asked to open. */
function registerFakeBrowser(): void {
  const script = join(desktop, 'fake-browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(desktop, 'data', 'applications'), { recursive: true });
  mkdirSync(join(desktop, 'config'), { recursive: true });
  writeFileSync(
    join(desktop, 'data', 'applications', 'pelio-fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  writeFileSync(join(desktop, 'config', 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/https=pelio-fake-browser.desktop\n');
  process.env.XDG_DATA_HOME = join(desktop, 'data');
  process.env.XDG_CONFIG_HOME = join(desktop, 'config');
}

beforeAll(async () => {
  registerFakeBrowser();
  await sender.start();
  await receiver.start();
});
afterAll(async () => {
  await sender.stop();
  await receiver.stop();
  rmSync(desktop, { recursive: true, force: true });
});

describe('a book shared as a .pel bundle', () => {
  it('is exported through the menu, opened elsewhere in a sandbox, integrated and kept', async () => {
    const bookPath = join(sender.files, 'Sea Notes.md');
    writeFileSync(bookPath, `# Sea Notes\n\n${'The whale swam far out to sea. '.repeat(200)}\n`);
    let bundlePath = '';

    await sender.session([bookPath], async (browser) => {
      await browser.waitUntil(() => inPage(browser, (p) => Boolean(p.state.currentAB && p.state._contentHash)), { timeout: 15_000 });
      await inPage(browser, (p) => {
        const key = p.getBestBookKey();
        p.state.highlights = [
          { id: 1, bookKey: key, text: 'The whale swam far out to sea.', color: 'teal', page: 1, note: 'sender note' },
          { id: 2, text: 'A highlight without a key', color: 'rose', page: 1 },
          { id: 3, bookKey: 'another-book', text: 'Not this book', color: 'yellow', page: 1 },
        ];
        p.state.bookmarks = [{ id: 4, bookKey: key, label: 'Start', page: 1, fileType: 'md' }];
        p.persist();
      });
      await clickOn(browser, '#menu-btn');
      await clickOn(browser, '#menu-export-pel');
      let toast = '';
      await browser.waitUntil(async () => (toast = await browser.execute(() => document.getElementById('toast')?.textContent ?? '')).startsWith('Exported'), {
        timeout: 15_000,
      });
      expect(toast).toMatch(/^Exported sea-notes\.pel \(\d+KB\) ✓$/);
      const downloads = join(sender.home, 'downloads');
      bundlePath = join(downloads, 'sea-notes.pel');
      expect(readdirSync(downloads)).toContain('sea-notes.pel');
    });

    await receiver.session([bundlePath], async (browser) => {
      const banner = await browser.$('#pel-sandbox-banner');
      await banner.waitForDisplayed({ timeout: 15_000 });
      expect(await banner.getText()).toContain('Shared annotations from "Sea Notes"');
      expect(await banner.getText()).toContain('2 highlights · 1 bookmark · Shown in teal — not saved to your library');
      expect(await inPage(browser, (p) => [p.state.fileName, p.state._pendingPelSource, p.state.highlights.length])).toEqual([
        'Sea Notes.md',
        'Sea Notes',
        0,
      ]);
      await clickOn(browser, '#pel-banner-view');
      await (await browser.$('.note-item.note-sandboxed')).waitForDisplayed();
      if (shots) await browser.saveScreenshot(join(shots, 'bundle-sandbox.png'));

      await clickOn(browser, '#pel-banner-integrate');
      const question = await browser.$('.confirm-msg');
      expect(await question.getText()).toContain('Integrate 2 highlights and 1 bookmark from "Sea Notes" into your library?');
      await clickOn(browser, '.confirm-box .dialog-btn-primary');
      expect(await toastText(browser, 'Integrated 2 highlights and 1 bookmarks ✓')).toBe('Integrated 2 highlights and 1 bookmarks ✓');
      expect(await browser.$('#pel-sandbox-banner').isExisting()).toBe(false);

      // Sharing the reading: the view shows the text, X's compose page gets exactly that text.
      await browser.keys(['Control', 'k']);
      await (await browser.$('#palette-input')).waitForDisplayed();
      // One key at a time: a letter pressed twice in one sequence can arrive once.
      for (const key of 'share options') await browser.keys(key);
      await browser.keys('Enter');
      const preview = await browser.$('#share-preview');
      await preview.waitForDisplayed();
      const text = await preview.getText();
      expect(text).toMatch(/^📖 \d+% through "Sea Notes" \(1k words\) — reading with Pelio Reader$/);
      if (shots) await browser.saveScreenshot(join(shots, 'share-modal.png'));
      await clickOn(browser, '#share-to-x');
      await browser.waitUntil(() => existsSync(opened), { timeout: 15_000 });
      const url = new URL(readFileSync(opened, 'utf8').trim());
      expect(url.origin + url.pathname).toBe('https://x.com/intent/tweet');
      expect(url.searchParams.get('text')).toBe(text);
    }, { width: 1400, height: 900 });

    await receiver.session([], async (browser) => {
      const kept = await inPage(browser, (p) =>
        (p.state.highlights as { text: string; _integratedFrom?: string }[]).map((h) => [h.text, h._integratedFrom]),
      );
      expect(kept).toEqual([
        ['The whale swam far out to sea.', 'Sea Notes'],
        ['A highlight without a key', 'Sea Notes'],
      ]);
      expect(await inPage(browser, (p) => p.state.bookmarks.length)).toBe(1);
    });
    expect(existsSync(bundlePath)).toBe(true);
  });
});
