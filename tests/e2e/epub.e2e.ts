import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { solidPng, zipArchive } from './fixture-files';
import { bookId } from '../../frontend/platform/book-keys';
import { PelioDriver, inPage, toastText } from './harness';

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

interface BookItem {
  id: string;
  href: string;
  type: string;
  content: string | Buffer;
  /** In the reading order, with these itemref properties ('' for none). */
  spine?: string;
  fallback?: string;
}

/** An EPUB 3 of the given items, its navigation listing the reading order by `labels`. */
function packageEpub(book: {
  title: string;
  language: string;
  meta?: string;
  spineAttributes?: string;
  items: BookItem[];
  labels: string[];
}): Buffer {
  const inSpine = book.items.filter((item) => item.spine !== undefined);
  const manifest = book.items
    .map((item) => `<item id="${item.id}" href="${item.href}" media-type="${item.type}"${item.fallback ? ` fallback="${item.fallback}"` : ''}/>`)
    .join('');
  const spine = inSpine.map((item) => `<itemref idref="${item.id}"${item.spine ? ` properties="${item.spine}"` : ''}/>`).join('');
  const nav = inSpine.map((item, i) => `<li><a href="${item.href}">${book.labels[i]}</a></li>`).join('');
  return zipArchive(
    [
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
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">urn:uuid:2</dc:identifier>
<dc:title>${book.title}</dc:title><dc:language>${book.language}</dc:language>${book.meta ?? ''}</metadata>
<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>${manifest}</manifest>
<spine${book.spineAttributes ?? ''}>${spine}</spine></package>`,
      ],
      [
        'OEBPS/nav.xhtml',
        `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>Contents</title></head>
<body><nav epub:type="toc"><ol>${nav}</ol></nav></body></html>`,
      ],
      ...book.items.map((item): [string, string | Buffer] => [`OEBPS/${item.href}`, item.content]),
    ],
    { stored: true },
  );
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

/** Clicks "Next page" `count` times in one go, as fast as a page can take clicks. */
const clickNext = (count: number) =>
  browser.execute((n: number) => {
    for (let i = 0; i < n; i++) document.getElementById('next-btn')!.click();
  }, count);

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

/** A real click at the middle of the page's first element matching `selector`. */
async function clickOn(selector: string): Promise<void> {
  const box = await browser.execute((css: string) => {
    const rect = document.querySelector(css)!.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  }, selector);
  xdotool(...at(box.x, box.y), 'click', '1');
}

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

  it('turns one section per quick click, stops at the last and shows one section', async () => {
    await showPage(2);
    await clickNext(5);
    await browser.waitUntil(async () => (await shownSection())?.text.includes('Section 7 marker') ?? false, { timeout: 10_000 });
    expect(await pageValue()).toBe('7');
    await clickNext(50);
    await browser.waitUntil(async () => (await shownSection())?.text.includes(`Section ${SECTIONS} marker`) ?? false, {
      timeout: 10_000,
    });
    await browser.pause(300);
    expect(await pageValue()).toBe(String(SECTIONS));
    expect(
      await browser.execute(() => {
        type Renderer = { getContents(): { index: number }[] };
        const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
        return view?.renderer?.getContents().map((content) => content.index);
      }),
    ).toEqual([SECTIONS - 1]);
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

    // Text selected in the book, a click elsewhere on the page, then a colour: the text is highlighted, no colour armed.
    await showPage(7);
    const marker = await boxInBook('first', 'Section 7 marker'.length);
    xdotool(...at(marker.left + 1, marker.top + marker.height / 2), 'mousedown', '1');
    xdotool(...at(marker.right - 1, marker.top + marker.height / 2), 'mouseup', '1');
    await (await browser.$('#sel-toolbar')).waitForDisplayed({ timeout: 5_000 });
    await clickOn('#page-total');
    await clickOn('#hl-btn-teal');
    expect(await toastText(browser, 'Highlighted: Evidence')).toBe('Highlighted: Evidence');
    expect(await browser.execute(() => document.querySelectorAll('#annotation-btns .active').length)).toBe(0);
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
    // Clicks on words apart, never taken for a double-click.
    const focusBook = async (from: number) => {
      const spot = await boxInBook('first', 6, from);
      xdotool(...at(spot.left + 2, spot.top + spot.height / 2), 'click', '1');
    };
    await focusBook(60);
    xdotool('key', 'Right');
    await browser.waitUntil(async () => (await pageValue()) === '5', { timeout: 10_000, timeoutMsg: 'the arrow did not turn the page' });

    await focusBook(90);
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
    await clickOn('.search-result:nth-child(2)');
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

    // The list gives way to a click in the text; Escape, pressed in the book, closes the search.
    const search = () =>
      browser.execute(() => ({
        box: !document.getElementById('search-box')!.classList.contains('hidden'),
        list: !document.getElementById('search-results')!.classList.contains('hidden'),
      }));
    expect(await search()).toEqual({ box: true, list: true });
    const heading = await browser.execute(() => {
      type Renderer = { getContents(): { doc: Document }[] };
      const doc = (document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null)?.renderer?.getContents()[0]?.doc;
      const frame = doc!.defaultView!.frameElement!.getBoundingClientRect();
      const box = doc!.querySelector('h1')!.getBoundingClientRect();
      return { x: frame.left + box.left + 10, y: frame.top + box.top + box.height / 2 };
    });
    xdotool(...at(heading.x, heading.y), 'click', '1');
    await browser.waitUntil(async () => !(await search()).list, { timeout: 5_000, timeoutMsg: 'a click in the text left the list over it' });
    expect((await search()).box).toBe(true);
    xdotool('key', 'Escape');
    await browser.waitUntil(async () => !(await search()).box, { timeout: 5_000, timeoutMsg: 'Escape did not close the search' });
  });

  it('follows a link clicked inside the book to its target', async () => {
    await showPage(LINKING_SECTION);
    const box = await boxInBook('onward', 'Onward'.length);
    xdotool(...at(box.left + 3, box.top + box.height / 2), 'click', '1');
    await browser.waitUntil(async () => (await pageValue()) === String(LINK_TARGET), { timeout: 10_000 });
    expect((await shownSection())?.text).toContain(`Section ${LINK_TARGET} marker`);
    expect(await browser.getUrl()).toBe('pelio://app/index.html');
  });

  it('dresses frame and book in the chosen theme; Read enters reading mode and Escape in the book leaves it', async () => {
    await showPage(3);
    const colours = () =>
      browser.execute(() => {
        type Renderer = { getContents(): { doc: Document }[] };
        const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
        const doc = view?.renderer?.getContents()[0]?.doc;
        const paragraph = doc?.getElementById('first');
        const frame = getComputedStyle(document.getElementById('header')!);
        return {
          frame: [frame.backgroundColor, frame.color],
          book: doc && paragraph ? [doc.defaultView!.getComputedStyle(doc.body).backgroundColor, doc.defaultView!.getComputedStyle(paragraph).color] : null,
        };
      });
    await browser.execute(() => document.getElementById('type-drawer-btn')!.click());
    for (const [theme, paper, ink] of [
      ['sepia', 'rgb(245, 237, 216)', 'rgb(42, 32, 24)'],
      ['dark', 'rgb(24, 22, 15)', 'rgb(240, 237, 230)'],
      ['light', 'rgb(250, 248, 244)', 'rgb(26, 24, 20)'],
    ] as const) {
      await browser.execute((name) => document.querySelector<HTMLElement>(`[data-theme-swatch="${name}"]`)!.click(), theme);
      await browser.waitUntil(async () => (await colours()).book?.[0] === paper, { timeout: 5_000, timeoutMsg: `${theme} did not reach the book` });
      expect(await colours()).toEqual({ frame: [paper, ink], book: [paper, ink] });
      if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, `theme-${theme}.png`));
    }
    expect(await pageValue()).toBe('3');

    // As a reader does it, with real clicks and keys: the dark theme from the drawer, a click on the
    // page (inside the book's frame), Read, then one Escape per layer.
    await clickOn('[data-theme-swatch="dark"]');
    await browser.waitUntil(async () => (await colours()).book?.[0] === 'rgb(24, 22, 15)', { timeout: 5_000, timeoutMsg: 'dark did not reach the book' });
    const page = await boxInBook('first', 6, 60);
    xdotool(...at(page.left + 2, page.top + page.height / 2), 'click', '1');
    const drawerOpen = () => browser.execute(() => !document.getElementById('type-drawer')!.classList.contains('hidden'));
    await browser.waitUntil(async () => !(await drawerOpen()), { timeout: 5_000, timeoutMsg: 'a click on the page left the drawer open' });

    await clickOn('#reading-mode-btn');
    const reading = () =>
      browser.execute(() => ({
        on: document.body.classList.contains('reading-mode'),
        header: getComputedStyle(document.getElementById('header')!).display,
        strip: Array.from(document.querySelectorAll('#reading-strip .strip-chapter.active'), (tab) => tab.textContent),
      }));
    await browser.waitUntil(async () => (await reading()).strip.length === 1, { timeout: 5_000, timeoutMsg: 'no chapter marked in the strip' });
    expect(await reading()).toEqual({ on: true, header: 'none', strip: ['Part 3: The Long…'] });
    if (process.env.PELIO_SCREENSHOTS) await browser.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, 'reading-mode.png'));
    xdotool('key', 'Escape');
    await browser.waitUntil(async () => !(await reading()).on, { timeout: 5_000, timeoutMsg: 'Escape did not leave reading mode' });
    expect((await reading()).header).toBe('flex');

    // Once more from inside the book: the key goes to the book's frame.
    await clickOn('#reading-mode-btn');
    await browser.waitUntil(async () => (await reading()).on, { timeout: 5_000 });
    const spot = await boxInBook('first', 6, 60);
    xdotool(...at(spot.left + 2, spot.top + spot.height / 2), 'click', '1');
    xdotool('key', 'Escape');
    await browser.waitUntil(async () => !(await reading()).on, { timeout: 5_000, timeoutMsg: 'Escape in the book did not leave reading mode' });

    // The library closes with Escape too, and only the library.
    await clickOn('#library-btn');
    const libraryOpen = () =>
      browser.execute(() => {
        const backdrop = document.getElementById('library-backdrop');
        return !!backdrop && !backdrop.classList.contains('hidden');
      });
    await browser.waitUntil(libraryOpen, { timeout: 5_000, timeoutMsg: 'the library did not open' });
    xdotool('key', 'Escape');
    await browser.waitUntil(async () => !(await libraryOpen()), { timeout: 5_000, timeoutMsg: 'Escape did not close the library' });
    expect((await reading()).on).toBe(false);
    await browser.execute(() => document.querySelector<HTMLElement>('[data-theme-swatch="light"]')?.click());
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

describe('an EPUB of the library opened again by its file', () => {
  it('opens at its saved section when opened as a file, and the open never writes its first section over it', async () => {
    const name = 'saved_keeper.epub';
    const path = join(driver.files, name);
    const bytes = makeEpub();
    writeFileSync(path, bytes);
    const id = bookId(name, bytes.length);
    const reader = await driver.launch([], { width: 1300, height: 900 });
    try {
      await inPage(reader, (p, key) => p.libPut({ id: key, name: 'saved_keeper.epub', fileType: 'epub', lastPage: 7, totalPages: 12 }), id);
      // "Open" hands the picked file to the open without any hand-over (the
      // host's picker itself cannot be driven on this display): the same call here.
      await reader.executeAsync(
        (fileName: string, base64: string, done: () => void) => {
          const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          void fetch('pelio://app/blob/new', { method: 'POST', body: raw })
            .then((r) => r.json())
            .then(({ blobId, size }: { blobId: string; size: number }) => {
              const picked = { blobId, size, url: `pelio://app/blob/${blobId}` };
              void window.loadFile!({ name: fileName, size, read: async () => picked as never });
              done();
            });
        },
        name,
        bytes.toString('base64'),
      );

      const section = () =>
        reader.execute(() => {
          type Renderer = { getContents(): { doc: Document }[] };
          const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
          return view?.renderer?.getContents()[0]?.doc.body?.textContent ?? '';
        });
      await reader.waitUntil(async () => (await section()).includes('Section 7 marker'), { timeout: 20_000 });
      expect(await reader.execute(() => (document.getElementById('page-input') as HTMLInputElement).value)).toBe('7');
      await reader.pause(3500);
      expect(await inPage(reader, async (p, key) => (await p.libGet(key))?.lastPage, id)).toBe(7);
    } finally {
      await reader.deleteSession();
    }
  });
});

