import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PelioDriver } from './harness';

const driver = new PelioDriver();
let server: Server;
let origin = '';
let browser: Browser;

beforeAll(async () => {
  server = createServer((request, response) => {
    if (request.url === '/slow') {
      setTimeout(() => response.end('late'), 5000);
      return;
    }
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => {
      response.setHeader('X-Echo-Method', request.method ?? '');
      response.setHeader('X-Echo-Header', String(request.headers['x-pelio-test'] ?? ''));
      response.end(Buffer.concat(chunks));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  await driver.start();
  browser = await driver.launch();
});
afterAll(async () => {
  await browser?.deleteSession();
  await driver.stop();
  server.close();
});

describe('outside HTTP through the host', () => {
  it('sends method, headers and body unchanged and returns the answer', async () => {
    const answer = await browser.executeAsync((base: string, done: (v: unknown) => void) => {
      window
        .PelioNative!.fetch(`${base}/echo`, { method: 'PUT', headers: { 'X-Pelio-Test': 'yes' }, body: 'päge' })
        .then(async (r) => done([r.status, r.url, r.headers.get('x-echo-method'), r.headers.get('x-echo-header'), await r.text()]))
        .catch((e: Error) => done(e.message));
    }, origin);
    expect(answer).toEqual([200, `${origin}/echo`, 'PUT', 'yes', 'päge']);
  });

  it('cancels a request with "Request cancelled"', async () => {
    const outcome = await browser.executeAsync((base: string, done: (v: unknown) => void) => {
      const controller = new AbortController();
      const started = Date.now();
      window
        .PelioNative!.fetch(`${base}/slow`, { signal: controller.signal })
        .then(() => done('finished'))
        .catch((e: Error) => done([e.message, Date.now() - started < 3000]));
      setTimeout(() => controller.abort(), 300);
    }, origin);
    expect(outcome).toEqual(['Request cancelled', true]);
  });

  it('refuses to open anything but http, https and mailto addresses', async () => {
    const message = await browser.executeAsync((done: (v: string) => void) => {
      window.PelioNative!.openUrl('file:///etc/passwd').then(() => done('opened'), (e: Error) => done(e.message));
    });
    expect(message).toBe('Only http, https and mailto addresses can be opened');
  });
});

describe('command answers', () => {
  it('a large answer reaches the page whole, awkward text included', async () => {
    const title = `"quoted" \\ ${'ünïcödé ✓ '.repeat(40_000)} end`;
    const answer = await browser.executeAsync((text: string, done: (v: unknown) => void) => {
      void (async () => {
        await window.PelioNative!.invoke('lib_put', { record: { id: 'big', name: 'big.txt', title: text } });
        const record = (await window.PelioNative!.invoke('lib_get', { id: 'big' })) as { title: string };
        await window.PelioNative!.invoke('lib_delete', { id: 'big' });
        done({ same: record.title === text, length: record.title.length });
      })();
    }, title);
    expect(answer).toEqual({ same: true, length: title.length });
  });
});
