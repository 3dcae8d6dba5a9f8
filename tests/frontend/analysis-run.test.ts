import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { analyseOpenDocument, runNLP } from '../../frontend/analysis/run-nlp';
import { HostBytes } from '../../frontend/bridge/host-bytes';
import { hooks } from '../../frontend/shared/hooks';
import { registerLoader } from '../../frontend/reader/loaders';
import { loadFile } from '../../frontend/reader/open-pipeline';
import { state } from '../../frontend/shared/state';
import { runAction } from '../../frontend/shell/actions';
import { installEventDispatcher } from '../../frontend/bridge/events';
import { analysisReply, hostAnswering, loadPage, shown, text } from './analysis-host';

const BOOK_A = 'Call me Ishmael. Some years ago I went to sea with Ahab, and the whale came.';
const BOOK_B = 'It was a bright cold day in April, and the clocks were striking thirteen that day.';

function memoryFile(name: string) {
  return { name, size: 10, read: () => Promise.resolve(new HostBytes(`blob-${name}`, 10)) };
}

/** A plain-text loader for these tests: the text of each file is known by its name. */
const LONG_A = `${BOOK_A} `.repeat(600);
const LONG_B = `${BOOK_B} `.repeat(600);
const texts: Record<string, string> = {
  'a.txt': BOOK_A,
  'b.txt': BOOK_B,
  'a-again.txt': BOOK_A,
  'long-a.txt': LONG_A,
  'long-b.txt': LONG_B,
};
let analyses: Promise<void>[] = [];
registerLoader('txt', async ({ file, isCurrent }) => {
  if (!isCurrent()) return;
  state.fullText = texts[file.name] ?? '';
  state.chapterTexts = [];
  analyses.push(Promise.resolve(hooks.run('runNLP')));
});

const wordsCard = () => document.querySelector('#panel-content .metric-value')?.textContent;