/** The renderer's kind and what the first frame it shows holds and where it is drawn. */
const shownFrame = (b: Browser) =>
  b.execute(() => {
    type Renderer = Element & { getContents(): { doc: Document }[] };
    const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
    const doc = view?.renderer?.getContents()[0]?.doc;
    const frame = doc?.defaultView?.frameElement;
    if (!view?.renderer || !doc || !frame || !doc.URL.startsWith('pelio://app/book/')) return null;
    const box = (element: Element) => {
      const { left, top, right, bottom } = element.getBoundingClientRect();
      return { left, top, right, bottom };
    };
    return {
      renderer: view.renderer.localName,
      url: doc.URL,
      frame: box(frame),
      area: box(document.getElementById('epub-container')!),
      areaBackground: getComputedStyle(document.getElementById('epub-container')!).backgroundColor,
      pageBackground: doc.defaultView!.getComputedStyle(doc.body).backgroundColor,
      writingMode: doc.defaultView!.getComputedStyle(doc.body).writingMode,
      forcedRules: !!doc.getElementById('pelio-theme'),
    };
  });

const PLATES = 3;
const plateCaption = (n: number) =>
  `Plate ${n}. The harbour at first light, drawn from the east pier, with the fishing boats still tied up and the gulls waiting on the wall.`;

