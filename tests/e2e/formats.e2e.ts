import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { solidPng, zipArchive } from './fixture-files';
import { inPage, PelioDriver } from './harness';

const driver = new PelioDriver();

beforeAll(() => driver.start());
afterAll(() => driver.stop());

type Rgb = [number, number, number];
const RED: Rgb = [220, 30, 30];
const BLUE: Rgb = [30, 40, 220];
const GREEN: Rgb = [30, 200, 40];

// ---- fixtures -------------------------------------------------------------

const prose = (words: number, word: string) => Array.from({ length: words }, (_, i) => (i % 12 === 11 ? `${word}.` : word)).join(' ');

/** PalmDOC input that only copies: bytes 0x09-0x7F stand for themselves, others travel in one-byte runs. */
function palmDocLiteral(bytes: Buffer): Buffer {
  const out: number[] = [];
  for (const b of bytes) {
    if (b >= 0x09 && b <= 0x7f) out.push(b);
    else out.push(0x01, b);
  }
  return Buffer.from(out);
}

const u16 = (n: number) => Buffer.from([n >> 8, n & 0xff]);
const u32 = (n: number) => {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(n >>> 0);
  return b;
};

/** A MOBI book: UTF-8 HTML in 4 KB PalmDOC records, EXTH title and author, and a cover image record. */
function mobiBook(html: string, exth: { title: string; author: string }, cover: Buffer): Buffer {
  const text = Buffer.from(html, 'utf8');
  const records: Buffer[] = [];
  for (let at = 0; at < text.length; at += 4096) records.push(palmDocLiteral(text.subarray(at, at + 4096)));
  const exthRecords = [
    [503, Buffer.from(exth.title, 'utf8')],
    [100, Buffer.from(exth.author, 'utf8')],
    [201, u32(0)],
  ] as const;
  const exthBody = Buffer.concat(exthRecords.map(([type, data]) => Buffer.concat([u32(type), u32(8 + data.length), data])));
  const header = Buffer.alloc(16 + 0xe8);
  header.writeUInt16BE(2, 0); // PalmDOC
  header.writeUInt32BE(text.length, 4);
  header.writeUInt16BE(records.length, 8);
  header.writeUInt16BE(4096, 10);
  header.write('MOBI', 16, 'latin1');
  header.writeUInt32BE(0xe8, 20);
  header.writeUInt32BE(2, 24);
  header.writeUInt32BE(65001, 28);
  header.writeUInt32BE(6, 36);
  header.writeUInt32BE(1 + records.length, 108); // first image record
  header.writeUInt32BE(0x40, 128); // EXTH present
  const record0 = Buffer.concat([header, Buffer.from('EXTH', 'latin1'), u32(12 + exthBody.length), u32(3), exthBody]);
  const all = [record0, ...records, cover];
  const head = Buffer.alloc(78);
  head.write('Lighthouse', 0, 'latin1');
  head.write('BOOKMOBI', 60, 'latin1');
  head.writeUInt16BE(all.length, 76);
  let offset = 78 + 8 * all.length + 2;
  const table = all.map((record, i) => {
    const entry = Buffer.concat([u32(offset), u32(i * 2)]);
    offset += record.length;
    return entry;
  });
  return Buffer.concat([head, ...table, u16(0), ...all]);
}

function fictionBook(cover: Buffer): string {
  const section = (title: string, words: string) =>
    `<section><title><p>${title}</p></title><p>${prose(400, words)}</p><poem><stanza><v>The tide comes in</v><v>the tide goes out</v></stanza></poem></section>`;
  return `<?xml version="1.0" encoding="UTF-8"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<description><title-info><author><first-name>Mara</first-name><last-name>Vale</last-name></author>
<book-title>Songs of the Shore</book-title><coverpage><image l:href="#cover.png"/></coverpage></title-info></description>
<body>${section('PART ONE', 'shore')}${section('PART TWO', 'harbour')}</body>
<binary id="cover.png" content-type="image/png">${cover.toString('base64')}</binary>
</FictionBook>`;
}

// ---- page helpers ---------------------------------------------------------

/** Waits until the first page is shown (`shown` in the text viewer) with this page total. */
async function waitOpened(browser: Browser, total: string, shown: string): Promise<void> {
  await browser.waitUntil(
    () =>
      browser.execute(
        (pages: string, selector: string) =>
          !document.getElementById('loading-overlay')!.classList.contains('visible') &&
          document.getElementById('page-total')!.textContent === pages &&
          document.querySelector(`#txt-viewer ${selector}`) !== null,
        total,
        shown,
      ),
    { timeout: 20_000 },
  ).catch(async () => {
    const seen = await browser.execute(() => document.getElementById('page-total')!.textContent);
    throw new Error(`never opened with ${total} pages (showing ${seen})`);
  });
}

async function saveFromPrompt(browser: Browser): Promise<void> {
  const save = await browser.$('.save-prompt .dialog-btn-primary');
  await save.waitForDisplayed({ timeout: 30_000 });
  await save.click();
  await browser.waitUntil(() => inPage(browser, (p) => p.state._libId !== null), { timeout: 10_000 });
}

/** The colour at the centre of an image given by URL, drawn by the page. */
function centreColour(browser: Browser, url: string): Promise<Rgb> {
  return browser.executeAsync((src: string, done: (rgb: Rgb) => void) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      const d = context.getImageData(image.naturalWidth >> 1, image.naturalHeight >> 1, 1, 1).data;
      done([d[0]!, d[1]!, d[2]!]);
    };
    image.onerror = () => done([-1, -1, -1]);
    image.src = src;
  }, url);
}

