import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { solidPng, zipArchive } from './fixture-files';
import { PelioDriver, toastText } from './harness';

const driver = new PelioDriver();
const files = driver.files;

beforeAll(() => driver.start());
afterAll(() => driver.stop());

async function openFile(name: string, content: string | Buffer, run: (browser: Browser) => Promise<void>) {
  const path = join(files, name);
  writeFileSync(path, content);
  const browser = await driver.launch([path], { width: 1300, height: 900 });
  try {
    await run(browser);
  } finally {
    await browser.deleteSession();
  }
}

/** Waits until the document is shown: overlay gone and `selector` in the text viewer. */
async function waitShown(browser: Browser, selector: string): Promise<void> {
  await browser.waitUntil(
    () =>
      browser.execute(
        (sel: string) =>
          !document.getElementById('loading-overlay')!.classList.contains('visible') &&
          document.querySelector(`#txt-viewer ${sel}`) !== null,
        selector,
      ),
    { timeout: 15_000, timeoutMsg: `${selector} never shown` },
  );
}

const text = (browser: Browser, selector: string) =>
  browser.execute((sel: string) => document.querySelector(sel)?.textContent ?? null, selector);
const tocEntries = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('#toc-list .toc-item')].map((item) => [
      item.querySelector('.toc-label')?.textContent,
      item.querySelector('.toc-page')?.textContent,
    ]),
  );
const navLabel = (browser: Browser) => text(browser, '#txt-viewer .txt-nav-label');

// ---- fixtures -------------------------------------------------------------

const BODY_WORDS = 'the keeper climbed the stair and watched the grey sea roll under a low sky'.split(' ');
function prose(words: number): string {
  const out: string[] = [];
  for (let i = 0; i < words; i++) {
    out.push(BODY_WORDS[i % BODY_WORDS.length]!);
    if (i % 50 === 49) out.push('\n\n');
    else if (i % 10 === 9) out.push('\n');
    else out.push(' ');
  }
  return out.join('').trim();
}

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const heading = (title: string) => `<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>${title}</w:t></w:r></w:p>`;
const para = (words: string) => `<w:p><w:r><w:t xml:space="preserve">${words}</w:t></w:r></w:p>`;
const boldPara = (plain: string, bold: string) =>
  `<w:p><w:r><w:t xml:space="preserve">${plain} </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>${bold}</w:t></w:r></w:p>`;

/** A minimal Word document: two headings and 11 paragraphs, 13 blocks in all. */
function docx(): Buffer {
  const blocks = [
    heading('Introduction'),
    boldPara('The survey began in spring with', 'three field teams'),
    ...Array.from({ length: 7 }, (_, i) => para(`Introductory paragraph ${i + 2} about the coast.`)),
    heading('Methods'),
    ...Array.from({ length: 3 }, (_, i) => para(`Methods paragraph ${i + 1} about sampling.`)),
  ];
  return zipArchive(Object.entries({
    '[Content_Types].xml':
      '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
    '_rels/.rels':
      '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
    'word/document.xml': `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="${W}"><w:body>${blocks.join('')}</w:body></w:document>`,
  }));
}

const RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PICTURE = `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#3a7"/></svg>`;
const picture = `<w:r><w:drawing><a:blip xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" r:embed="rIdPic"/></w:drawing></w:r>`;
const textBox = (words: string) =>
  `<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent>${para(words)}</w:txbxContent></v:textbox></v:shape></w:pict></w:r>`;

/**
 * A Word document with a picture placed twice, a text box and a footnote
 * whose note falls on the second page.
 */
function richDocx(): Buffer {
  const blocks = [
    heading('Tide Tables'),
    `<w:p><w:r><w:t>Readings were taken hourly.</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>`,
    `<w:p>${picture}${picture}${textBox('Boxed remark about the harbour wall.')}</w:p>`,
    ...Array.from({ length: 6 }, (_, i) => para(`Reading ${i + 1} was steady.`)),
  ];
  return zipArchive(Object.entries({
    '_rels/.rels':
      '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
    'word/_rels/document.xml.rels':
      '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      `<Relationship Id="rIdPic" Type="${RELS}/image" Target="media/tide.svg"/></Relationships>`,
    'word/media/tide.svg': PICTURE,
    'word/document.xml': `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="${W}" xmlns:r="${RELS}"><w:body>${blocks.join('')}</w:body></w:document>`,
    'word/footnotes.xml': `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:footnotes xmlns:w="${W}"><w:footnote w:id="1">${para('Measured at the north pier.')}</w:footnote></w:footnotes>`,
  }));
}

