import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makePdf } from './fixture-files';
import { PelioDriver, toastText } from './harness';

const driver = new PelioDriver();
const files = driver.files;
// The desktop settings reach the window through the WebDriver server: they are made before it starts.
const printRecord = registerFakePdfViewer();

beforeAll(() => driver.start());
afterAll(() => driver.stop());
driver.retryFromTheSameData();

const openIn = (path: string, run: (browser: Browser) => Promise<void>) =>
  driver.session([path], run, { width: 1400, height: 900 });


/** Three text pages of 600 words; "beacon" on every page, two phrases near the top of page 1. */
function threePageText(): string {
  const filler = 'alpha bravo charlie delta echo foxtrot golf hotel india beacon'.split(' ');
  const words = Array.from({ length: 1750 }, (_, i) => filler[i % filler.length]!);
  const text = words.join(' ');
  return `The lighthouse keeper counted seven ships at dawn. A quiet harbour at night.\n\n${text}\n`;
}

/**
 * Drags the mouse over `phrase` inside `scope`, as a reader selects text:
 * from the left edge of its first character to the right edge of its last.
 */
async function dragSelect(browser: Browser, scope: string, phrase: string): Promise<string> {
  const points = await browser.execute(
    (sel: string, wanted: string) => {
      const root = document.querySelector(sel)!;
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      const nodes: Text[] = [];
      let joined = '';
      for (let n = walker.nextNode(); n; n = walker.nextNode()) nodes.push(n as Text);
      const starts = nodes.map((n) => {
        const at = joined.length;
        joined += n.data;
        return at;
      });
      const at = joined.indexOf(wanted);
      if (at < 0) return null;
      const locate = (offset: number) => {
        let i = 0;
        while (i + 1 < starts.length && starts[i + 1]! <= offset) i++;
        return { node: nodes[i]!, offset: offset - starts[i]! };
      };
      const rectOf = (offset: number) => {
        const { node, offset: local } = locate(offset);
        const range = document.createRange();
        range.setStart(node, local);
        range.setEnd(node, local + 1);
        return range.getBoundingClientRect();
      };
      locate(at).node.parentElement!.scrollIntoView({ block: 'center' });
      const first = rectOf(at);
      const last = rectOf(at + wanted.length - 1);
      return { x1: first.left + 1, y1: first.top + first.height / 2, x2: last.right - 1, y2: last.top + last.height / 2 };
    },
    scope,
    phrase,
  );
  if (!points) throw new Error(`"${phrase}" not found in ${scope}`);
  // The selection as the reader receives it at the release: an armed note
  // mode then opens its input dialog, whose field takes the focus (and with
  // it the page's selection) at a moment that varies with the machine's load.
  await browser.execute(() => {
    const seen = window as unknown as { selectedAtRelease?: string };
    delete seen.selectedAtRelease;
    window.addEventListener('mouseup', () => (seen.selectedAtRelease = window.getSelection()?.toString().trim() ?? ''), {
      capture: true,
      once: true,
    });
  });
  await browser.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', origin: 'viewport', x: Math.round(points.x1), y: Math.round(points.y1) },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerMove', origin: 'viewport', x: Math.round(points.x2), y: Math.round(points.y2), duration: 100 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await browser.releaseActions();
  return browser.execute(() => (window as unknown as { selectedAtRelease?: string }).selectedAtRelease ?? '');
}

const marks = (browser: Browser, selector: string) =>
  browser.execute((sel: string) => [...document.querySelectorAll(sel)].map((m) => m.textContent ?? ''), selector);
const joinedMarks = async (browser: Browser, selector: string) => (await marks(browser, selector)).join('');
const noteItems = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('#notes-list .note-item')].map((item) => [
      item.querySelector('.note-text')?.textContent ?? '',
      item.querySelector('.note-meta')?.textContent ?? '',
    ]),
  );
const pageLabel = (browser: Browser) => browser.execute(() => document.querySelector('.txt-nav-label')?.textContent ?? '');

async function waitFor(browser: Browser, check: () => Promise<boolean>, message: string) {
  await browser.waitUntil(check, { timeout: 10_000, interval: 100, timeoutMsg: message });
}

async function waitForTextPage(browser: Browser, label: string) {
  await waitFor(
    browser,
    async () =>
      (await browser.execute(() => !document.getElementById('loading-overlay')!.classList.contains('visible'))) &&
      (await pageLabel(browser)) === label,
    `text page never showed "${label}"`,
  );
}

