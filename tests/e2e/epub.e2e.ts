import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { zipArchive } from './fixture-files';
import { PelioDriver, toastText } from './harness';

const TITLE = 'The Lighthouse Keeper';
const SECTIONS = 12;
const SCRIPTED_SECTION = 3;
const LINKING_SECTION = 2;
const LINK_TARGET = 9;
const number = (n: number) => String(n).padStart(2, '0');
const label = (n: number) => `Part ${n}: The Long Night`;

function section(n: number): string {
  const hostile =
    n === SCRIPTED_SECTION
      ? `<script>document.documentElement.setAttribute('data-ran', 'script'); parent.document.body.setAttribute('data-ran', 'script');</script>
         <img src="missing.png" alt="" onerror="document.documentElement.setAttribute('data-ran', 'onerror'); parent.document.body.setAttribute('data-ran', 'onerror')"/>`
      : '';
  const link = n === LINKING_SECTION ? `<p><a id="onward" href="s${number(LINK_TARGET)}.xhtml#first">Onward to the ninth</a></p>` : '';
  const paragraph = `Section ${n} marker. The keeper climbed the stairs again and trimmed the wick while the sea kept up its patient work against the rocks below.`;
  return `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>${label(n)}</title></head>
<body><h1>${label(n)}</h1>${hostile}${link}<p id="first">${paragraph}</p><p>${paragraph}</p></body></html>`;
}

/** Twelve sections; the navigation nests the last one under the eleventh. */
function makeEpub(): Buffer {
  const ids = Array.from({ length: SECTIONS }, (_, i) => i + 1);
  const manifest = ids
    .map((n) => `<item id="s${number(n)}" href="text/s${number(n)}.xhtml" media-type="application/xhtml+xml"/>`)
    .join('\n');
  const spine = ids.map((n) => `<itemref idref="s${number(n)}"/>`).join('\n');
  const link = (n: number) => `<a href="text/s${number(n)}.xhtml">${label(n)}</a>`;
  const nav = ids
    .slice(0, SECTIONS - 1)
    .map((n) => (n === SECTIONS - 1 ? `<li>${link(n)}<ol><li>${link(SECTIONS)}</li></ol></li>` : `<li>${link(n)}</li>`))
    .join('\n');
  return zipArchive([
    ['mimetype', 'application/epub+zip'],
    [
      'META-INF/container.xml',
      `<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>`,
    ],
    [
      'OEBPS/content.opf',
      `<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">urn:uuid:1</dc:identifier>
<dc:title>${TITLE}</dc:title><dc:language>en</dc:language></metadata>
<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
${manifest}</manifest><spine>${spine}</spine></package>`,
    ],
    [
      'OEBPS/nav.xhtml',
      `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>Contents</title></head>
<body><nav epub:type="toc"><ol>${nav}</ol></nav></body></html>`,
    ],
    ...ids.map((n): [string, string] => [`OEBPS/text/s${number(n)}.xhtml`, section(n)]),
  ], { stored: true });
}

const driver = new PelioDriver();
let browser: Browser;

const text = (id: string) => browser.execute((i) => document.getElementById(i)?.textContent ?? '', id);
const pageValue = () => browser.execute(() => (document.getElementById('page-input') as HTMLInputElement).value);

/** The shown content document (the book frame), read through the page's own access to it. */
const shownSection = () =>
  browser.execute(() => {
    type Renderer = { getContents(): { doc: Document }[] };
    const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
    const doc = view?.renderer?.getContents()[0]?.doc;
    if (!doc || !doc.URL.startsWith('pelio://app/book/')) return null;
    return {
      url: doc.URL,
      text: doc.body?.textContent ?? '',
      ran: doc.documentElement.getAttribute('data-ran'),
      sandbox: doc.defaultView?.frameElement?.getAttribute('sandbox') ?? null,
      readiumSheets: Array.from(doc.querySelectorAll<HTMLStyleElement>('style[data-readium-css]'), (style) => ({
        role: style.getAttribute('data-readium-css'),
        rules: style.sheet?.cssRules.length ?? 0,
        beforeForcedRules: !!(style.compareDocumentPosition(doc.getElementById('pelio-theme')!) & Node.DOCUMENT_POSITION_FOLLOWING),
      })),
      bodyFontSize: doc.defaultView ? doc.defaultView.getComputedStyle(doc.body).fontSize : '',
    };
  });