// Every way a document could try to run script or leave the page.
const HOSTILE_HTML = `
<script>window.__pwned = 'script'; alert('script');</script>
<img src="missing.png" onerror="window.__pwned = 'onerror'; alert('onerror')">
<p><a id="js-link" href="javascript:window.__pwned='link';alert('link')">a javascript link</a></p>
<p id="click-me" onclick="window.__pwned='click'">a paragraph with a click handler</p>
<iframe srcdoc="<script>parent.__pwned='frame'</script>"></iframe>
<svg><script>window.__pwned = 'svg'</script></svg>
<img src="http://127.0.0.1:9/remote.png">`;

const HTML_BOOK = `<!doctype html><html><head><title>  The Hostile Almanac </title>
<meta http-equiv="refresh" content="0;url=http://127.0.0.1:9/"><base href="http://127.0.0.1:9/"></head>
<body><h1>Almanac of Tides</h1><p>The condition=3 reading stays exactly as written.</p>${HOSTILE_HTML}</body></html>`;

const MARKDOWN = `# Garden Notes

The condition=3 reading stays exactly as written.

| Bed | Crop |
| --- | ---- |
| North | Beans |

- [x] sow the beans

![The north bed](figure.png) ![](../outside.png)

## Harvest

Back to [the notes](#garden-notes).

[a markdown javascript link](javascript:window.__pwned='md-link')
${HOSTILE_HTML}
`;

/** Nothing of the document ran: no global set, no alert, still on the reader's own page. */
async function expectNothingRan(browser: Browser, startUrl: string): Promise<void> {
  await browser.execute(() => {
    document.getElementById('js-link')?.click();
    document.getElementById('click-me')?.click();
  });
  await browser.pause(500);
  await expect(browser.getAlertText()).rejects.toThrow();
  expect(await browser.execute(() => (window as unknown as { __pwned?: string }).__pwned ?? null)).toBeNull();
  expect(await browser.getUrl()).toBe(startUrl);
  const leftovers = await browser.execute(() => {
    const viewer = document.getElementById('txt-viewer')!;
    const handlers = [...viewer.querySelectorAll('*')].filter((el) => [...el.attributes].some((a) => /^on/i.test(a.name)));
    return {
      dangerous: viewer.querySelectorAll('script, iframe, meta, base, form').length,
      handlers: handlers.length,
      scriptUrls: viewer.querySelectorAll('[href^="javascript" i], [src^="javascript" i]').length,
      remote: viewer.querySelectorAll('[src^="http" i]').length,
    };
  });
  expect(leftovers).toEqual({ dangerous: 0, handlers: 0, scriptUrls: 0, remote: 0 });
}

const TOC_PLACEHOLDER = 'Open a book to see the table of contents';