async function click(browser: Browser, selector: string) {
  await (await browser.$(selector)).click();
}

/** Answers the input dialog. */
async function answerInput(browser: Browser, text: string) {
  const field = await browser.$('#input-layer-field');
  await field.waitForDisplayed({ timeout: 5_000 });
  await field.clearValue();
  if (text) await field.setValue(text);
  await click(browser, '#input-layer .dialog-btn-primary');
}

/** The search box has no control of its own in the frame yet; a button naming its action opens it. */
async function openSearchBox(browser: Browser) {
  await browser.execute(() => {
    const button = document.createElement('button');
    button.id = 'test-open-search';
    button.dataset.action = 'openSearch';
    button.textContent = 'Search';
    button.style.cssText = 'position:fixed;left:0;bottom:0;z-index:99999';
    document.body.append(button);
  });
  await click(browser, '#test-open-search');
  await (await browser.$('#search-input')).waitForDisplayed({ timeout: 5_000 });
}

describe('highlights, notes, bookmarks and search', () => {
  it('on text pages: highlight, note, bookmark and search, surviving a page turn and a restart', async () => {
    const path = join(files, 'harbour.txt');
    writeFileSync(path, threePageText());

    await openIn(path, async (browser) => {
      await waitForTextPage(browser, 'Page 1 of 3');
      await click(browser, '.panel-tab[data-arg="notes"]');

      // A selection shows the toolbar; its colour button highlights the phrase.
      expect(await dragSelect(browser, '#txt-viewer', 'seven ships at dawn')).toBe('seven ships at dawn');
      await (await browser.$('#sel-toolbar')).waitForDisplayed({ timeout: 5_000 });
      await click(browser, '#sel-toolbar [data-arg="teal"]');
      expect(await toastText(browser, 'Highlighted: Evidence')).toBe('Highlighted: Evidence');
      let painted = '';
      await waitFor(browser, async () => (painted = await joinedMarks(browser, '.pelio-hl')) === 'seven ships at dawn', 'no teal mark').catch(
        () => expect(painted, 'teal mark').toBe('seven ships at dawn'),
      );
      expect(await browser.execute(() => document.getElementById('sel-toolbar')!.classList.contains('hidden'))).toBe(true);
      // The tag prompt follows the highlight and takes the focus; a reader closes it before selecting again.
      await waitFor(browser, async () => (await browser.$('#tag-prompt')).isDisplayed(), 'no tag prompt');
      await click(browser, '.tag-prompt-close');

      // Note mode armed from the toolbar, then a selection asks for the note.
      await click(browser, '#note-btn');
      expect(await toastText(browser, '📝 Note mode — now select text')).toBe('📝 Note mode — now select text');
      expect(await dragSelect(browser, '#txt-viewer', 'quiet harbour')).toBe('quiet harbour');
      await answerInput(browser, 'calm <b>water</b>');
      expect(await toastText(browser, 'Note added')).toBe('Note added');
      await waitFor(browser, async () => (await joinedMarks(browser, '.pelio-hl')) === 'seven ships at dawnquiet harbour', 'the note is not painted at once');
      const items = await noteItems(browser);
      expect(items.map(([text]) => text)).toEqual(['“quiet harbour”', '“seven ships at dawn”']);
      expect(items[0]![1]).toMatch(/^Page 1 · [A-Z][a-z]{2} \d{1,2} · calm <b>water<\/b>$/);

      // A bookmark on page 2, then away to page 3 and back through the list.
      await click(browser, '.txt-nav-btn[data-action="nextPage"]');
      await waitForTextPage(browser, 'Page 2 of 3');
      await click(browser, '#bookmark-btn');
      await answerInput(browser, 'Second stop');
      expect(await toastText(browser, 'Bookmark added')).toBe('Bookmark added');
      await click(browser, '.txt-nav-btn[data-action="nextPage"]');
      await waitForTextPage(browser, 'Page 3 of 3');
      expect(await browser.execute(() => document.getElementById('bm-section-count')!.textContent)).toBe('(1)');
      await click(browser, '#bm-list .bm-item');
      await waitForTextPage(browser, 'Page 2 of 3');

      // Search: count, marks on the page, and marks again on the next page.
      await openSearchBox(browser);
      await (await browser.$('#search-input')).setValue('Beacon');
      await waitFor(
        browser,
        async () => (await browser.execute(() => document.getElementById('search-count')!.textContent)) === '100 results found',
        'no search count',
      );
      await waitFor(browser, async () => (await marks(browser, '.pelio-search')).length > 10, 'no search marks on page 2');
      await click(browser, '.txt-nav-btn[data-action="nextPage"]');
      await waitForTextPage(browser, 'Page 3 of 3');
      await waitFor(browser, async () => (await marks(browser, '.pelio-search')).length > 10, 'no search marks on page 3');
      expect(new Set(await marks(browser, '.pelio-search'))).toEqual(new Set(['beacon']));

      // Back on page 1 both marks are painted, the note's too.
      await click(browser, '.search-close');
      await click(browser, '.txt-nav-btn[data-action="prevPage"]');
      await waitForTextPage(browser, 'Page 2 of 3');
      await click(browser, '.txt-nav-btn[data-action="prevPage"]');
      await waitForTextPage(browser, 'Page 1 of 3');
      await waitFor(
        browser,
        async () => (await joinedMarks(browser, '.pelio-hl')) === 'seven ships at dawnquiet harbour',
        'marks missing after the page turn',
      );
      expect(await marks(browser, '.pelio-search')).toEqual([]);
    });

    // A restart with the same data folder brings back the marks, the list and the bookmark.
    await openIn(path, async (browser) => {
      await waitFor(browser, async () => (await pageLabel(browser)) !== '', 'no text page after restart');
      if ((await pageLabel(browser)) !== 'Page 1 of 3') {
        await browser.execute(() => {
          const input = document.getElementById('page-input') as HTMLInputElement;
          input.value = '1';
          input.dispatchEvent(new Event('change'));
        });
      }
      await waitForTextPage(browser, 'Page 1 of 3');
      await waitFor(
        browser,
        async () => (await joinedMarks(browser, '.pelio-hl')) === 'seven ships at dawnquiet harbour',
        'marks missing after the restart',
      );
      await click(browser, '.panel-tab[data-arg="notes"]');
      expect((await noteItems(browser)).map(([text]) => text)).toEqual(['“quiet harbour”', '“seven ships at dawn”']);
      expect(await browser.execute(() => [...document.querySelectorAll('#bm-list .bm-label')].map((l) => l.textContent))).toEqual([
        'Second stop',
      ]);

      // The menu's export: CSV of the highlight, the note and the bookmark, copied and saved as a file.
      await click(browser, '#menu-btn');
      await click(browser, '#menu-export');
      await (await browser.$('#export-modal')).waitForDisplayed({ timeout: 5_000 });
      await click(browser, '#export-fmt-csv');
      const csv = await browser.execute(() => (document.getElementById('export-text') as HTMLTextAreaElement).value);
      const rows = csv.trimEnd().split('\n');
      expect(rows[0]).toBe('Type,Category,Page,Text,Note,Tags,Date');
      expect(rows.slice(1).map((row) => row.split(',').slice(0, 5).join(','))).toEqual([
        'Highlight,"Evidence",1,"seven ships at dawn",""',
        'Highlight,"Key idea",1,"quiet harbour","calm <b>water</b>"',
        'Bookmark,,2,"Second stop",',
      ]);
      await click(browser, '#export-copy');
      expect(await toastText(browser, 'Copied to clipboard!')).toBe('Copied to clipboard!');
      await click(browser, '#export-download');
      const saved = join(driver.home, 'downloads', 'harbour-annotations.csv');
      await waitFor(browser, async () => existsSync(saved), 'the export was not saved');
      expect(readFileSync(saved, 'utf8')).toBe(csv);
      await browser.keys('Escape');
      await waitFor(browser, async () => !(await (await browser.$('#export-modal')).isDisplayed()), 'Escape left the export open');
    });
  });

  it('on PDF pages: a phrase on the right-hand page of a spread is recorded and painted on that page; search marks every layer', async () => {
    const path = join(files, 'two_pages.pdf');
    writeFileSync(
      path,
      makePdf({
        pages: [
          ['First page heading', 'Quick brown fox jumps over the lazy dog'],
          ['Second page heading', 'Quick brown fox jumps over the lazy dog'],
        ],
      }),
    );
    await openIn(path, async (browser) => {
      await waitFor(
        browser,
        async () => browser.execute(() => document.querySelectorAll('.pdf-text-layer[data-page="1"] span').length > 0),
        'PDF page never shown',
      );
      await click(browser, '#spread-btn');
      await waitFor(
        browser,
        async () => browser.execute(() => document.querySelectorAll('.pdf-text-layer[data-page="2"] span').length > 0),
        'spread never shown',
      );
      await click(browser, '.panel-tab[data-arg="notes"]');

      expect(await dragSelect(browser, '.pdf-text-layer[data-page="2"]', 'over the lazy dog')).toBe('over the lazy dog');
      await click(browser, '#sel-toolbar [data-arg="rose"]');
      await waitFor(
        browser,
        async () => (await joinedMarks(browser, '.pdf-text-layer[data-page="2"] .pelio-hl')).replace(/\s+/g, ' ').trim() === 'over the lazy dog',
        'no mark on page 2',
      );
      expect(await marks(browser, '.pdf-text-layer[data-page="1"] .pelio-hl')).toEqual([]);
      const [[, meta]] = (await noteItems(browser)) as [[string, string]];
      expect(meta).toMatch(/^Page 2 · /);

      // The tag prompt follows the highlight; the page's margin shows the mark.
      await waitFor(browser, async () => (await browser.$('#tag-prompt')).isDisplayed(), 'no tag prompt');
      await (await browser.$('#tag-input')).setValue('Irony!');
      await browser.keys('Enter');
      await waitFor(
        browser,
        async () => (await browser.execute(() => document.getElementById('tag-chips')!.textContent)) === '#irony×',
        'tag not added',
      );
      expect(await browser.execute(() => document.querySelector('#notes-list .note-tag')?.textContent)).toBe('#irony');
      await click(browser, '.tag-prompt-close');
      await waitFor(
        browser,
        async () =>
          (await browser.execute(() =>
            [...document.querySelectorAll('.pdf-page-view[data-page="2"] .margin-glyph')].map((g) => `${g.textContent} ${(g as HTMLElement).title}`).join('|'),
          )) === '● 1 highlight',
        'no margin mark on page 2',
      );
      expect(await browser.execute(() => document.querySelectorAll('.pdf-page-view[data-page="1"] .margin-glyph').length)).toBe(0);

      // A passage over two lines keeps the blank between them, and is painted.
      expect(await dragSelect(browser, '.pdf-text-layer[data-page="1"]', 'heading Quick brown')).toBe('heading Quick brown');
      await click(browser, '#sel-toolbar [data-arg="teal"]');
      await waitFor(
        browser,
        async () => (await joinedMarks(browser, '.pdf-text-layer[data-page="1"] .pelio-hl')).replace(/\s+/g, ' ').trim() === 'heading Quick brown',
        'no mark over two lines',
      );
      expect((await noteItems(browser)).map(([text]) => text)).toContain('“heading Quick brown”');
      // The new highlight's tag prompt holds the keyboard until it is closed.
      await waitFor(browser, async () => (await browser.$('#tag-prompt')).isDisplayed(), 'no tag prompt for the second highlight');
      await click(browser, '.tag-prompt-close');

      await openSearchBox(browser);
      await (await browser.$('#search-input')).setValue('fox');
      await waitFor(
        browser,
        async () => (await browser.execute(() => document.getElementById('search-count')!.textContent)) === '2 results found',
        'no search count',
      );
      await waitFor(
        browser,
        async () =>
          (await marks(browser, '.pdf-text-layer[data-page="1"] .pelio-search')).length === 1 &&
          (await marks(browser, '.pdf-text-layer[data-page="2"] .pelio-search')).length === 1,
        'search marks missing on a layer',
      );
      expect(await browser.execute(() => [...document.querySelectorAll('.search-result-page')].map((p) => p.textContent))).toEqual([
        'Page ~1',
        'Page ~2',
      ]);

      // The search across the library also looks in the open document.
      await browser.keys(['Escape']);
      await browser.keys(['Control', 'Shift', 'f']);
      await waitFor(browser, async () => (await browser.$('#xsearch-modal')).isDisplayed(), 'no library search');
      await (await browser.$('#xsearch-input')).setValue('LAZY');
      await waitFor(
        browser,
        async () => (await browser.execute(() => document.getElementById('xs-status')!.textContent)) === '1 result in 1 book',
        'no library search result',
      );
      expect(await browser.execute(() => [...document.querySelectorAll('#xs-results mark')].map((m) => m.textContent))).toEqual(['lazy', 'lazy']);
      await browser.keys('Escape');
      await waitFor(browser, async () => !(await (await browser.$('#xsearch-modal')).isDisplayed()), 'library search not closed');
    });
  });
});

