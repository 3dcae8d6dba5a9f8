import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'webdriverio';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PelioDriver, toastText } from './harness';

const driver = new PelioDriver();
let browser: Browser;

const HOSTILE = '<img src=x onerror="alert(1)">';
const STORY = [
  'Captain Ahab stood alone on the deck of the ship. The whale was somewhere in the grey sea.',
  `Ishmael said the whale would rise at dawn. Ishmael wrote ${HOSTILE} on the mast and the whale saw it.`,
  "Ahab's crew watched the water. Ishmael said that war with the whale was a battle of fear and love.",
  'whale whale whale whale whale whale whale whale',
  'The sea was calm. The whale came back in the night, and the battle began again near Boston.',
  'Ishmael asked Ahab about the whale. Ahab said the whale had taken his leg in a great battle.',
].join('\n\n');

beforeAll(async () => {
  await driver.start();
  const path = join(driver.files, 'moby.txt');
  writeFileSync(path, STORY);
  browser = await driver.launch([path], { width: 1400, height: 900 });
  await browser.waitUntil(
    () => browser.execute(() => !document.getElementById('panel-content')!.classList.contains('hidden')),
    { timeout: 20_000, timeoutMsg: 'the analysis never filled the panel' },
  );
  // Plain text shows its page once its analysis is done.
  await browser.waitUntil(() => browser.execute(() => document.querySelector('#txt-viewer p') !== null), {
    timeout: 10_000,
  });
});
afterAll(async () => {
  await browser?.deleteSession();
  await driver.stop();
});

const texts = (selector: string) =>
  browser.execute((sel: string) => [...document.querySelectorAll(sel)].map((n) => n.textContent ?? ''), selector);
const isShown = (selector: string) =>
  browser.execute((sel: string) => {
    const node = document.querySelector(sel);
    return node !== null && !node.closest('.hidden');
  }, selector);
const clickTab = (name: string) => browser.$(`.panel-tab[data-arg="${name}"]`).click();

describe('analysis of an opened text document', () => {
  it('fills the metric cards and the Themes, Words and Entities tabs', async () => {
    const cards = await texts('#panel-content .metric-value');
    expect(cards).toHaveLength(9);
    expect(cards.every((value) => value !== '—')).toBe(true);
    // The status bar counts the same text with the same tokenizer.
    const statusWords = await browser.$('#stat-words').getText();
    expect(statusWords).toBe(`${cards[0]} words`);

    await clickTab('themes');
    expect(await isShown('#themes-content')).toBe(true);
    const themes = await texts('#theme-clusters .theme-name');
    expect(themes).toContain('War & Conflict');

    await clickTab('words');
    const words = await texts('#kw-list .kw-word');
    expect(words[0]).toBe('whale');
    await browser.$('#kw-filter').setValue('bat');
    expect(await texts('#kw-list .kw-row:not(.hidden) .kw-word')).toEqual(['battle']);

    await clickTab('entities');
    const entities = await texts('#ent-list .ent-name');
    expect(entities).toEqual(expect.arrayContaining(['Ahab', 'Ishmael']));

    await browser.$('#rerun-btn').click();
    expect(await toastText(browser, 'Analysis complete')).toBe('Analysis complete');
    expect(await texts('#kw-list .kw-row:not(.hidden)')).toHaveLength(words.length);
  });

  it('opens the concordance from a keyword and the entity page from an entity, document text shown as text', async () => {
    await clickTab('words');
    await browser.$('#kw-filter').setValue(' ');
    await browser.$('#kw-list .kw-row[data-word="whale"]').click();
    await browser.waitUntil(async () => (await texts('#conc-results .conc-line')).length > 0, { timeout: 5000 });
    expect(await texts('#conc-word')).toEqual(['whale']);
    expect(await texts('#conc-count')).toEqual(['8 occurrences']);
    const lines = await texts('#conc-results .conc-sentence');
    expect(lines.some((line) => line.includes(HOSTILE))).toBe(true);
    expect(await browser.execute(() => document.querySelectorAll('#concordance-modal img').length)).toBe(0);
    // A click on the dimmed backdrop (bottom left corner of the window) closes it.
    await browser.action('pointer').move({ x: 20, y: 860, origin: 'viewport' }).down().up().perform();
    expect(await isShown('#concordance-modal')).toBe(false);

    await clickTab('entities');
    const row = (await texts('#ent-list .ent-name')).indexOf('Ishmael');
    await (await browser.$$('#ent-list .ent-row'))[row]!.click();
    await browser.waitUntil(async () => (await texts('#ep-mentions .conc-line')).length > 0, { timeout: 5000 });
    expect(await texts('#ep-name')).toEqual(['Ishmael']);
    expect(await texts('#ep-type')).toEqual(['PERSON']);
    expect((await texts('#ep-meta'))[0]).toMatch(/^\d+ mentions · first p\.1$/);
    const mentions = await texts('#ep-mentions .conc-sentence');
    expect(mentions.some((line) => line.includes(HOSTILE))).toBe(true);
    expect(await browser.execute(() => document.querySelectorAll('#entity-page img').length)).toBe(0);
    expect(await texts('#ep-cooc .analysis-chip')).toContain('Ahab');
    await browser.$('#entity-page .analysis-close').click();
  });

  it('opens the word tooltip on a double-clicked word', async () => {
    // The middle of the first "whale" of the paragraph made only of that word.
    const point = await browser.execute(() => {
      const paragraph = [...document.querySelectorAll('#txt-viewer p')].find((p) => p.textContent!.startsWith('whale whale'))!;
      paragraph.scrollIntoView({ block: 'center' });
      const range = document.createRange();
      range.setStart(paragraph.firstChild!, 0);
      range.setEnd(paragraph.firstChild!, 5);
      const box = range.getBoundingClientRect();
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    });
    await browser
      .action('pointer')
      .move({ x: point.x, y: point.y, origin: 'viewport' })
      .down()
      .up()
      .down()
      .up()
      .perform();
    await browser.waitUntil(() => isShown('#word-tooltip'), { timeout: 5000, timeoutMsg: 'no tooltip' });
    expect(await texts('#word-tooltip .wt-word')).toEqual(['whale']);
    expect(await texts('#word-tooltip .wt-label')).toEqual(['Frequency', 'Rank', 'Lemma', 'First', 'Previous', 'Spread']);
    await browser.$('#txt-viewer .txt-nav-label').click();
    await browser.waitUntil(async () => !(await isShown('#word-tooltip')), { timeout: 3000 });
  });
});