async function showPage(page: number): Promise<void> {
  await browser.execute((n) => {
    const input = document.getElementById('page-input') as HTMLInputElement;
    input.value = String(n);
    input.dispatchEvent(new Event('change'));
  }, page);
  await browser.waitUntil(async () => (await shownSection())?.text.includes(`Section ${page} marker`) ?? false, {
    timeout: 10_000,
  });
}

/**
 * Real input on the X display (WebDriver's synthetic input bypasses the
 * window's own event handling): the host relays it, as it does the user's.
 */
function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args).toString().trim();
}
let windowId = '';
const pelioWindow = () => (windowId ||= xdotool('search', '--onlyvisible', '--name', '^Pelio$').split('\n')[0] ?? '');
const at = (x: number, y: number) =>
  ['mousemove', '--window', pelioWindow(), String(Math.round(x)), String(Math.round(y))];

/** Window coordinates of `length` characters (from `from`) of an element's first text in the shown section. */
async function boxInBook(id: string, length: number, from = 0) {
  const box = await browser.execute(
    (elementId, chars, start) => {
      type Renderer = { getContents(): { doc: Document }[] };
      const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
      const doc = view?.renderer?.getContents()[0]?.doc;
      const text = doc?.getElementById(elementId)?.firstChild;
      const frame = doc?.defaultView?.frameElement;
      if (!doc || !text || !frame) return null;
      const range = doc.createRange();
      range.setStart(text, start);
      range.setEnd(text, start + chars);
      const inner = range.getBoundingClientRect();
      const outer = frame.getBoundingClientRect();
      return {
        left: outer.left + inner.left,
        right: outer.left + inner.right,
        top: outer.top + inner.top,
        height: inner.height,
      };
    },
    id,
    length,
    from,
  );
  if (!box) throw new Error(`#${id} is not shown`);
  return box;
}

beforeAll(() => driver.start());
afterAll(() => driver.stop());