function plate(n: number): string {
  return `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Plate ${n}</title>
<meta name="viewport" content="width=600, height=800"/>
<style>
body { margin: 0; width: 600px; height: 800px; background: rgb(20, 40, 56); color: rgb(240, 224, 192); font: 14px serif; }
img { position: absolute; left: 50px; top: 50px; width: 500px; height: 600px; }
p { position: absolute; left: 50px; top: 680px; width: 500px; margin: 0; }
</style></head>
<body><img src="images/plate-${n}.png" alt="Plate ${n}"/><p>${plateCaption(n)}</p></body></html>`;
}

/** The entry shown as page n: the last page is the image itself, its drawn page only its fallback. */
const plateFile = (n: number) => (n === PLATES ? `images/plate-${n}.png` : `p${n}.xhtml`);

/** Three drawn pages; the whole book is laid out as fixed pages. */
function makeFixedLayoutEpub(): Buffer {
  const colours: [number, number, number][] = [[200, 60, 40], [40, 160, 80], [50, 90, 200]];
  const pages = Array.from({ length: PLATES }, (_, i) => i + 1);
  const last = PLATES;
  return packageEpub({
    title: 'Harbour Plates',
    language: 'en',
    meta: '<meta property="rendition:layout">pre-paginated</meta><meta property="rendition:spread">auto</meta>',
    items: [
      ...pages.map((n): BookItem => ({ id: `p${n}`, href: `p${n}.xhtml`, type: 'application/xhtml+xml', content: plate(n), ...(n < last ? { spine: '' } : {}) })),
      ...pages.map((n): BookItem => ({
        id: `i${n}`,
        href: `images/plate-${n}.png`,
        type: 'image/png',
        content: solidPng(300, 400, colours[n - 1]!),
        ...(n === last ? { spine: '', fallback: `p${n}` } : {}),
      })),
    ],
    labels: pages.map((n) => `Plate ${n}`),
  });
}