describe('text documents', () => {
  it('opens a plain text with its title, chapters and pages, and turns pages', async () => {
    // The title line is a page of its own: each chapter starts a page.
    const book = `The Lighthouse Keeper\n\nchapter one The Lamp\n\n${prose(500)}\n\nchapter two The Storm\n\n${prose(500)}\n`;
    await openFile('lighthouse.txt', book, async (browser) => {
      await waitShown(browser, '.txt-nav');
      expect(await text(browser, '#book-title')).toBe('The Lighthouse Keeper');
      expect(await text(browser, '#page-total')).toBe('/ 3');
      expect(await text(browser, '#txt-viewer .txt-page-content p')).toBe('The Lighthouse Keeper');
      expect(await navLabel(browser)).toBe('Page 1 of 3');
      expect(await browser.$('button=← Previous').isEnabled()).toBe(false);
      expect(await tocEntries(browser)).toEqual([
        ['chapter one The Lamp', '2'],
        ['chapter two The Storm', '3'],
      ]);

      await browser.$('button=Next →').click();
      await browser.waitUntil(async () => (await navLabel(browser)) === 'Page 2 of 3');
      expect(await browser.$('#page-input').getValue()).toBe('2');
      expect(await text(browser, '#stat-pct')).toBe('67%');
      expect(await browser.$('button=← Previous').isEnabled()).toBe(true);

      await browser.$('button=Next →').click();
      await browser.waitUntil(async () => (await navLabel(browser)) === 'Page 3 of 3');
      expect(await browser.$('button=Next →').isEnabled()).toBe(false);
      // The last page holds the end of the book.
      const page3 = ((await text(browser, '#txt-viewer .txt-page-content')) ?? '').replace(/\s+/g, '');
      expect(page3.length).toBeGreaterThan(100);
      expect(book.replace(/\s+/g, '').endsWith(page3)).toBe(true);

      // A contents entry shows its chapter's page, the heading on top.
      await (await browser.$$('#toc-list .toc-item'))[0]!.click();
      await browser.waitUntil(async () => (await navLabel(browser)) === 'Page 2 of 3');
      expect(await text(browser, '#txt-viewer .txt-page-content p')).toBe('chapter one The Lamp');

      // Dark: the page is drawn again in the dark palette, still on page 2.
      const colours = () =>
        browser.execute(() => {
          const page = document.querySelector('#txt-viewer .txt-page-content');
          return page ? [getComputedStyle(document.getElementById('canvas-area')!).backgroundColor, getComputedStyle(page).color] : null;
        });
      const pickTheme = (theme: string) =>
        browser.execute((name) => {
          document.getElementById('type-drawer-btn')!.click();
          document.querySelector<HTMLElement>(`[data-theme-swatch="${name}"]`)!.click();
          document.getElementById('type-drawer-btn')!.click();
        }, theme);
      await pickTheme('dark');
      await browser.waitUntil(async () => (await colours())?.[1] === 'rgb(240, 237, 230)', { timeout: 5_000, timeoutMsg: 'the page is not dark' });
      expect(await colours()).toEqual(['rgb(32, 30, 23)', 'rgb(240, 237, 230)']);
      expect(await navLabel(browser)).toBe('Page 2 of 3');
      await pickTheme('light');
      await browser.waitUntil(async () => (await colours())?.[1] === 'rgb(26, 24, 20)', { timeout: 5_000 });
    });
  });

  it('lists the real headings of a Gutenberg-style text, each at its own page, and stops at the last page', async () => {
    const chapter = (heading: string, words: number) =>
      `${heading}\n\n${prose(words)} and\npart of his face was hidden in the shade.\nShe sang it in\n1858. Contralto parts were rare then.\n\n`;
    const headings = ['ADVENTURE I. A SCANDAL IN BOHEMIA', 'ADVENTURE II. THE RED-HEADED LEAGUE', 'Chapter 3', 'CHAPTER IV.'];
    const book =
      'The Project Gutenberg eBook of Test Adventures\n\nCONTENTS\n\nI. A Scandal in Bohemia\nII. The Red-Headed League\n\n' +
      headings.map((heading, i) => chapter(heading, 900 + 500 * i)).join('');
    await openFile('adventures.txt', book, async (browser) => {
      await waitShown(browser, '.txt-nav');
      const entries = await tocEntries(browser);
      expect(entries.map(([label]) => label)).toEqual(['CONTENTS', ...headings]);
      const total = Number((await text(browser, '#page-total'))?.replace('/ ', ''));
      expect(total).toBeGreaterThan(8);
      for (const [i, heading] of headings.entries()) {
        const page = entries[i + 1]![1];
        await (await browser.$$('#toc-list .toc-item'))[i + 1]!.click();
        await browser.waitUntil(async () => (await navLabel(browser)) === `Page ${page} of ${total}`);
        expect(await text(browser, '#txt-viewer .txt-page-content p')).toBe(heading);
      }

      // Fifty clicks on "Next page" near the end stop on the last page.
      await browser.execute(() => {
        for (let i = 0; i < 50; i++) document.getElementById('next-btn')!.click();
      });
      await browser.waitUntil(async () => (await navLabel(browser)) === `Page ${total} of ${total}`);
      expect(await browser.$('#page-input').getValue()).toBe(String(total));
      expect(await browser.$$('#txt-viewer .txt-page').length).toBe(1);
    });
  });

  it('opens a Word document as pages of eight blocks with its headings as contents', async () => {
    await openFile('field-report.docx', docx(), async (browser) => {
      await waitShown(browser, '.txt-page-content h1');
      expect(await text(browser, '#book-title')).toBe('Field Report');
      expect(await text(browser, '#page-total')).toBe('/ 2');
      expect(await text(browser, '#txt-viewer .txt-page-content h1')).toBe('Introduction');
      expect(await text(browser, '#txt-viewer .txt-page-content :is(b, strong)')).toBe('three field teams');
      expect(await browser.$$('#txt-viewer .txt-page-content > *').length).toBe(8);
      expect(await tocEntries(browser)).toEqual([
        ['Introduction', '1'],
        ['Methods', '2'],
      ]);
      await browser.$('button=Next →').click();
      await browser.waitUntil(async () => (await navLabel(browser)) === 'Page 2 of 2');
      expect(await text(browser, '#txt-viewer .txt-page-content h1')).toBe('Methods');
      expect(await browser.$$('#txt-viewer .txt-page-content > *').length).toBe(5);
    });
  });

  it("shows a Word document's pictures, text boxes and notes, and follows a note link to its page", async () => {
    await openFile('tide-tables.docx', richDocx(), async (browser) => {
      await waitShown(browser, '.txt-page-content img');
      const pictures = await browser.execute(() =>
        [...document.querySelectorAll<HTMLImageElement>('#txt-viewer img')].map((img) => [img.getAttribute('src'), img.complete, img.naturalWidth]),
      );
      expect(pictures).toHaveLength(2);
      expect(pictures[0]![0]).toMatch(/^pelio:\/\/app\/docx\/\d+\/word\/media\/tide\.svg$/);
      await browser.waitUntil(() =>
        browser.execute(() => [...document.querySelectorAll<HTMLImageElement>('#txt-viewer img')].every((img) => img.complete && img.naturalWidth === 40)),
      );
      expect(pictures[1]![0]).toBe(pictures[0]![0]);
      expect(await text(browser, '#txt-viewer .txt-page-content')).toContain('Boxed remark about the harbour wall.');
      expect(await text(browser, '#page-total')).toBe('/ 2');

      await browser.$('#txt-viewer sup.doc-footnote-ref a').click();
      await browser.waitUntil(async () => (await navLabel(browser)) === 'Page 2 of 2');
      expect(await text(browser, '#txt-viewer li[id="doc-fn-1"]')).toContain('Measured at the north pier.');
      await browser.$('#txt-viewer a.doc-footnote-back').click();
      await browser.waitUntil(async () => (await navLabel(browser)) === 'Page 1 of 2');
    });
  });

  it('refuses an old binary Word document and shows the drop zone again', async () => {
    const legacy = Buffer.concat([Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]), Buffer.alloc(504)]);
    await openFile('old-report.doc', legacy, async (browser) => {
      const message = 'Legacy .doc files are not supported. Please save the document as .docx and try again.';
      expect(await toastText(browser, message)).toBe(message);
      expect(await browser.$('#drop-zone').isDisplayed()).toBe(true);
    });
  });

  it('shows a hostile HTML book with its title and text, and runs none of it', async () => {
    await openFile('almanac.html', HTML_BOOK, async (browser) => {
      const startUrl = await browser.getUrl();
      await waitShown(browser, '.document-column.html-book h1');
      expect(await text(browser, '#book-title')).toBe('The Hostile Almanac');
      expect(await text(browser, '#page-total')).toBe('/ 1');
      expect(await text(browser, '#txt-viewer h1')).toBe('Almanac of Tides');
      expect(await text(browser, '#txt-viewer')).toContain('The condition=3 reading stays exactly as written.');
      expect(await text(browser, '#txt-viewer')).toContain('a javascript link');
      expect(await text(browser, '#toc-list')).toBe(TOC_PLACEHOLDER);
      expect(await browser.$('#txt-viewer .txt-nav').isExisting()).toBe(false);
      await expectNothingRan(browser, startUrl);
    });
  });

  it('keeps a document dressed as a Pelio dialog inside its column', async () => {
    const fakeDialog =
      '<!doctype html><title>Account</title><div class="confirm-layer" id="toast"><div class="confirm-box">' +
      '<p class="confirm-msg">Sign in to continue reading</p><div class="dialog-actions">' +
      '<a class="dialog-btn dialog-btn-primary" href="#toast">Sign in</a></div></div></div><p>Chapter one.</p>';
    await openFile('account.html', fakeDialog, async (browser) => {
      await waitShown(browser, '.document-column p');
      const layout = await browser.execute(() => {
        const column = document.querySelector('#txt-viewer .document-column')!.getBoundingClientRect();
        const fake = document.querySelector('#txt-viewer .doc-confirm-layer')!;
        const box = fake.getBoundingClientRect();
        const headerRect = document.getElementById('header')!.getBoundingClientRect();
        const atHeader = document.elementFromPoint(headerRect.left + headerRect.width / 2, headerRect.top + headerRect.height / 2);
        return {
          inside: box.left >= column.left && box.right <= column.right && box.top >= column.top && box.bottom <= column.bottom,
          position: getComputedStyle(fake).position,
          appLayersInDocument: document.querySelectorAll('#txt-viewer .confirm-layer, #txt-viewer .confirm-box, #txt-viewer .dialog-btn, #txt-viewer #toast').length,
          headerStillOnTop: atHeader !== null && !document.getElementById('txt-viewer')!.contains(atHeader),
          fragment: fake.querySelector('a')!.getAttribute('href'),
        };
      });
      expect(layout).toEqual({ inside: true, position: 'static', appLayersInDocument: 0, headerStillOnTop: true, fragment: '#doc-toast' });
    });
  });

  it('shows a hostile Markdown file rendered in its column, with its headings as contents and its picture, and runs none of it', async () => {
    writeFileSync(join(files, 'figure.png'), solidPng(40, 30, [30, 120, 60]));
    writeFileSync(join(files, '..', 'outside.png'), solidPng(40, 30, [200, 0, 0]));
    await openFile('garden-notes.md', MARKDOWN, async (browser) => {
      const startUrl = await browser.getUrl();
      await waitShown(browser, '.document-column.markdown-body h1');
      expect(await text(browser, '#book-title')).toBe('Garden Notes');
      expect(await text(browser, '#page-total')).toBe('/ 1');
      expect(await text(browser, '#txt-viewer .markdown-body h1')).toBe('Garden Notes');
      expect(await text(browser, '#txt-viewer .markdown-body td')).toBe('North');
      expect(await text(browser, '#txt-viewer')).toContain('The condition=3 reading stays exactly as written.');
      expect(await tocEntries(browser)).toEqual([
        ['Garden Notes', '1'],
        ['Harvest', '1'],
      ]);
      // The picture beside the file is loaded through the host; the one outside its folder is not.
      await browser.waitUntil(() =>
        browser.execute(() => (document.querySelector<HTMLImageElement>('#txt-viewer img[alt="The north bed"]')?.naturalWidth ?? 0) === 40),
      );
      expect(await text(browser, '#txt-viewer .doc-local-image')).toBe('[outside.png]');
      const scrollTop = () => browser.execute(() => document.getElementById('txt-viewer')!.scrollTop + document.getElementById('canvas-area')!.scrollTop);
      const before = await scrollTop();
      await (await browser.$$('#toc-list .toc-item'))[1]!.click();
      await browser.waitUntil(async () => (await scrollTop()) !== before);
      await expectNothingRan(browser, startUrl);
    });
  });
});
