// Linking Google Drive from the real window: the desktop opens the sign-in
// address in "the browser" (a script registered for http and https in this
// journey's own mimeapps.list that follows the provider's redirect with
// curl), the loopback listener catches the code, core exchanges it with the
// fake token service of tests/core/cloud and syncs with the fake Drive.
// Run inside tests/core/cloud/with-keyring.sh (tests/e2e/run.sh does so).
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PELIO_BINARY, PelioDriver } from './harness';

const FAKE_SERVER = resolve(PELIO_BINARY, '..', 'tests/core/cloud/pelio_fake_cloud_server');
const desktop = mkdtempSync(join(tmpdir(), 'pelio-e2e-desktop-'));
const driver = new PelioDriver();
// A second installation of the same user, linked to the same Drive.
const secondDriver = new PelioDriver();
let server: ChildProcess;
let origin = '';

interface RemoteFile {
  name: string;
  parents: string[];
  content: string;
}

/** A browser for the desktop: asks the provider, follows its redirect to the loopback address. */
function registerFakeBrowser(): void {
  const script = join(desktop, 'fake-browser.sh');
  writeFileSync(
    script,
    '#!/bin/sh\nnext=$(curl -s -o /dev/null -w "%{redirect_url}" "$1")\n[ -n "$next" ] && curl -s -o /dev/null "$next"\nexit 0\n',
  );
  chmodSync(script, 0o755);
  mkdirSync(join(desktop, 'data', 'applications'), { recursive: true });
  mkdirSync(join(desktop, 'config'), { recursive: true });
  writeFileSync(
    join(desktop, 'data', 'applications', 'pelio-fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(desktop, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=pelio-fake-browser.desktop\nx-scheme-handler/https=pelio-fake-browser.desktop\n',
  );
  process.env.XDG_DATA_HOME = join(desktop, 'data');
  process.env.XDG_CONFIG_HOME = join(desktop, 'config');
}

async function startServer(): Promise<string> {
  server = spawn(FAKE_SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolveOrigin, reject) => {
    server.once('error', reject);
    server.stdout!.once('data', (chunk: Buffer) => resolveOrigin(chunk.toString().trim()));
  });
}

const remoteFiles = async (): Promise<RemoteFile[]> => (await fetch(`${origin}/_test/files`)).json() as Promise<RemoteFile[]>;

function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

function writeSettings(home: string, settings: Record<string, string>): void {
  mkdirSync(join(home, 'data'), { recursive: true });
  const services = Object.fromEntries(
    ['auth_origin', 'token_origin', 'api_origin'].map((field) => [`pelio_cloud_gdrive_${field}`, origin]),
  );
  writeFileSync(join(home, 'data', 'pelio-settings.json'), JSON.stringify({ ...services, pelio_cloud_allow_loopback_http: '1', ...settings }));
}

const storedHighlights = (home: string): { id: number; text: string }[] => {
  const settings = JSON.parse(readFileSync(join(home, 'data', 'pelio-settings.json'), 'utf8')) as Record<string, string>;
  return JSON.parse(settings.pelio_highlights ?? '[]') as { id: number; text: string }[];
};

beforeAll(async () => {
  registerFakeBrowser();
  origin = await startServer();
  writeSettings(driver.home, { pelio_highlights: JSON.stringify([{ id: 7, text: 'A marked line' }]) });
  writeSettings(secondDriver.home, { pelio_highlights: JSON.stringify([{ id: 9, text: 'A line of the second desk' }]) });
  await driver.start();
  await secondDriver.start();
});
afterAll(async () => {
  await driver.stop();
  await secondDriver.stop();
  server?.stdin?.end();
  rmSync(desktop, { recursive: true, force: true });
});

describe('cloud sign-in through the system browser', () => {
  it('links Google Drive, mirrors the backup into Pelio/library.pelio and leaves no token behind', async () => {
    await driver.session([], async (browser) => {
      await browser.execute(() => void window.pelioCloudConnect?.('gdrive'));
      await browser.waitUntil(
        async () => {
          const files = await remoteFiles();
          return files.some((file) => file.name === 'library.pelio');
        },
        { timeout: 30_000, interval: 250, timeoutMsg: 'no library.pelio reached the fake Drive' },
      );
      const files = await remoteFiles();
      const folder = files.find((file) => file.name === 'Pelio');
      const backup = files.find((file) => file.name === 'library.pelio')!;
      expect(folder).toBeDefined();
      expect(backup.parents).toEqual([(folder as unknown as { id: string }).id]);
      const document = JSON.parse(backup.content) as { _pelio: unknown; highlights: { text: string }[] };
      expect(document._pelio).toBeTruthy();
      expect(document.highlights.map((h) => h.text)).toEqual(['A marked line']);
    });

    for (const path of [...filesUnder(driver.home), ...filesUnder(resolve('frontend/dist'))]) {
      const text = readFileSync(path, 'latin1');
      expect(text.includes('refresh-1') || /access-\d/.test(text), path).toBe(false);
    }
  });

  it("a second installation linked from the backup view pulls the first one's highlight and keeps its own", async () => {
    await secondDriver.session([], async (browser) => {
      await (await browser.$('#menu-btn')).click();
      await (await browser.$('#menu-backup')).click();
      const connect = await browser.$('#cloud-gdrive-btn');
      await connect.waitForDisplayed({ timeout: 5_000 });
      expect(await connect.getText()).toBe('Connect Google Drive');
      await connect.click();
      const status = await browser.$('#cloud-sync-status');
      await browser.waitUntil(async () => (await status.getText()).startsWith('✓ Synced'), {
        timeout: 30_000,
        interval: 250,
        timeoutMsg: 'the second installation did not sync',
      });
      expect(await (await browser.$('#cloud-sync-badge')).getText()).toBe('· Google Drive');
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'cloud-synced.png'));
    });
    expect(storedHighlights(secondDriver.home).map((h) => h.text)).toEqual(['A line of the second desk', 'A marked line']);
    const backup = (await remoteFiles()).find((file) => file.name === 'library.pelio')!;
    const pushed = JSON.parse(backup.content) as { highlights: { text: string }[] };
    expect(pushed.highlights.map((h) => h.text)).toEqual(['A line of the second desk', 'A marked line']);
  });
});