describe('Fixed-layout EPUB documents', () => {
  let fixed: Browser;
  const pageOf = () => fixed.execute(() => (document.getElementById('page-input') as HTMLInputElement).value);
  const textOf = (id: string) => fixed.execute((i) => document.getElementById(i)?.textContent ?? '', id);
  const turn = async (action: 'nextPage' | 'prevPage', page: number) => {
    await fixed.execute((a) => (document.querySelector(`#toolbar [data-action="${a}"], [data-action="${a}"]`) as HTMLElement).click(), action);
    await fixed.waitUntil(async () => (await pageOf()) === String(page) && !!(await shownFrame(fixed))?.url.endsWith(plateFile(page)), {
      timeout: 10_000,
      timeoutMsg: `page ${page} not shown`,
    });
  };

  beforeAll(async () => {
    const path = join(driver.files, 'harbour_plates.epub');
    writeFileSync(path, makeFixedLayoutEpub());
    fixed = await driver.launch([path], { width: 1300, height: 900 });
    await fixed.waitUntil(async () => (await textOf('page-total')) === `/ ${PLATES}`, { timeout: 20_000 });
  });
  afterAll(() => fixed?.deleteSession());

  it('shows one whole page scaled to fit, drawn as made, with the theme colour around it', async () => {
    expect(await textOf('toast')).not.toContain('EPUB error');
    expect(await textOf('book-title')).toBe('Harbour Plates');
    await fixed.waitUntil(async () => !!(await shownFrame(fixed))?.url.endsWith('p1.xhtml'), { timeout: 10_000 });
    const shown = (await shownFrame(fixed))!;
    expect(shown.renderer).toBe('foliate-fxl');
    // Scaled to the area's height (the page is 600 × 800), whole and inside it.
    const height = shown.frame.bottom - shown.frame.top;
    const width = shown.frame.right - shown.frame.left;
    expect(Math.abs(height - (shown.area.bottom - shown.area.top))).toBeLessThan(3);
    expect(Math.abs(width / height - 0.75)).toBeLessThan(0.01);
    expect(shown.frame.left).toBeGreaterThanOrEqual(shown.area.left - 1);
    expect(shown.frame.right).toBeLessThanOrEqual(shown.area.right + 1);
    expect(shown.pageBackground).toBe('rgb(20, 40, 56)');
    expect(shown.forcedRules).toBe(false);
    expect(shown.areaBackground).toBe('rgb(250, 248, 244)');
    const contents = await fixed.execute(() => Array.from(document.querySelectorAll('#toc-list .toc-item'), (item) => item.textContent));
    expect(contents).toEqual(['Plate 1', 'Plate 2', 'Plate 3']);
  });

  it('turns page by page with the progress, follows the contents and gives its text (an image page its fallback\'s) to the analysis', async () => {
    await turn('nextPage', 2);
    expect(await textOf('stat-pct')).toBe('67%');
    await turn('nextPage', 3);
    expect(await textOf('stat-pct')).toBe('100%');
    // The image itself, as a page: scaled to the area's height as well.
    const image = (await shownFrame(fixed))!;
    expect(Math.abs(image.frame.bottom - image.frame.top - (image.area.bottom - image.area.top))).toBeLessThan(3);
    await turn('prevPage', 2);
    await fixed.execute(() => (document.querySelectorAll('#toc-list .toc-item')[0] as HTMLElement).click());
    await fixed.waitUntil(async () => (await pageOf()) === '1', { timeout: 10_000 });
    expect(await textOf('stat-pct')).toBe('33%');

    await fixed.waitUntil(() => fixed.execute(() => (window.__pelioPlatform?.state.chapterTexts.length ?? 0) > 0), { timeout: 10_000 });
    const text = await fixed.execute(() => {
      const { fullText, chapterTexts } = window.__pelioPlatform!.state;
      return { fullText, titles: chapterTexts.map((chapter) => chapter.title) };
    });
    expect(text.fullText).toBe(Array.from({ length: PLATES }, (_, i) => plateCaption(i + 1)).join('\n\n'));
    expect(text.titles).toEqual(['Plate 1', 'Plate 2', 'Plate 3']);
  });
});