function expectColour(actual: Rgb, expected: Rgb): void {
  actual.forEach((channel, i) => expect(Math.abs(channel - expected[i]!)).toBeLessThan(24));
}

/** The open book's library record once the save has written it. */
async function savedRecord(browser: Browser) {
  const id = await inPage(browser, (p) => p.state._libId);
  const read = () => inPage(browser, (p, recordId) => p.libGet(recordId!), id);
  await browser.waitUntil(async () => (await read()) !== null, { timeout: 10_000, timeoutMsg: 'record never written' });
  return read();
}

async function session(file: string, bytes: Buffer | string, run: (browser: Browser) => Promise<void>) {
  const path = join(driver.files, file);
  writeFileSync(path, bytes);
  const browser = await driver.launch([path], { width: 1300, height: 900 }, { keepSavePrompt: true });
  try {
    await run(browser);
  } finally {
    await browser.deleteSession();
  }
}

const headerTitle = (browser: Browser) => browser.execute(() => document.getElementById('book-title')!.textContent);
const viewerText = (browser: Browser) => browser.execute(() => document.getElementById('txt-viewer')!.textContent ?? '');

describe('MOBI, FictionBook and comic books', () => {
  it('open as pages, turn, and are saved to the library with their own covers', async () => {
    // MOBI: the book's own title, blocks on lines of their own, two text pages.
    const html = `<html><body><h1>Chapter 1</h1><p>${prose(500, 'lamp')}</p><mbp:pagebreak/><h1>Chapter 2</h1><p>${prose(500, 'fog')}</p></body></html>`;
    await session('lighthouse.mobi', mobiBook(html, { title: 'The Lighthouse Keeper', author: 'Ann Writer' }, solidPng(60, 84, RED)), async (browser) => {
      await waitOpened(browser, '/ 2', '.txt-nav-label');
      expect(await headerTitle(browser)).toBe('The Lighthouse Keeper');
      const fullText = await inPage(browser, (p) => p.state.fullText);
      expect(fullText.startsWith('Chapter 1\n\nlamp lamp')).toBe(true);
      expect(fullText).toContain('lamp\n\nChapter 2\n\nfog');
      // Keys never turn a page behind the save prompt: answer it first.
      await saveFromPrompt(browser);
      await browser.keys('ArrowRight');
      await browser.waitUntil(async () => (await browser.$('#page-input').getValue()) === '2');
      expect(await viewerText(browser)).toContain('fog fog');
      const record = await savedRecord(browser);
      expect(record).toMatchObject({ fileType: 'mobi', title: 'The Lighthouse Keeper', author: 'Ann Writer' });
      expectColour(await centreColour(browser, record!.cover!), RED);
    });

    // FictionBook: title from the description, verse kept, cover from its binary.
    await session('shore.fb2', fictionBook(solidPng(40, 56, BLUE)), async (browser) => {
      // The lines before the first part make a title page; each part starts a page.
      await waitOpened(browser, '/ 3', '.txt-nav-label');
      expect(await headerTitle(browser)).toBe('Songs of the Shore');
      const titlePage = await viewerText(browser);
      expect(titlePage).toContain('Songs of the Shore');
      expect(titlePage).not.toContain('PART ONE');
      await saveFromPrompt(browser);
      await browser.keys('ArrowRight');
      await browser.waitUntil(async () => (await browser.$('#page-input').getValue()) === '2');
      const text = await viewerText(browser);
      expect(text).toContain('PART ONE');
      expect(text).toContain('The tide comes in');
      expect(text).not.toContain('PART TWO');
      expect(text).not.toContain('iVBOR'); // the cover's base64 is never text
      const record = await savedRecord(browser);
      expect(record).toMatchObject({ fileType: 'fb2', author: 'Mara Vale' });
      expectColour(await centreColour(browser, record!.cover!), BLUE);
    });

    // Comic: pages in natural order, quick turns each move a page, the first page is the cover.
    const comic = zipArchive([
      ['10.png', solidPng(300, 420, BLUE)],
      ['2.png', solidPng(300, 420, RED)],
      ['1.png', solidPng(300, 420, GREEN)],
      ['__MACOSX/._1.png', 'resource fork'],
      ['notes.txt', 'not a page'],
    ]);
    await session('harbour.cbz', comic, async (browser) => {
      await waitOpened(browser, '/ 3', '.comic-page img');
      const shownPage = () =>
        browser.execute(() => document.querySelector<HTMLImageElement>('#txt-viewer .comic-page img')?.src ?? '');
      await browser.waitUntil(async () => (await shownPage()).endsWith('/1'));
      expectColour(await centreColour(browser, await shownPage()), GREEN);
      expect(await inPage(browser, (p) => p.state.fileType)).toBe('cbz');
      await browser.waitUntil(() => inPage(browser, (p) => p.state._cbzCoverDataUrl !== null));
      await saveFromPrompt(browser);

      await browser.keys(['ArrowRight']);
      await browser.keys(['ArrowRight']);
      await browser.waitUntil(async () => (await shownPage()).endsWith('/3'), { timeoutMsg: 'two turns did not reach page 3' });
      expect(await browser.$('#page-input').getValue()).toBe('3');
      expectColour(await centreColour(browser, await shownPage()), BLUE);
      const record = await savedRecord(browser);
      expect(record).toMatchObject({ fileType: 'cbz', totalPages: 3 });
      expectColour(await centreColour(browser, record!.cover!), GREEN);
    });
  }, 180_000); // three books opened and saved, one window each
});