beforeEach(() => {
  vi.useFakeTimers();
  loadPage();
  analyses = [];
  state.nlp = null;
  state.wordFreqMap = new Map();
  state.wordRankMap = new Map();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('runNLP', () => {
  it('waits 700 ms, analyses in core and publishes the result, both word maps and the panel', async () => {
    const calls = hostAnswering({ nlp_analyze: () => analysisReply() });
    await loadFile(memoryFile('a.txt'));
    await vi.advanceTimersByTimeAsync(690);
    expect(calls.filter((c) => c.cmd === 'nlp_analyze')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(20);
    await Promise.all(analyses);

    expect(calls.find((c) => c.cmd === 'nlp_analyze')?.args).toEqual({ text: BOOK_A, chapters: [] });
    expect((state.nlp as { totalTokens: number }).totalTokens).toBe(1234);
    expect(state.wordFreqMap).toBeInstanceOf(Map);
    expect([...state.wordFreqMap.keys()]).toEqual(['whale', 'sail', 'whaling', 'quickly']);
    expect(state.wordFreqMap.get('sail')).toEqual({ count: 12, pos: 'VERB' });
    expect(state.wordRankMap.get('whaling')).toBe(3);

    expect(shown('panel-empty')).toBe(false);
    const cards = [...document.querySelectorAll('#panel-content .metric-card')].map((card) => [
      card.querySelector('.metric-label')?.textContent,
      card.querySelector('.metric-value')?.textContent,
    ]);
    expect(cards).toEqual([
      ['Words', (1234).toLocaleString()],
      ['Unique', (5678).toLocaleString()],
      ['Sentences', '90'],
      ['Avg sent', '14'],
      ['Grade', '7.3'],
      ['Ease', '64.0'],
      ['Lex density', '51.2%'],
      ['TTR', '0.457'],
      ['Hapax', (1500).toLocaleString()],
    ]);
    expect(document.querySelectorAll('#kw-list .kw-row')).toHaveLength(4);
    expect([...document.querySelectorAll('#ent-list .ent-name')].map((n) => n.textContent)).toEqual([
      'Ishmael',
      'Ahab',
      'Pequod Company',
      'Boston',
      'Grey Sea',
    ]);
    expect(shown('themes-content')).toBe(true);
    expect(text('theme-clusters')).toBe('No dominant themes detected');
    expect(shown('sentiment-chart')).toBe(false);
    expect(text('sentiment-summary')).toBe(
      'Overall tone is generally positive. Most positive section: Full text. Most negative: Full text.',
    );
  });

  it('leaves a text under 50 characters (after trimming) unanalysed and 50 analysed', async () => {
    const calls = hostAnswering({ nlp_analyze: () => analysisReply() });
    for (const [length, expected] of [
      [49, 'too-short'],
      [50, 'published'],
    ] as const) {
      state.fullText = `   ${'x'.repeat(length)}\n\n`;
      const run = analyseOpenDocument();
      await vi.advanceTimersByTimeAsync(700);
      expect(await run).toBe(expected);
    }
    expect(calls.filter((c) => c.cmd === 'nlp_analyze')).toHaveLength(1);
  });

  it('never publishes a run whose document was replaced while core worked, even by the same text', async () => {
    let finishA: (reply: unknown) => void = () => undefined;
    let analyseCalls = 0;
    hostAnswering({
      nlp_analyze: (args) => {
        analyseCalls += 1;
        if (analyseCalls === 1) return new Promise((resolve) => (finishA = resolve));
        return analysisReply({}, args.text === BOOK_B ? 222 : 333);
      },
    });
    await loadFile(memoryFile('a.txt'));
    await vi.advanceTimersByTimeAsync(700); // A's run is now waiting for core

    await loadFile(memoryFile('a-again.txt')); // same text, new open
    await vi.advanceTimersByTimeAsync(700);
    finishA(analysisReply({}, 111));
    await Promise.all(analyses);
    expect((state.nlp as { totalTokens: number }).totalTokens).toBe(333);
    expect(wordsCard()).toBe('333');
  });

  it('drops a run whose document was closed during the start delay without asking core', async () => {
    const calls = hostAnswering({ nlp_analyze: (args) => analysisReply({}, args.text === BOOK_B ? 222 : 111) });
    await loadFile(memoryFile('a.txt'));
    await vi.advanceTimersByTimeAsync(300);
    await loadFile(memoryFile('b.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    expect(calls.filter((c) => c.cmd === 'nlp_analyze').map((c) => c.args.text)).toEqual([BOOK_B]);
    expect(wordsCard()).toBe('222');
  });

  it('sends only the chapters the analysis measures: the first 30 and on to the 30th with text', async () => {
    const calls = hostAnswering({ nlp_analyze: () => analysisReply() });
    state.fullText = BOOK_A;
    state.chapterTexts = Array.from({ length: 60 }, (_, i) => ({ title: `Ch ${i}`, text: i < 10 ? '' : `text ${i}` }));
    const run = runNLP();
    await vi.advanceTimersByTimeAsync(700);
    await run;
    const sent = calls[0]!.args.chapters as { title: string; text: string }[];
    expect(sent).toHaveLength(40);
    expect(sent[39]).toEqual({ title: 'Ch 39', text: 'text 39' });
  });

  it('empties the panels and closes the word tools when the reader resets', async () => {
    hostAnswering({ nlp_analyze: () => analysisReply() });
    await loadFile(memoryFile('a.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    hooks.run('resetPanels');
    expect(shown('panel-empty')).toBe(true);
    expect(shown('panel-content')).toBe(false);
    expect(wordsCard()).toBe('—');
    expect(shown('themes-loading')).toBe(true);
    expect(document.querySelectorAll('#kw-list > *, #ent-list > *')).toHaveLength(0);
  });
});

describe('refreshAnalysis', () => {
  const toast = () => text('toast');

  it('asks for a book when none is open', () => {
    state.fullText = '';
    runAction('refreshAnalysis');
    expect(toast()).toBe('Open a book first');
  });

  it('says the analysis failed when it failed, and keeps the previous result', async () => {
    let fail = false;
    hostAnswering({
      nlp_analyze: () => {
        if (fail) throw new Error('analysis worker stopped at /home/reader/book.txt');
        return analysisReply();
      },
    });
    state.fullText = BOOK_A;
    runAction('refreshAnalysis');
    await vi.advanceTimersByTimeAsync(750);
    expect(toast()).toBe('Analysis complete');
    const before = state.nlp;

    fail = true;
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    runAction('refreshAnalysis');
    await vi.advanceTimersByTimeAsync(750);
    expect(toast()).toBe('Analysis failed: analysis worker stopped at [path]');
    expect(state.nlp).toBe(before);
  });
});

describe('analysis of a long book', () => {
  const scopeLine = () => (shown('analysis-scope') ? text('analysis-scope-text') : null);
  const scopeButton = () => document.getElementById('analysis-scope-btn')!;
  const hostEvent = (name: string, payload: unknown) => window.__pelioHostEvent?.(name, JSON.stringify(payload));

  beforeEach(() => {
    installEventDispatcher();
    localStorage.clear();
  });

  it('says when only the first 40,000 characters were measured, and runs the whole book on request with progress', async () => {
    let finishWhole: (reply: unknown) => void = () => undefined;
    const calls = hostAnswering({
      nlp_analyze: (args) =>
        args.whole ? new Promise((resolve) => (finishWhole = resolve)) : analysisReply({ sampled: true }, 7000),
    });
    await loadFile(memoryFile('long-a.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    expect(LONG_A.length).toBeGreaterThan(40_000);
    expect(scopeLine()).toBe('Measured on the first 40,000 characters');
    expect(scopeButton().textContent).toBe('Analyse whole book');

    scopeButton().click();
    expect(localStorage.getItem('pelio_analysis_scope')).toBe('whole');
    expect(scopeLine()).toBe('Analysing the whole book… 0%');
    expect(shown('analysis-scope-btn')).toBe(false);
    await vi.advanceTimersByTimeAsync(750);
    const request = calls.filter((c) => c.cmd === 'nlp_analyze')[1]!.args;
    expect(request).toMatchObject({ text: LONG_A, whole: true });
    hostEvent('nlp-progress', { runId: 'someone-else', done: 4, total: 5 });
    hostEvent('nlp-progress', { runId: request.runId, done: 3, total: 5 });
    expect(scopeLine()).toBe('Analysing the whole book… 60%');

    finishWhole(analysisReply({ sampled: false }, 90_000));
    await vi.advanceTimersByTimeAsync(0);
    expect(wordsCard()).toBe((90_000).toLocaleString());
    expect(scopeLine()).toBe('Measured on the whole book');
    expect(scopeButton().textContent).toBe('First 40,000 characters only');
    expect(text('toast')).toBe('Analysis complete');

    // The choice stands for the next long book; a short one needs no note at all.
    hostAnswering({
      nlp_analyze: ({ text, whole }) =>
        analysisReply({ sampled: !whole && String(text).length > 40_000 }, whole ? 80_000 : 1),
    });
    await loadFile(memoryFile('long-b.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    expect(wordsCard()).toBe((80_000).toLocaleString());
    expect(scopeLine()).toBe('Measured on the whole book');
    await loadFile(memoryFile('b.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    expect(scopeLine()).toBeNull();
  });

  it('puts the note back when a whole-book run fails', async () => {
    hostAnswering({ nlp_analyze: (args) => (args.whole ? Promise.reject(new Error('worker stopped')) : analysisReply({ sampled: true })) });
    await loadFile(memoryFile('long-a.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    runAction('analyseScope', 'whole');
    await vi.advanceTimersByTimeAsync(750);
    expect(text('toast')).toBe('Analysis failed: worker stopped');
    expect(scopeLine()).toBe('Measured on the first 40,000 characters');
    expect(shown('analysis-scope-btn')).toBe(true);
  });

  it('says the analysis is for English text instead of showing near-empty figures for another script', async () => {
    hostAnswering({ nlp_analyze: () => analysisReply({ mostlyNonLatin: true }, 3) });
    await loadFile(memoryFile('a.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    const note = 'This analysis is made for English text, and most of the letters in this book are in another script.';
    expect(text('overview-english-only')).toBe(note);
    expect(shown('overview-english-only')).toBe(true);
    expect(document.querySelector('#panel-content .metric-grid')?.classList.contains('hidden')).toBe(true);
    for (const list of ['kw-list', 'ent-list', 'theme-clusters']) expect(text(list)).toBe(note);
    expect(document.querySelector('#themes-content')?.classList.contains('english-only')).toBe(true);

    hooks.run('resetPanels');
    expect(shown('overview-english-only')).toBe(false);
    hostAnswering({ nlp_analyze: () => analysisReply() });
    await loadFile(memoryFile('b.txt'));
    await vi.advanceTimersByTimeAsync(700);
    await Promise.all(analyses);
    expect(shown('overview-english-only')).toBe(false);
    expect(document.querySelector('#panel-content .metric-grid')?.classList.contains('hidden')).toBe(false);
    expect(document.querySelectorAll('#kw-list .kw-row')).toHaveLength(4);
  });
});