const NIGHT_TRAIN = '夜行列車は静かに山を越えていった。'.repeat(160);

function verticalSection(n: number, head: string): string {
  return `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="ja"><head><title>第${n}章</title>${head}</head>
<body><h1>第${n}章</h1><p id="first">${NIGHT_TRAIN}</p></body></html>`;
}

/** Japanese written top to bottom, right to left: one section through the EPUB-prefixed property in a linked sheet, one through the standard one. */
function makeVerticalEpub(): Buffer {
  return packageEpub({
    title: '夜行列車',
    language: 'ja',
    spineAttributes: ' page-progression-direction="rtl"',
    items: [
      { id: 'v1', href: 'v1.xhtml', type: 'application/xhtml+xml', spine: '',
        content: verticalSection(1, '<link rel="stylesheet" type="text/css" href="style/vertical.css"/>') },
      { id: 'v2', href: 'v2.xhtml', type: 'application/xhtml+xml', spine: '',
        content: verticalSection(2, '<style>html { writing-mode: vertical-rl; -webkit-writing-mode: vertical-rl; }</style>') },
      { id: 'css', href: 'style/vertical.css', type: 'text/css', content: 'html { -epub-writing-mode: vertical-rl; }\n' },
    ],
    labels: ['第1章', '第2章'],
  });
}