/** A PDF application for the desktop that only records the file it was given. */
function registerFakePdfViewer(): string {
  const desktop = join(driver.home, 'desktop');
  const record = join(desktop, 'opened.txt');
  const script = join(desktop, 'fake-viewer.sh');
  mkdirSync(join(desktop, 'data', 'applications'), { recursive: true });
  mkdirSync(join(desktop, 'config'), { recursive: true });
  writeFileSync(script, `#!/bin/sh\nprintf '%s' "$1" > '${record}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(desktop, 'data', 'applications', 'pelio-fake-viewer.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake viewer\nExec=${script} %f\nMimeType=application/pdf;\nNoDisplay=true\n`,
  );
  writeFileSync(join(desktop, 'config', 'mimeapps.list'), '[Default Applications]\napplication/pdf=pelio-fake-viewer.desktop\n');
  process.env.XDG_DATA_HOME = join(desktop, 'data');
  process.env.XDG_CONFIG_HOME = join(desktop, 'config');
  return record;
}


describe('printing', () => {
  it('typesets a text book and hands the PDF to the desktop PDF application on Ctrl+P', async () => {
    const path = join(files, 'harbour.txt');
    writeFileSync(path, threePageText());
    await openIn(path, async (browser) => {
      await waitFor(browser, async () => (await pageLabel(browser)) !== '', 'no text page');
      await browser.keys(['Control', 'p']);
      await waitFor(browser, async () => existsSync(printRecord), 'the PDF application was never given a file');
      expect(await toastText(browser, 'Opened in your PDF viewer — press ⌘P / Ctrl+P to print')).toBe(
        'Opened in your PDF viewer — press ⌘P / Ctrl+P to print',
      );
    });
    const printed = readFileSync(printRecord, 'utf8');
    expect(printed).toBe(join(driver.home, 'tmp', 'Pelio', 'Harbour.pdf'));
    const text = execFileSync('pdftotext', [printed, '-'], { encoding: 'utf8' });
    expect(text).toContain('The lighthouse keeper counted seven ships at dawn.');
    expect(execFileSync('pdfinfo', [printed], { encoding: 'utf8' })).toMatch(/Page size:\s+595\.28 x 841\.89 pts \(A4\)/);
  });
});

