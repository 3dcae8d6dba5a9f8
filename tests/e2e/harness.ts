import { spawn, type ChildProcess } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { beforeEach } from 'vitest';
import { remote, type Browser } from 'webdriverio';

export const PELIO_BINARY = resolve(process.env.PELIO_BINARY ?? 'build/pelio');

async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolvePort(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

async function waitForDriver(port: number, driver: ChildProcess): Promise<void> {
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

/** In the page: answers "Skip for now" on every save prompt that appears. */
function skipSavePrompts(): void {
  const skip = () => document.querySelector<HTMLButtonElement>('.save-prompt-layer .save-prompt-skip')?.click();
  new MutationObserver(skip).observe(document.body, { childList: true, subtree: true });
  skip();
}

const FILES_FOLDER = 'files';

/** Makes `target`'s data (all but the journey's own files) a copy of `source`'s. */
function replaceData(target: string, source: string): void {
  for (const name of readdirSync(target)) {
    if (name !== FILES_FOLDER) rmSync(join(target, name), { recursive: true, force: true });
  }
  for (const name of readdirSync(source)) {
    if (name !== FILES_FOLDER) cpSync(join(source, name), join(target, name), { recursive: true });
  }
}

/**
 * One WebKitWebDriver with its own data folder: every Pelio it starts keeps
 * its library and settings under `home` (PELIO_HOME).
 */
export class PelioDriver {
  readonly home: string;
  /** A folder for the documents a journey makes. */
  readonly files: string;
  /** The data folder as the running test found it, for its retry. */
  private readonly dataAtTestStart: string;
  private driver: ChildProcess | null = null;
  private port = 0;

  constructor() {
    this.home = mkdtempSync(join(tmpdir(), 'pelio-e2e-'));
    this.files = join(this.home, FILES_FOLDER);
    mkdirSync(this.files, { recursive: true });
    // The first-start keyboard tip has been seen: it would take the place of the messages journeys wait for.
    mkdirSync(join(this.home, 'data'), { recursive: true });
    writeFileSync(join(this.home, 'data', 'pelio-settings.json'), JSON.stringify({ pelio_seen: '1' }));
    this.dataAtTestStart = mkdtempSync(join(tmpdir(), 'pelio-e2e-data-'));
  }

  /**
   * A test that is run again after a failure starts from the data its first
   * attempt found, not from what that attempt stored (a highlight, a library
   * record). Only for files whose tests start and end their own sessions:
   * no Pelio may be running while the folder is put back.
   */
  retryFromTheSameData(): void {
    beforeEach(({ task }) => {
      if ((task.result?.retryCount ?? 0) === 0) replaceData(this.dataAtTestStart, this.home);
      else replaceData(this.home, this.dataAtTestStart);
    });
  }

  async start(): Promise<void> {
    this.port = await freePort();
    this.driver = spawn('WebKitWebDriver', [`--port=${this.port}`], {
      env: { ...process.env, PELIO_HOME: this.home, GTK_A11Y: 'none', NO_AT_BRIDGE: '1' },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    await waitForDriver(this.port, this.driver);
  }

  /**
   * Starts Pelio with these arguments and waits for its page to be ready.
   * Unless `keepSavePrompt` is set, the library's save prompt is answered
   * "Skip for now" whenever it appears, as a user not saving would.
   */
  async launch(
    args: string[] = [],
    size?: { width: number; height: number },
    { keepSavePrompt = false }: { keepSavePrompt?: boolean } = {},
  ): Promise<Browser> {
    const browser = await remote({
      hostname: '127.0.0.1',
      port: this.port,
      logLevel: 'warn',
      connectionRetryCount: 0,
      capabilities: {
        browserName: 'Pelio',
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary: PELIO_BINARY, args: ['--automation', ...args] },
      } as WebdriverIO.Capabilities,
    });
    if (size) await browser.setWindowSize(size.width, size.height);
    await browser.waitUntil(async () => (await browser.execute(() => document.readyState)) === 'complete', {
      timeout: 30_000,
    });
    await browser.waitUntil(async () => browser.execute(() => typeof window.loadFile === 'function'), {
      timeout: 30_000,
    });
    if (!keepSavePrompt) await browser.execute(skipSavePrompts);
    return browser;
  }

  /** Runs one Pelio session for `run` and always ends it. */
  async session(
    args: string[],
    run: (browser: Browser) => Promise<void>,
    size?: { width: number; height: number },
  ): Promise<void> {
    const browser = await this.launch(args, size);
    try {
      await run(browser);
    } finally {
      await browser.deleteSession().catch((error: unknown) => console.error('ending the session failed:', error));
    }
  }

  async stop(): Promise<void> {
    this.driver?.kill('SIGTERM');
    this.driver = null;
    rmSync(this.home, { recursive: true, force: true });
    rmSync(this.dataAtTestStart, { recursive: true, force: true });
  }
}

/** The text of the notification toast once it shows `expected` (or the last text seen). */
export async function toastText(browser: Browser, expected: string): Promise<string> {
  let text = '';
  await browser
    .waitUntil(
      async () => {
        text = await browser.execute(() => document.getElementById('toast')?.textContent ?? '');
        return text === expected;
      },
      { timeout: 8_000, interval: 100 },
    )
    .catch(() => undefined);
  return text;
}

type Platform = NonNullable<Window['__pelioPlatform']>;

/**
 * Runs a step in the page with its storage layer (automation sessions only).
 * The step travels as the driver's script (the page's policy forbids
 * evaluating text); its result comes back as JSON.
 */
export async function inPage<T, A = null>(
  browser: Browser,
  step: (p: Platform, arg: A) => T | Promise<T>,
  arg?: A,
): Promise<T> {
  const script = `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (${step.toString()})(window.__pelioPlatform, arguments[0]))
      .then((ok) => done({ ok: ok === undefined ? null : ok }), (error) => done({ error: String(error && error.message || error) }));`;
  const answer = (await browser.executeAsync(script, arg ?? null)) as { ok: T } | { error: string };
  if ('error' in answer) throw new Error(answer.error);
  return answer.ok;
}

/** A left click in the middle of the element, with the mouse. */
export async function clickOn(browser: Browser, selector: string): Promise<void> {
  await browser.$(selector).waitForDisplayed({ timeout: 10_000 });
  const { x, y, width, height } = await browser.execute((wanted: string) => {
    const rect = document.querySelector(wanted)!.getBoundingClientRect();
    return { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
  }, selector);
  await browser.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', origin: 'viewport', x: Math.round(x + width / 2), y: Math.round(y + height / 2) },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await browser.releaseActions();
}