describe('Vertical EPUB documents', () => {
  let vertical: Browser;
  const textOf = (id: string) => vertical.execute((i) => document.getElementById(i)?.textContent ?? '', id);
  /** Where the paragraph's first and last characters are drawn, in window coordinates. */
  const paragraphEnds = () =>
    vertical.execute(() => {
      type Renderer = { getContents(): { doc: Document }[] };
      const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
      const doc = view?.renderer?.getContents()[0]?.doc;
      const text = doc?.getElementById('first')?.firstChild as Text | null | undefined;
      const frame = doc?.defaultView?.frameElement?.getBoundingClientRect();
      if (!doc || !text || !frame) return null;
      const at = (offset: number) => {
        const range = doc.createRange();
        range.setStart(text, offset);
        range.setEnd(text, offset + 1);
        const { left, top } = range.getBoundingClientRect();
        return { x: frame.left + left, y: frame.top + top };
      };
      return { first: at(0), second: at(1), last: at(text.length - 1) };
    });

  beforeAll(async () => {
    const path = join(driver.files, 'night_train.epub');
    writeFileSync(path, makeVerticalEpub());
    vertical = await driver.launch([path], { width: 1300, height: 900 });
    await vertical.waitUntil(async () => (await textOf('page-total')) === '/ 2', { timeout: 20_000 });
  });
  afterAll(() => vertical?.deleteSession());

  it('keeps each section written top to bottom, its lines running right to left, starting on screen', async () => {
    for (const page of [1, 2]) {
      // A retried run may start on the second section: turn to the one wanted.
      const onFirst = (await shownFrame(vertical))?.url.endsWith('v1.xhtml') ?? false;
      if (page > 1 || !onFirst) {
        const action = page > 1 ? 'nextPage' : 'prevPage';
        await (await vertical.$(`[data-action="${action}"]`)).click();
      }
      await vertical.waitUntil(async () => (await shownFrame(vertical))?.url.endsWith(`v${page}.xhtml`) ?? false, { timeout: 10_000 });
      await vertical.waitUntil(async () => (await shownFrame(vertical))?.writingMode === 'vertical-rl', {
        timeout: 5_000,
        timeoutMsg: `section ${page} is not vertical`,
      });
      // The renderer widens the frame to the section's text after the writing mode applies.
      let measured = '';
      const settled = async () => {
        const frameNow = (await shownFrame(vertical))!;
        const endsNow = (await paragraphEnds())!;
        measured = `frame ${JSON.stringify(frameNow.frame)}, text from x ${endsNow.first.x} to ${endsNow.last.x}`;
        return frameNow.frame.right - frameNow.frame.left > endsNow.first.x - endsNow.last.x;
      };
      await vertical.waitUntil(settled, { timeout: 10_000 }).catch(() => {
        throw new Error(`section ${page}'s frame never took its text's width: ${measured}`);
      });
      const shown = (await shownFrame(vertical))!;
      const ends = (await paragraphEnds())!;
      if (process.env.PELIO_SCREENSHOTS) await vertical.saveScreenshot(join(process.env.PELIO_SCREENSHOTS, `epub-vertical-${page}.png`));
      // Characters go down the line; the text's lines run leftwards, well past one screen, none cut off.
      expect(ends.second.y).toBeGreaterThan(ends.first.y);
      expect(Math.abs(ends.second.x - ends.first.x)).toBeLessThan(2);
      expect(ends.last.x).toBeLessThan(ends.first.x - 1000);
      expect(shown.frame.right - shown.frame.left).toBeGreaterThan(ends.first.x - ends.last.x);
      // Its beginning (the right-hand edge) is what the reader sees first.
      expect(ends.first.x).toBeGreaterThan(shown.area.left);
      expect(ends.first.x).toBeLessThan(shown.area.right);
    }
  });
});

/** A real key press and release (WebDriver key codes for the named keys) on whatever has the focus. */
async function pressKey(b: Browser, key: string): Promise<void> {
  await b.performActions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }]);
  await b.releaseActions();
}
const PAGE_DOWN = '\uE00F';

/** A real click at the middle of the page's first element matching `selector`. */
async function pointerClick(b: Browser, selector: string): Promise<void> {
  const box = await b.execute((css: string) => {
    const rect = document.querySelector(css)!.getBoundingClientRect();
    return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) };
  }, selector);
  await b.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', origin: 'viewport', x: box.x, y: box.y },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await b.releaseActions();
}