describe('the selection toolbar', () => {
  it('cuts long colour labels short so "+ Note" and "Lookup" stay on screen', async () => {
    // Labels as long as a restored backup may bring.
    const settingsFile = join(driver.home, 'data', 'pelio-settings.json');
    const settings = existsSync(settingsFile) ? (JSON.parse(readFileSync(settingsFile, 'utf8')) as Record<string, string>) : {};
    const long = (name: string) => `${name} ${'and a great deal more said about it '.repeat(8)}`.trim();
    const labels = { yellow: long('Claims'), teal: long('Evidence'), rose: long('Doubts'), blue: long('Sources') };
    writeFileSync(settingsFile, JSON.stringify({ ...settings, pelio_hl_labels: JSON.stringify(labels) }));
    const path = join(files, 'labels.txt');
    writeFileSync(path, threePageText());

    await openIn(path, async (browser) => {
      await waitForTextPage(browser, 'Page 1 of 3');
      expect(await dragSelect(browser, '#txt-viewer', 'seven ships at dawn')).toBe('seven ships at dawn');
      await (await browser.$('#sel-toolbar')).waitForDisplayed({ timeout: 5_000 });
      const shown = await browser.execute(() => {
        const buttons = [...document.querySelectorAll<HTMLElement>('#sel-toolbar button')];
        const teal = document.getElementById('sel-label-teal')!;
        return {
          onScreen: buttons.every((button) => {
            const box = button.getBoundingClientRect();
            return box.left >= 0 && box.right <= window.innerWidth && box.width > 0;
          }),
          tealCut: teal.scrollWidth > teal.clientWidth && getComputedStyle(teal).textOverflow === 'ellipsis',
          tealTip: teal.title,
        };
      });
      expect(shown).toEqual({ onScreen: true, tealCut: true, tealTip: labels.teal });
      await click(browser, '#sel-toolbar [data-action="addNote"]');
      await (await browser.$('#input-layer-field')).waitForDisplayed({ timeout: 5_000 });
    });
  });
});