/** Opens a text made by the test in the running window, as a file handed to the reader. */
async function openText(name: string, text: string): Promise<void> {
  await browser.executeAsync(
    (fileName: string, body: string, done: () => void) => {
      void fetch('pelio://app/blob/new', { method: 'POST', body })
        .then((r) => r.json())
        .then(({ blobId, size }: { blobId: string; size: number }) => {
          const bytes = { blobId, size, url: `pelio://app/blob/${blobId}` };
          void window.loadFile!({ name: fileName, size, read: async () => bytes as never });
          done();
        });
    },
    name,
    text,
  );
}

const statusWords = () => browser.execute(() => document.getElementById('stat-words')?.textContent ?? '');
const wordsCard = async () => (await texts('#panel-content .metric-value'))[0];
/** A number as the page writes it (the locale of the window). */
const grouped = (n: number) => browser.execute((value: number) => value.toLocaleString(), n);
const scopeLine = () => browser.execute(() => document.getElementById('analysis-scope-text')?.textContent ?? '');

describe('a long book and a book in another script', () => {
  it('says the figures cover the first 40,000 characters until the whole book is analysed', async () => {
    // 1,500 sentences of about 60 characters: some 90,000 characters.
    const sentences = Array.from({ length: 1500 }, (_, i) => `Sentence ${i + 1} tells of the whale and the long grey sea.`);
    const book = sentences.map((line, i) => (i % 10 === 9 ? `${line}\n\n` : `${line} `)).join('');
    await openText('long-voyage.txt', book);
    await browser.waitUntil(async () => (await scopeLine()) === 'Measured on the first 40,000 characters', {
      timeout: 20_000,
      timeoutMsg: 'no note about the sample',
    });
    // The status row counts the whole book: 10 words in each sentence (its number is not a word).
    await browser.waitUntil(async () => (await statusWords()) !== '—', { timeout: 10_000 });
    expect(await statusWords()).toBe(`${await grouped(15_000)} words`);
    expect(await wordsCard()).not.toBe(await grouped(15_000));

    await clickTab('overview');
    await browser.$('#analysis-scope-btn').click();
    await browser.waitUntil(async () => (await scopeLine()) === 'Measured on the whole book', {
      timeout: 20_000,
      timeoutMsg: 'the whole book was never analysed',
    });
    expect(await wordsCard()).toBe(await grouped(15_000));
    expect(await browser.$('#analysis-scope-btn').getText()).toBe('First 40,000 characters only');
  });

  it('counts Hebrew words and says the analysis is for English text', async () => {
    const line = 'היא הלכה הביתה, לאט. הוא אמר שלום לכולם ויצא אל הרחוב הגדול.';
    await openText('sipur.txt', Array.from({ length: 50 }, () => line).join('\n\n'));
    await browser.waitUntil(async () => (await texts('#txt-viewer p')).some((p) => p.startsWith('היא')), {
      timeout: 20_000,
      timeoutMsg: 'the Hebrew book was not opened',
    });
    await browser.waitUntil(async () => (await statusWords()) !== '—', { timeout: 10_000 });
    expect(await statusWords()).toBe('600 words');
    await browser.waitUntil(() => isShown('#overview-english-only'), { timeout: 20_000 });
    expect(await isShown('#panel-content .metric-grid')).toBe(false);
    await clickTab('entities');
    expect(await texts('#ent-list .analysis-english-only')).toHaveLength(1);
  });
});