describe('a long EPUB section restyled', () => {
  const PARAGRAPHS = 120;
  const paragraph = (n: number) =>
    `<p id="p${n}">Paragraph ${n}. The tide came in over the flats and the keeper wrote the hour of it in the log, as he had every night for thirty years, in the same brown ink.</p>`;

  beforeAll(async () => {
    const body = Array.from({ length: PARAGRAPHS }, (_, i) => paragraph(i + 1)).join('\n');
    const path = join(driver.files, 'tide_log.epub');
    writeFileSync(
      path,
      packageEpub({
        title: 'The Tide Log',
        language: 'en',
        labels: ['The Log', 'Afterword'],
        items: [
          {
            id: 'log',
            href: 'log.xhtml',
            type: 'application/xhtml+xml',
            spine: '',
            content: `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>The Log</title></head><body><h1>The Log</h1>${body}</body></html>`,
          },
          {
            id: 'after',
            href: 'after.xhtml',
            type: 'application/xhtml+xml',
            spine: '',
            content: `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Afterword</title></head><body><h1>Afterword</h1><p>The log ends here.</p></body></html>`,
          },
        ],
      }),
    );
    browser = await driver.launch([path], { width: 1300, height: 900 });
    windowId = '';
    await browser.waitUntil(async () => (await text('book-title')) === 'The Tide Log', { timeout: 20_000 });
  });
  afterAll(() => browser?.deleteSession());

  /** The first paragraph whose bottom is below the top of the reading area. */
  const topParagraph = () =>
    browser.execute(() => {
      type Renderer = { getContents(): { doc: Document }[] };
      const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
      const doc = view?.renderer?.getContents()[0]?.doc;
      const frame = doc?.defaultView?.frameElement;
      if (!view || !doc || !frame) return null;
      const top = view.getBoundingClientRect().top - frame.getBoundingClientRect().top;
      return Array.from(doc.querySelectorAll('p')).find((p) => p.getBoundingClientRect().bottom > top + 4)?.id ?? null;
    });

  it('keeps the paragraph at the top when the line height changes', async () => {
    await browser.waitUntil(async () => (await topParagraph()) !== null, { timeout: 10_000 });
    await browser.execute(() => {
      type Renderer = { getContents(): { doc: Document }[] };
      const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
      view?.renderer?.getContents()[0]?.doc.getElementById('p60')?.scrollIntoView({ block: 'start' });
    });
    await browser.waitUntil(async () => ['p59', 'p60', 'p61'].includes((await topParagraph()) ?? ''), {
      timeout: 5_000,
      timeoutMsg: 'could not scroll to the sixtieth paragraph',
    });
    const before = await topParagraph();
    await browser.execute(() => document.getElementById('type-drawer-btn')!.click());
    await browser.execute(() => {
      const slider = document.getElementById('line-height-slider') as HTMLInputElement;
      slider.value = '2.2';
      slider.dispatchEvent(new Event('input'));
    });
    await browser.waitUntil(
      async () =>
        browser.execute(() => {
          type Renderer = { getContents(): { doc: Document }[] };
          const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
          const doc = view?.renderer?.getContents()[0]?.doc;
          return doc ? doc.defaultView!.getComputedStyle(doc.body).lineHeight : '';
        }).then((height) => height.startsWith('37')),
      { timeout: 5_000, timeoutMsg: 'the new line height did not reach the book' },
    );
    await browser
      .waitUntil(async () => (await topParagraph()) === before, { timeout: 5_000 })
      .catch(() => undefined);
    expect(await topParagraph()).toBe(before);
  });

  it('scrolls the section a screen (less a line) at a time and to its ends with the keys, the text never clicked', async () => {
    const scroll = () =>
      browser.execute(() => {
        type Renderer = { containerPosition: number; size: number; viewSize: number; getContents(): { doc: Document }[] };
        const renderer = (document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null)?.renderer;
        const doc = renderer?.getContents()[0]?.doc;
        if (!renderer || !doc) return null;
        const line = Number.parseFloat(doc.defaultView!.getComputedStyle(doc.body).lineHeight);
        const frameTop = doc.defaultView!.frameElement!.getBoundingClientRect().top;
        const lastBottom = frameTop + doc.querySelector('p:last-of-type')!.getBoundingClientRect().bottom;
        const viewBottom = (renderer as unknown as Element).getBoundingClientRect().bottom;
        return { at: renderer.containerPosition, step: renderer.size - line, lastShown: lastBottom <= viewBottom + 1 };
      });
    const first = await scroll();
    if (!first) throw new Error('no section shown');
    // A click on the page's own frame, away from the text: the keys go to the page.
    await clickOn('#page-total');
    const press = async (key: string, screens: number) => {
      xdotool('key', key);
      let seen = -1;
      await browser
        .waitUntil(async () => Math.abs((seen = (await scroll())!.at) - screens * first.step) <= 2, { timeout: 5_000 })
        .catch(() => expect(seen, `scroll position after ${key}`).toBe(screens * first.step));
    };
    await press('Home', 0);
    await press('space', 1);
    await press('Next', 2);
    await press('shift+space', 1);
    await press('Prior', 0);
    xdotool('key', 'End');
    await browser.waitUntil(async () => (await scroll())!.lastShown, { timeout: 5_000, timeoutMsg: 'End did not show the last paragraph' });
    expect(await browser.execute(() => document.activeElement === document.body)).toBe(true);
  });

  it('in the Pages layout, Next and PageDown turn one screen inside the section, not the section', async () => {
    const paged = () =>
      browser.execute(() => {
        type Renderer = { scrolled: boolean; page: number; pages: number; getContents(): { index?: number }[] };
        const renderer = (document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null)?.renderer;
        return renderer ? { scrolled: renderer.scrolled, page: renderer.page, pages: renderer.pages, section: renderer.getContents()[0]?.index } : null;
      });
    const chooseLayout = async (layout: 'scroll' | 'pages') => {
      if (!(await browser.execute(() => !document.getElementById('type-drawer')!.classList.contains('hidden')))) {
        await pointerClick(browser, '#type-drawer-btn');
      }
      await pointerClick(browser, `#layout-row [data-layout="${layout}"]`);
      await pressKey(browser, '\uE00C'); // Escape closes the drawer
    };
    await chooseLayout('pages');
    try {
      await browser.waitUntil(async () => (await paged())?.scrolled === false && (await paged())!.pages > 4, {
        timeout: 10_000,
        timeoutMsg: 'the book was not laid out in pages',
      });
      const start = (await paged())!;
      await pointerClick(browser, '#next-btn');
      await browser.waitUntil(async () => (await paged())!.page === start.page + 1, { timeout: 5_000, timeoutMsg: 'Next did not turn a screen' });
      await pointerClick(browser, '#page-total');
      await pressKey(browser, PAGE_DOWN);
      await browser.waitUntil(async () => (await paged())!.page === start.page + 2, { timeout: 5_000, timeoutMsg: 'PageDown did not turn a screen' });
      expect((await paged())!.section).toBe(0);
      expect(await pageValue()).toBe('1');
    } finally {
      await chooseLayout('scroll');
    }
    await browser.waitUntil(async () => (await paged())?.scrolled === true, { timeout: 10_000 });
  });
});

