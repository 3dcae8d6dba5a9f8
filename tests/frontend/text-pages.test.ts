import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { state } from '../../frontend/shared/state';
import { paginateTxt, renderTxtPage, txtPageContent } from '../../frontend/reader/text/text-pages';
import { buildTxtTOC } from '../../frontend/reader/text/text-toc';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');
const viewer = () => document.getElementById('txt-viewer')!;
const navButtons = () => [...viewer().querySelectorAll<HTMLButtonElement>('.txt-nav-btn')];
const paragraphsOf = (text: string) => {
  const holder = document.createElement('div');
  holder.append(txtPageContent(text));
  return holder;
};
/** Spans of the text cut at every "|" (the marker itself is dropped from the text). */
function cut(marked: string): { text: string; spans: { start: number; end: number }[] } {
  const parts = marked.split('|');
  const spans: { start: number; end: number }[] = [];
  let at = 0;
  for (const part of parts) {
    spans.push({ start: at, end: at + part.length });
    at += part.length;
  }
  return { text: parts.join(''), spans };
}

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  state.txtPages = [];
  Object.assign(state, { fontFamily: 'Lora', fontSize: 17, lineHeight: 1.7, maxWidth: 680, _lastSearch: null });
});

describe('plain text page content', () => {
  it.each([
    ['markup stays text', '<script>alert(1)</script> & <b>bold</b>', ['<script>alert(1)</script> & <b>bold</b>']],
    ['two or more line breaks part paragraphs', 'One.\n\nTwo.\n\n\n\nThree.', ['One.', 'Two.', 'Three.']],
    ['Windows and old Mac line breaks count too', 'One.\r\n\r\nTwo.\r\rThree.', ['One.', 'Two.', 'Three.']],
    ['white space that starts a page makes no empty paragraph', '\n\n  Next words\n\n', ['  Next words']],
  ])('%s', (_case, text, expected) => {
    const holder = paragraphsOf(text);
    expect([...holder.children].map((p) => p.tagName)).toEqual(expected.map(() => 'P'));
    expect([...holder.children].map((p) => p.textContent)).toEqual(expected);
    expect(holder.querySelector('script, b')).toBeNull();
  });

  it('keeps a single line break as a line break inside its paragraph', () => {
    const holder = paragraphsOf('first line\nsecond line\r\nthird');
    expect(holder.children).toHaveLength(1);
    expect(holder.querySelectorAll('p > br')).toHaveLength(2);
    expect(holder.textContent).toBe('first linesecond linethird');
  });
});

describe('underscored words as emphasis', () => {
  /** The page's paragraphs, emphasis written back as *…* and line breaks as "/". */
  const shown = (text: string, joinLines = false) => {
    const holder = document.createElement('div');
    holder.append(txtPageContent(text, joinLines));
    return [...holder.children].map((p) =>
      [...p.childNodes]
        .map((node) => {
          if (node.nodeName === 'EM') return `*${[...node.childNodes].map((n) => (n.nodeName === 'BR' ? '/' : n.textContent)).join('')}*`;
          return node.nodeName === 'BR' ? '/' : node.textContent;
        })
        .join(''),
    );
  };

  it.each([
    ['a marked word', 'He wrote _Mem._, then slept.', ['He wrote *Mem.*, then slept.']],
    ['a date line', '_3 May. Bistritz._--Left Munich', ['*3 May. Bistritz.*--Left Munich']],
    ['several on a line', '_one_ and _two_', ['*one* and *two*']],
    ['across a line break', 'the _whole\nphrase_ here', ['the *whole/phrase* here']],
    ['not across paragraphs', '_open\n\nclose_', ['_open', 'close_']],
    ['inside words it stays', 'snake_case and __init__ and a_b_c', ['snake_case and __init__ and a_b_c']],
    ['a lone underscore stays', 'Fill in: ____ or _ here', ['Fill in: ____ or _ here']],
    ['no blank inside the marks', '_ spaced _ words', ['_ spaced _ words']],
  ])('%s', (_case, text, expected) => {
    expect(shown(text)).toEqual(expected);
  });

  it('joins the lines of an emphasised run when lines are joined', () => {
    expect(shown('the _whole\nphrase_ here', true)).toEqual(['the *whole phrase* here']);
  });
});