describe('EPUB documents', () => {
  beforeAll(async () => {
    const path = join(driver.files, 'lighthouse_keeper.epub');
    writeFileSync(path, makeEpub());
    browser = await driver.launch([path], { width: 1300, height: 900 });
    await browser.waitUntil(async () => (await text('page-total')) === `/ ${SECTIONS}`, { timeout: 20_000 });
  });
  afterAll(() => browser?.deleteSession());

  it('opens with the spine as its pages, the metadata title and the navigation as contents', async () => {
    expect(await pageValue()).toBe('1');
    expect(await text('book-title')).toBe(TITLE);
    const first = await shownSection();
    expect(first?.text).toContain('Section 1 marker');
    // Readium CSS from the app itself, loaded, ahead of our forced rules, which still win.
    expect(first?.readiumSheets.map((sheet) => sheet.role)).toEqual(['before', 'default', 'after']);
    expect(first?.readiumSheets.every((sheet) => sheet.rules > 0 && sheet.beforeForcedRules)).toBe(true);
    expect(first?.bodyFontSize).toBe('17px');
    const contents = await browser.execute(() =>
      Array.from(document.querySelectorAll('#toc-list .toc-item'), (item) => ({
        label: item.textContent,
        nested: item.classList.contains('lvl2'),
      })),
    );
    expect(contents.map((entry) => entry.label)).toEqual(Array.from({ length: SECTIONS }, (_, i) => label(i + 1)));
    expect(contents.filter((entry) => entry.nested).map((entry) => entry.label)).toEqual([label(SECTIONS)]);

    // The text for the analysis: one chapter per section, titled from the navigation, each the part of the whole text it claims.
    await browser.waitUntil(async () => browser.execute(() => (window.__pelioPlatform?.state.chapterTexts.length ?? 0) > 0), {
      timeout: 10_000,
    });
    const chapters = await browser.execute(() => {
      const { fullText, chapterTexts } = window.__pelioPlatform!.state;
      return chapterTexts.map(({ title, text, pos }) => ({ title, text, inPlace: fullText.slice(pos, (pos ?? 0) + text.length) === text }));
    });
    expect(chapters.map((chapter) => chapter.title)).toEqual(Array.from({ length: SECTIONS }, (_, i) => label(i + 1)));
    chapters.forEach((chapter, i) => {
      expect(chapter.text.startsWith(label(i + 1))).toBe(true);
      expect(chapter.text).toContain(`Section ${i + 1} marker.`);
      expect(chapter.text.endsWith('against the rocks below.')).toBe(true);
    });
    expect(chapters.every((chapter) => chapter.inPlace)).toBe(true);
  });

  it('shows the fifth section as page 5 at 42 %, with its contents entry active', async () => {
    await showPage(5);
    await browser.waitUntil(async () => (await pageValue()) === '5', { timeout: 5_000 });
    expect(await text('stat-pct')).toBe('42%');
    const active = await browser.execute(() =>
      Array.from(document.querySelectorAll('#toc-list .toc-item.active'), (item) => item.textContent),
    );
    expect(active).toEqual([label(5)]);

    await browser.execute(() => (document.querySelectorAll('#toc-list .toc-item')[7] as HTMLElement).click());
    await browser.waitUntil(async () => (await pageValue()) === '8', { timeout: 10_000 });
    expect((await shownSection())?.text).toContain('Section 8 marker');
  });

  it('runs no script of the book: neither a script element nor an event handler', async () => {
    await showPage(SCRIPTED_SECTION);
    await browser.pause(500); // time for the missing image to fail
    const shown = await shownSection();
    expect(shown?.sandbox).toBe('allow-same-origin');
    expect(shown?.ran).toBeNull();
    expect(await browser.execute(() => document.body.getAttribute('data-ran'))).toBeNull();
  });

  it('hands a selection made in the book to the page', async () => {
    await showPage(6);
    await browser.execute(() => {
      window.addEventListener('pelio-selection', (event) => {
        document.body.dataset.bookSelection = (event as CustomEvent<{ text: string }>).detail.text;
      });
    });
    const words = 'Section 6 marker. The keeper';
    const box = await boxInBook('first', words.length);
    const y = box.top + box.height / 2;
    xdotool(...at(box.left + 1, y), 'mousedown', '1');
    xdotool(...at(box.right - 1, y), 'mouseup', '1');
    await browser.waitUntil(async () => !!(await browser.execute(() => document.body.dataset.bookSelection)), {
      timeout: 5_000,
    });
    const selected = await browser.execute(() => document.body.dataset.bookSelection ?? '');
    expect(selected.length).toBeGreaterThan(words.length - 6);
    expect(words).toContain(selected);
  });

  it('highlights a phrase selected in a section, paints it there and keeps it across a page turn', async () => {
    await showPage(6);
    const words = 'Section 6 marker. The keeper';
    const box = await boxInBook('first', words.length);
    const y = box.top + box.height / 2;
    xdotool(...at(box.left + 1, y), 'mousedown', '1');
    xdotool(...at(box.right - 1, y), 'mouseup', '1');
    await (await browser.$('#sel-toolbar')).waitForDisplayed({ timeout: 5_000 });
    await browser.execute(() => (document.querySelector('#sel-toolbar [data-arg="rose"]') as HTMLElement).click());
    expect(await toastText(browser, 'Highlighted: Question')).toBe('Highlighted: Question');

    const paintedInSection = () =>
      browser.execute(() => {
        type Renderer = { getContents(): { doc: Document }[] };
        const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
        const doc = view?.renderer?.getContents()[0]?.doc;
        return [...(doc?.querySelectorAll('[data-pelio-hl]') ?? [])].map((mark) => mark.textContent).join('');
      });
    const stored = await browser.execute(() => JSON.parse(localStorage.getItem('pelio_highlights') ?? '[]') as { text: string; page: number; color: string }[]);
    expect(stored).toHaveLength(1);
    expect(stored[0]).toMatchObject({ page: 6, color: 'rose' });
    expect(words).toContain(stored[0]!.text);
    await browser.waitUntil(async () => (await paintedInSection()) === stored[0]!.text, { timeout: 5_000, timeoutMsg: 'not painted' });

    await showPage(7);
    await showPage(6);
    await browser.waitUntil(async () => (await paintedInSection()) === stored[0]!.text, {
      timeout: 5_000,
      timeoutMsg: 'not painted again after the page turn',
    });
  });

  it('a click in the book hides the toolbar; a double-clicked word opens its tooltip clear of the toolbar', async () => {
    await showPage(4);
    await browser.waitUntil(() => browser.execute(() => window.__pelioPlatform!.state.wordFreqMap.has('keeper')), {
      timeout: 20_000,
      timeoutMsg: 'no analysis',
    });
    const toolbarShown = () => browser.execute(() => !document.getElementById('sel-toolbar')!.classList.contains('hidden'));
    const tooltipShown = () => browser.execute(() => !!document.querySelector('#word-tooltip:not(.hidden)'));
    const words = 'Section 4 marker. The keeper';
    const phrase = await boxInBook('first', words.length);
    const y = phrase.top + phrase.height / 2;
    xdotool(...at(phrase.left + 1, y), 'mousedown', '1');
    xdotool(...at(phrase.right - 1, y), 'mouseup', '1');
    await browser.waitUntil(toolbarShown, { timeout: 5_000, timeoutMsg: 'no toolbar for the selection' });
    // A click in the book away from the selection.
    const elsewhere = await boxInBook('first', 6, 60);
    const clickElsewhere = () => xdotool(...at(elsewhere.left + 2, elsewhere.top + elsewhere.height / 2), 'click', '1');
    clickElsewhere();
    await browser.waitUntil(async () => !(await toolbarShown()), { timeout: 5_000, timeoutMsg: 'the toolbar stayed' });

    const keeper = await boxInBook('first', 'keeper'.length, words.length - 'keeper'.length);
    xdotool(...at((keeper.left + keeper.right) / 2, keeper.top + keeper.height / 2), 'click', '--repeat', '2', '--delay', '60', '1');
    await browser.waitUntil(tooltipShown, { timeout: 5_000, timeoutMsg: 'no word tooltip' });
    expect(await browser.execute(() => document.querySelector('#word-tooltip .wt-word')?.textContent)).toBe('keeper');
    await browser.waitUntil(toolbarShown, { timeout: 5_000, timeoutMsg: 'no toolbar for the double-clicked word' });
    const overlap = await browser.execute(() => {
      const a = document.getElementById('word-tooltip')!.getBoundingClientRect();
      const b = document.getElementById('sel-toolbar')!.getBoundingClientRect();
      return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    });
    expect(overlap).toBe(false);

    // "Lookup" on a word selected in the book.
    clickElsewhere();
    await browser.waitUntil(async () => !(await tooltipShown()), { timeout: 5_000, timeoutMsg: 'the tooltip stayed' });
    const stairs = await boxInBook('first', 'stairs'.length, words.length + ' climbed the '.length);
    const middle = stairs.top + stairs.height / 2;
    xdotool(...at(stairs.left + 1, middle), 'mousedown', '1');
    xdotool(...at(stairs.right - 1, middle), 'mouseup', '1');
    await browser.waitUntil(toolbarShown, { timeout: 5_000 });
    await browser.execute(() => (document.querySelector('#sel-toolbar [data-action="lookupWord"]') as HTMLElement).click());
    await browser.waitUntil(tooltipShown, { timeout: 5_000, timeoutMsg: 'Lookup showed nothing' });
    expect(await browser.execute(() => document.querySelector('#word-tooltip .wt-word')?.textContent)).toMatch(/^stair/);
  });

  it('the keys work while the book has the focus, and a search hit shows its section and marks it', async () => {
    await browser.execute(() => document.querySelector<HTMLElement>('#search-box .search-close')?.click());
    await showPage(4);
    const focusBook = async () => {
      const spot = await boxInBook('first', 6, 60);
      xdotool(...at(spot.left + 2, spot.top + spot.height / 2), 'click', '1');
    };
    await focusBook();
    xdotool('key', 'Right');
    await browser.waitUntil(async () => (await pageValue()) === '5', { timeout: 10_000, timeoutMsg: 'the arrow did not turn the page' });

    await focusBook();
    xdotool('key', 'ctrl+f');
    await (await browser.$('#search-box')).waitForDisplayed({ timeout: 5_000, timeoutMsg: 'Ctrl+F did not open the search' });
    await browser.execute(() => {
      const field = document.getElementById('search-input') as HTMLInputElement;
      field.value = 'Section 9 marker';
      field.dispatchEvent(new Event('input'));
    });
    const labels = await browser.execute(() => Array.from(document.querySelectorAll('.search-result-page'), (label) => label.textContent));
    // The marker opens both paragraphs of the section.
    expect(labels).toEqual([`${label(9)} · Result 1`, `${label(9)} · Result 2`]);
    await browser.execute(() => (document.querySelectorAll('.search-result')[1] as HTMLElement).click());
    await browser.waitUntil(async () => (await pageValue()) === '9', { timeout: 10_000, timeoutMsg: 'the hit was not shown' });
    const marked = () =>
      browser.execute(() => {
        type Renderer = { getContents(): { doc: Document }[] };
        const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
        const doc = view?.renderer?.getContents()[0]?.doc;
        const current = Array.from(doc?.querySelectorAll('.pelio-search-current') ?? []);
        return { text: current.map((mark) => mark.textContent).join(''), inSecond: current.every((mark) => !mark.closest('#first')) };
      });
    await browser.waitUntil(async () => (await marked()).text === 'Section 9 marker', { timeout: 5_000, timeoutMsg: 'the hit is not marked' });
    expect((await marked()).inSecond).toBe(true);
    await browser.execute(() => (document.querySelector('#search-box .search-close') as HTMLElement).click());
  });

  it('follows a link clicked inside the book to its target', async () => {
    await showPage(LINKING_SECTION);
    const box = await boxInBook('onward', 'Onward'.length);
    xdotool(...at(box.left + 3, box.top + box.height / 2), 'click', '1');
    await browser.waitUntil(async () => (await pageValue()) === String(LINK_TARGET), { timeout: 10_000 });
    expect((await shownSection())?.text).toContain(`Section ${LINK_TARGET} marker`);
    expect(await browser.getUrl()).toBe('pelio://app/index.html');
  });

  it('lets the book go when the reader resets for another document', async () => {
    const bookUrl = (await shownSection())?.url ?? '';
    const entry = bookUrl.replace(/OEBPS\/.*$/, 'mimetype');
    const status = (url: string) =>
      browser.executeAsync((address: string, done: (code: number) => void) => {
        fetch(address).then((response) => done(response.status), () => done(0));
      }, url);
    expect(await status(entry)).toBe(200);
    // The reader resets for the next document before reading it; this one cannot be read.
    await browser.execute(() =>
      window.loadFile?.({ name: 'next.md', size: 10, read: () => Promise.reject(new Error('gone')) }),
    );
    await browser.waitUntil(() => browser.execute(() => !document.querySelector('foliate-view')), { timeout: 10_000 });
    await browser.waitUntil(async () => (await status(entry)) === 404, { timeout: 5_000 });
  });
});

describe('EPUB documents that cannot be read', () => {
  it('reports a ZIP that is not an EPUB and returns to the drop zone', async () => {
    const path = join(driver.files, 'not_a_book.epub');
    writeFileSync(path, zipArchive([['notes.txt', 'Just some notes, no package here.']], { stored: true }));
    const other = await driver.launch([path]);
    try {
      const toast = () => other.execute(() => document.getElementById('toast')?.textContent ?? '');
      await other.waitUntil(async () => (await toast()).startsWith('EPUB error: '), { timeout: 20_000 });
      expect(await other.$('#drop-zone').isDisplayed()).toBe(true);
      expect(await other.execute(() => document.querySelector('foliate-view'))).toBeNull();
    } finally {
      await other.deleteSession();
    }
  });
});
