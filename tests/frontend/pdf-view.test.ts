import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { registerNavigator } from '../../frontend/reader/navigation';
import { fitZoom, FIT_MARGIN, OPEN_FIT_MARGIN, zoomLabel } from '../../frontend/reader/pdf/fit-zoom';
import { nextPageTarget, previousPageTarget } from '../../frontend/reader/pdf/pdf-navigator';
import { buildPDFTOC } from '../../frontend/reader/pdf/pdf-toc';
import { pagesToDraw } from '../../frontend/reader/pdf/render-page';
import { buildMupdfTextLayer, type PageWords } from '../../frontend/reader/pdf/text-layer';
import { state } from '../../frontend/shared/state';

const markup = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

beforeEach(() => {
  document.documentElement.innerHTML = markup.replace(/<script[^>]*><\/script>/g, '');
});

describe('zoom and page turns', () => {
  it.each([
    ['a 612-point page opened in an 800-pixel area', 800, 612, OPEN_FIT_MARGIN, '120%'],
    ['a 600-point page fitted in a 648-pixel area', 648, 600, FIT_MARGIN, '100%'],
    ['a page far wider than the area', 300, 5000, FIT_MARGIN, '40%'],
    ['a narrow page in a wide area', 3000, 200, FIT_MARGIN, '250%'],
  ])('fits %s', (_case, area, page, margin, label) => {
    expect(zoomLabel(fitZoom(area, page, margin))).toBe(label);
  });

  it.each([
    // current, spread, total, previous, next, pages drawn
    [1, false, 10, null, 2, [1]],
    [10, false, 10, 9, null, [10]],
    [2, true, 10, 1, 4, [2, 3]],
    [9, true, 10, 7, null, [9, 10]],
    [8, true, 10, 6, 10, [8, 9]],
    [7, true, 7, 5, null, [7]],
  ])('on page %i (spread %s) of %i: previous %s, next %s, shows %j', (current, spread, total, previous, next, drawn) => {
    expect(previousPageTarget(current, spread)).toBe(previous);
    expect(nextPageTarget(current, spread, total)).toBe(next);
    expect(pagesToDraw(current, spread, total)).toEqual(drawn);
  });
});

describe('text layer', () => {
  const words: PageWords = {
    page: 3,
    bounds: { x0: 10, y0: 20, x1: 622, y1: 812 },
    lines: [
      [
        { text: 'Hello ', x0: 82, y0: 92, x1: 122, y1: 104 },
        { text: 'world', x0: 126, y0: 92, x1: 160, y1: 104 },
      ],
      [
        { text: 'next', x0: 82, y0: 110, x1: 102, y1: 122 },
        { text: 'flat', x0: 110, y0: 110, x1: 110, y1: 122 },
      ],
    ],
  };

  it('places one span per word over its box, stretched to the box width', () => {
    const layer = document.createElement('div');
    document.body.append(layer);
    const measured: string[] = [];
    buildMupdfTextLayer(words, 2, words.bounds, layer, (spans) =>
      spans.map((span) => {
        measured.push(span.textContent!);
        return span.textContent!.trimEnd().length * 10;
      }),
    );
    const spans = [...layer.querySelectorAll('span')].map((span) => ({
      text: span.textContent,
      left: span.style.left,
      top: span.style.top,
      height: span.style.height,
      fontSize: span.style.fontSize,
      transform: span.style.transform,
    }));
    expect(spans).toEqual([
      { text: 'Hello ', left: '144px', top: '144px', height: '24px', fontSize: '24px', transform: 'scaleX(1.6)' },
      { text: 'world ', left: '232px', top: '144px', height: '24px', fontSize: '24px', transform: 'scaleX(1.36)' },
      { text: 'next ', left: '144px', top: '180px', height: '24px', fontSize: '24px', transform: 'scaleX(1)' },
    ]);
    expect(measured).toEqual(['Hello ', 'world ', 'next ']);
    // A blank inside each line's last word keeps "world" and "next" apart in the selected text.
    expect(layer.textContent).toBe('Hello world next ');
  });

  it('sizes a span by its box when its text cannot be measured', () => {
    const layer = document.createElement('div');
    buildMupdfTextLayer(words, 1, words.bounds, layer, (spans) => spans.map(() => 0));
    const first = layer.querySelector('span')!;
    expect([first.style.width, first.style.transform]).toEqual(['40px', '']);
  });
});

describe('contents list', () => {
  const entries = () =>
    [...document.querySelectorAll<HTMLElement>('#toc-list .toc-item')].map((entry) => ({
      label: entry.querySelector('.toc-label')!.textContent,
      level: entry.classList.contains('lvl2') ? 2 : entry.classList.contains('lvl3') ? 3 : 1,
      page: entry.dataset.page ?? null,
    }));

  it.each([
    [30, ['Page 1', 'Page 3', 'Page 5', 'Page 7', 'Page 9', 'Page 11', 'Page 13', 'Page 15', 'Page 17', 'Page 19', 'Page 21', 'Page 23', 'Page 25', 'Page 27', 'Page 29']],
    [5, ['Page 1', 'Page 2', 'Page 3', 'Page 4', 'Page 5']],
  ])('lists every few pages of a %i-page PDF without an outline', (pageCount, labels) => {
    buildPDFTOC({ pageCount, outline: [] });
    expect(entries().map((entry) => entry.label)).toEqual(labels);
  });

  it('lists the outline depth first, indented by depth, and goes to an entry page when chosen', () => {
    const shown: number[] = [];
    registerNavigator('pdf', { show: (page) => void shown.push(page) });
    state.fileType = 'pdf';
    state.totalPages = 40;
    buildPDFTOC({
      pageCount: 40,
      outline: [
        {
          title: 'Part one',
          page: 0,
          children: [{ title: '', page: 4, children: [{ title: 'Deep', page: 9, children: [{ title: 'Deeper', page: -1, children: [] }] }] }],
        },
        { title: 'Part two', page: 19, children: [] },
      ],
    });
    expect(entries()).toEqual([
      { label: 'Part one', level: 1, page: '1' },
      { label: '—', level: 2, page: '5' },
      { label: 'Deep', level: 3, page: '10' },
      { label: 'Deeper', level: 3, page: null },
      { label: 'Part two', level: 1, page: '20' },
    ]);
    const items = document.querySelectorAll<HTMLElement>('#toc-list .toc-item');
    items[2]!.click();
    items[3]!.click();
    expect(shown).toEqual([10]);
  });
});