describe('renderTxtPage', () => {
  const three = cut('one one|two two|three');

  it.each([
    // requested page, page count, shown page, previous disabled, next disabled
    [1, 3, 1, true, false],
    [2, 3, 2, false, false],
    [3, 3, 3, false, true],
    [0, 3, 1, true, false],
    [99, 3, 3, false, true],
    [1, 1, 1, true, true],
  ])('page %i of %i shows page %i with the row enabled as it should be', (requested, count, shown, prevOff, nextOff) => {
    const { text, spans } = count === 3 ? three : cut('only');
    paginateTxt(text, spans);
    renderTxtPage(requested);
    expect(state.currentPage).toBe(shown);
    expect(state.txtCurrentPage).toBe(shown);
    expect((document.getElementById('page-input') as HTMLInputElement).value).toBe(String(shown));
    expect(viewer().querySelector('.txt-nav-label')!.textContent).toBe(`Page ${shown} of ${count}`);
    const [prev, next] = navButtons();
    expect([prev!.textContent, next!.textContent]).toEqual(['← Previous', 'Next →']);
    expect([prev!.disabled, next!.disabled]).toEqual([prevOff, nextOff]);
    expect([prev!.dataset.action, next!.dataset.action]).toEqual(['prevPage', 'nextPage']);
    expect(viewer().querySelector('.txt-page-content')!.textContent).toBe(text.slice(spans[shown - 1]!.start, spans[shown - 1]!.end));
  });

  it('fills the page total and the page field maximum from the page count', () => {
    paginateTxt(three.text, three.spans);
    expect(state.totalPages).toBe(3);
    expect(document.getElementById('page-total')!.textContent).toBe('/ 3');
    expect((document.getElementById('page-input') as HTMLInputElement).max).toBe('3');
  });

  it('does nothing without pages', () => {
    renderTxtPage(1);
    expect(viewer().children).toHaveLength(0);
  });

  it('reads the typography afresh at every render', () => {
    paginateTxt(three.text, three.spans);
    renderTxtPage(1);
    Object.assign(state, { fontFamily: 'Lit"erata', fontSize: 21, lineHeight: 2, maxWidth: 500 });
    renderTxtPage(1);
    const column = viewer().querySelector<HTMLElement>('.txt-page')!;
    expect(column.style.fontSize).toBe('21px');
    expect(column.style.lineHeight).toBe('2');
    expect(column.style.maxWidth).toBe('500px');
    expect(column.style.fontFamily).toContain('Georgia, serif');
    expect(column.style.fontFamily).toMatch(/^"Lit\\"erata"/);
  });

  it('shows Word pages as their HTML blocks', () => {
    const html = '<h1>Title</h1><p>One</p><p>Two</p>';
    paginateTxt('Title One Two', [{ start: 0, end: 24 }, { start: 24, end: html.length }], html);
    renderTxtPage(1);
    expect(viewer().querySelector('.txt-page-content h1')!.textContent).toBe('Title');
    renderTxtPage(2);
    expect(viewer().querySelector('.txt-page-content')!.innerHTML).toBe('<p>Two</p>');
  });
});

describe('buildTxtTOC', () => {
  it('lists entries as text and clamps a chosen page to the last one', () => {
    const { text, spans } = cut('a|b|c');
    paginateTxt(text, spans);
    buildTxtTOC([
      { label: '<img src=x onerror=alert(1)> Opening', page: 1 },
      { label: 'Far away', page: 9 },
    ]);
    const items = [...document.querySelectorAll<HTMLButtonElement>('#toc-list .toc-item')];
    expect(items.map((item) => item.querySelector('.toc-label')!.textContent)).toEqual([
      '<img src=x onerror=alert(1)> Opening',
      'Far away',
    ]);
    expect(items.map((item) => item.querySelector('.toc-page')!.textContent)).toEqual(['1', '9']);
    expect(document.querySelector('#toc-list img')).toBeNull();
    items[1]!.click();
    expect(state.currentPage).toBe(3);
  });

  it('brings the element an entry names into view, in the page shown', () => {
    viewer().innerHTML = '<article><h1 id="doc-intro">Intro</h1><h2 id="doc-use">Use</h2></article>';
    const scrolledTo: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolledTo.push(this.id);
    };
    buildTxtTOC([
      { label: 'Intro', page: 1, id: 'doc-intro' },
      { label: 'Use', page: 1, id: 'doc-use' },
    ]);
    document.querySelectorAll<HTMLButtonElement>('#toc-list .toc-item')[1]!.click();
    expect(scrolledTo).toEqual(['doc-use']);
  });
});

describe('links to a place in the document', () => {
  it('turn to the page that holds the target and leave other links alone', async () => {
    const { followFragmentLink } = await import('../../frontend/reader/text/fragment-links');
    const html =
      '<p><a href="#doc-_Toc1">Go</a><sup><a href="#doc-fn-1" id="doc-fnref-1">1</a></sup></p>' +
      '<p><a id="doc-_Toc1"></a>Target</p>' +
      '<ol class="doc-footnotes"><li id="doc-fn-1"><p>Note <a href="#doc-fnref-1">back</a></p></li></ol>' +
      '<p><a href="https://example.org/">out</a></p>';
    const marked = html.replace('<p><a id', '|<p><a id').replace('<ol', '|<ol').replace('<p><a href="https', '|<p><a href="https');
    const { text, spans } = cut(marked);
    paginateTxt('', spans, text);
    renderTxtPage(1);
    viewer().addEventListener('click', followFragmentLink);
    const scrolledTo: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolledTo.push(this.id);
    };
    const click = (selector: string) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      viewer().querySelector(selector)!.dispatchEvent(event);
      return event.defaultPrevented;
    };

    expect(click('a[href="#doc-_Toc1"]')).toBe(true);
    expect(state.currentPage).toBe(2);
    expect(scrolledTo).toEqual(['doc-_Toc1']);
    renderTxtPage(1);
    click('a[href="#doc-fn-1"]');
    expect(state.currentPage).toBe(3);
    click('a[href="#doc-fnref-1"]');
    expect(state.currentPage).toBe(1);
    expect(scrolledTo).toEqual(['doc-_Toc1', 'doc-fn-1', 'doc-fnref-1']);
    renderTxtPage(4);
    expect(click('a[href="https://example.org/"]')).toBe(false);
    expect(state.currentPage).toBe(4);
  });
});