describe('an EPUB whose chapter reaches outside the book', () => {
  let listener: Server;
  const requests: string[] = [];

  /** A chapter that asks a server for something in every way a book can. */
  const trackingChapter = (origin: string) => `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:xlink="http://www.w3.org/1999/xlink"><head><title>Pixel</title>
<link rel="stylesheet" type="text/css" href="${origin}/linked.css"/>
<style>@import url("${origin}/imported.css");
@font-face { font-family: Tracker; src: url("${origin}/font.woff2"); }
body { background-image: url("${origin}/background.png"); font-family: Tracker, serif; }</style></head>
<body><h1>Tracked</h1><p id="first">The chapter that phones home has finished showing.</p>
<p><img src="${origin}/pixel.png" alt="" width="1" height="1"/></p>
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><image xlink:href="${origin}/svg-image.png" href="${origin}/svg-image2.png" width="10" height="10"/></svg>
<audio id="sound" src="${origin}/sound.mp3" preload="auto" autoplay="autoplay"></audio>
<video id="film" src="${origin}/film.mp4" poster="${origin}/poster.png" preload="auto"></video>
</body></html>`;

  beforeAll(async () => {
    listener = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.writeHead(200, { 'Content-Type': 'text/plain' }).end('seen');
    });
    await new Promise<void>((resolve) => listener.listen(0, '127.0.0.1', resolve));
  });
  afterAll(() => new Promise<void>((resolve) => listener.close(() => resolve())));

  it('fetches nothing from the listener while the chapter shows', async () => {
    const origin = `http://127.0.0.1:${(listener.address() as AddressInfo).port}`;
    const path = join(driver.files, 'tracked.epub');
    writeFileSync(
      path,
      packageEpub({
        title: 'Tracked',
        language: 'en',
        items: [{ id: 't1', href: 't1.xhtml', type: 'application/xhtml+xml', spine: '', content: trackingChapter(origin) }],
        labels: ['Tracked'],
      }),
    );
    const tracked = await driver.launch([path], { width: 1100, height: 800 });
    try {
      // Shown, loaded (style sheets, pictures and fonts settled) and its media given up on.
      const settled = () =>
        tracked.execute(() => {
          type Renderer = { getContents(): { doc: Document }[] };
          const view = document.querySelector('foliate-view') as (Element & { renderer?: Renderer }) | null;
          const doc = view?.renderer?.getContents()[0]?.doc;
          if (!doc?.URL.endsWith('t1.xhtml') || doc.readyState !== 'complete' || doc.fonts.status !== 'loaded') return false;
          const media = [...doc.querySelectorAll<HTMLMediaElement>('audio, video')];
          return (
            (doc.body.textContent ?? '').includes('has finished showing') &&
            media.length === 2 &&
            media.every((element) => element.networkState === HTMLMediaElement.NETWORK_NO_SOURCE || element.error !== null)
          );
        });
      await tracked.waitUntil(settled, { timeout: 20_000, timeoutMsg: 'the chapter never settled' });
      expect(requests).toEqual([]);
    } finally {
      await tracked.deleteSession();
    }
  });
});
