import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openConcordance } from '../../frontend/analysis/concordance';
import { mentionBins, openEntityPage } from '../../frontend/analysis/entity-page';
import { filterKeywords, renderKeywords } from '../../frontend/analysis/keywords-panel';
import { sentimentSummary } from '../../frontend/analysis/sentiment-chart';
import { updateAnalysisPanel } from '../../frontend/analysis/update-panel';
import { densityBins, hideWordTooltip, showWordTooltip } from '../../frontend/analysis/word-tooltip';
import { state } from '../../frontend/shared/state';
import { analysisReply, hostAnswering, loadPage, shown, text } from './analysis-host';

const HOSTILE = 'The whale ate <img src=x onerror="window.pwned=1"> whole.';
const settle = () => vi.advanceTimersByTimeAsync(40);

function publish(): void {
  const reply = analysisReply();
  state.nlp = reply.nlp;
  state.wordFreqMap = new Map(Object.entries(reply.wordFreqMap));
  state.wordRankMap = new Map(Object.entries(reply.wordRankMap));
  updateAnalysisPanel();
}

beforeEach(() => {
  vi.useFakeTimers();
  loadPage();
  state.fullText = 'x'.repeat(1000);
  state.totalPages = 10;
  state.currentPage = 1;
  state.chapterTexts = [];
  publish();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('concordance', () => {
  it('shows document sentences as text with the matches emphasised, and where they are', async () => {
    hostAnswering({
      concordance: (args) => {
        expect(args).toMatchObject({ word: "whale's", limit: 100 });
        return { word: "whale's", lemma: 'whale', total: 1, lines: [{ text: HOSTILE, pos: 450, marks: [[4, 9]] }] };
      },
    });
    openConcordance("WHALE'S!");
    expect(text('conc-word')).toBe("whale's");
    expect(text('conc-results')).toBe('Searching…');
    await settle();
    expect(text('conc-count')).toBe('1 occurrence');
    expect(text('conc-meta')).toBe('lemma: whale');
    const line = document.querySelector('#conc-results .conc-line')!;
    expect(line.querySelector('.conc-loc')?.textContent).toBe('p. 5');
    expect(line.querySelector('.conc-sentence')?.textContent).toBe(HOSTILE);
    expect(line.querySelector('mark')?.textContent).toBe('whale');
    expect(document.querySelector('#concordance-modal img')).toBeNull();
  });

  it('lists 100 of 150 sentences with a closing line, by percentage when there are no pages', async () => {
    state.totalPages = 0;
    const lines = Array.from({ length: 100 }, (_, i) => ({ text: `Sentence ${i} has the word.`, pos: i * 5, marks: [] }));
    hostAnswering({ concordance: () => ({ word: 'word', lemma: 'word', total: 150, lines }) });
    openConcordance('word');
    await settle();
    expect(text('conc-count')).toBe('150 occurrences');
    expect(text('conc-meta')).toBe('');
    expect(document.querySelectorAll('#conc-results .conc-line')).toHaveLength(100);
    expect(document.querySelectorAll('#conc-results .conc-loc')[60]?.textContent).toBe('30%');
    expect(document.querySelector('#conc-results .conc-more')?.textContent).toBe('Showing 100 of 150 occurrences');
  });

  it('closes on a click on its backdrop', async () => {
    hostAnswering({ concordance: () => ({ word: 'sea', lemma: 'sea', total: 0, lines: [] }) });
    openConcordance('sea');
    await settle();
    expect(text('conc-results')).toBe('No occurrences found');
    document.getElementById('concordance-modal')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    expect(shown('concordance-modal')).toBe(false);
  });
});

describe('entity page', () => {
  it('shows an entity missing from the result as ENTITY, its mentions as text and one page only once', async () => {
    const hostileName = '<img src=x onerror=alert(1)>';
    hostAnswering({
      entity_mentions: (args) => {
        expect(args.entities).toEqual(['Boston', 'Ahab', 'Pequod Company', 'Ishmael', 'Grey Sea']);
        return {
          name: args.name,
          mentions: [
            { text: `${hostileName} met Ahab.`, pos: 310, marks: [[0, hostileName.length]] },
            { text: `Again ${hostileName}.`, pos: 330, marks: [[6, 6 + hostileName.length]] },
          ],
          companions: [{ name: 'Ahab', count: 1 }],
        };
      },
    });
    openEntityPage(hostileName);
    await settle();
    expect(text('ep-name')).toBe(hostileName);
    expect(text('ep-type')).toBe('ENTITY');
    expect(text('ep-meta')).toBe('2 mentions · first p.3');
    expect([...document.querySelectorAll('#ep-mentions mark')].map((m) => m.textContent)).toEqual([hostileName, hostileName]);
    expect(document.querySelector('#entity-page img')).toBeNull();
    const chip = document.querySelector<HTMLElement>('#ep-cooc .analysis-chip')!;
    expect([chip.textContent, chip.title]).toEqual(['Ahab', '1 co-occurrences']);
  });

  it('finds the result entity ignoring case, and names its first and last pages', async () => {
    hostAnswering({
      entity_mentions: (args) => ({
        name: args.name,
        mentions: [
          { text: 'Ahab spoke.', pos: 100, marks: [[0, 4]] },
          { text: 'Ahab left.', pos: 900, marks: [[0, 4]] },
        ],
        companions: [],
      }),
    });
    openEntityPage('AHAB');
    await settle();
    expect([text('ep-name'), text('ep-type')]).toEqual(['Ahab', 'PERSON']);
    expect(text('ep-meta')).toBe('2 mentions · first p.1 · last p.9');
    expect(text('ep-cooc')).toBe('No co-occurring entities found');
  });

  it('counts mentions per chapter-sized bin, at most 20 and one without chapters', () => {
    const at = (...fractions: number[]) => fractions.map((fraction) => ({ fraction, page: null }));
    expect(mentionBins(at(0, 0.49, 0.5, 0.999), 2)).toEqual([2, 2]);
    expect(mentionBins(at(0.5), 50)).toHaveLength(20);
    expect(mentionBins(at(0.2, 0.9), 0)).toEqual([2]);
  });
});

describe('word tooltip', () => {
  it('shows an inflected form with its lemma frequency and rank, and "—" before any earlier occurrence', async () => {
    hostAnswering({
      word_info: () => ({ lemma: 'whale', pos: 'NOUN' }),
      word_occurrences: (args) => (args.word === 'whale' ? [50, 520, 990] : []),
    });
    await showWordTooltip('whales', 300, 400);
    const box = document.getElementById('word-tooltip')!;
    expect(shown('word-tooltip')).toBe(true);
    const rows = [...box.querySelectorAll('.wt-row')].map((row) => row.textContent);
    expect(box.querySelector('.wt-word')?.textContent).toBe('whales');
    expect(box.querySelector('.wt-sub')?.textContent).toBe('NOUN · lemma: whale');
    expect(rows.slice(0, 5)).toEqual(['Frequency40', 'Rank#1', 'Lemmawhale', 'Firstp.1', 'Previous—']);
    hideWordTooltip();
    expect(shown('word-tooltip')).toBe(false);
  });

  it('points to the last occurrence before the reading position, and hides occurrences the text lacks', async () => {
    state.currentPage = 8; // reading from character 700
    hostAnswering({
      word_info: (args) => ({ lemma: args.word === 'sails' ? 'sail' : args.word, pos: 'VERB' }),
      word_occurrences: (args) => (args.word === 'whale' ? [50, 520, 990] : []),
    });
    await showWordTooltip('whale', 10, 10);
    expect(document.querySelector('#word-tooltip .wt-previous')?.textContent).toBe('p.5');
    await showWordTooltip('sails', 10, 10);
    expect([...document.querySelectorAll('#word-tooltip .wt-label')].map((l) => l.textContent)).toEqual([
      'Frequency',
      'Rank',
      'Lemma',
    ]);
  });

  it('shows nothing for a word outside the frequency map, and "#?" for a counted word without rank', async () => {
    hostAnswering({ word_info: (args) => ({ lemma: args.word, pos: 'NOUN' }), word_occurrences: () => [] });
    await showWordTooltip('zebra', 10, 10);
    expect(shown('word-tooltip')).toBe(false);
    state.wordRankMap.delete('quickly');
    await showWordTooltip('quickly', 10, 10);
    expect(document.querySelector('#word-tooltip')?.textContent).toContain('Rank#?');
  });

  it('bins occurrences into twelfths of the text', () => {
    expect(densityBins([0, 1, 500, 999], 1000)).toEqual([2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  });
});

describe('panels', () => {
  const visibleWords = () =>
    [...document.querySelectorAll<HTMLElement>('#kw-list .kw-row:not(.hidden) .kw-word')].map((w) => w.textContent);

  it('filters keyword rows by text and part of speech until the list is rebuilt', () => {
    filterKeywords('  WHAL ', '');
    expect(visibleWords()).toEqual(['whale', 'whaling']);
    filterKeywords('whal', 'VERB');
    expect(visibleWords()).toEqual(['whaling']);
    filterKeywords('', '');
    expect(visibleWords()).toHaveLength(4);
    filterKeywords('sail', '');
    renderKeywords();
    expect(visibleWords()).toHaveLength(4);
  });

  it('filters from the Words tab controls', () => {
    const field = document.getElementById('kw-filter') as HTMLInputElement;
    const pos = document.getElementById('pos-filter') as HTMLSelectElement;
    expect(field.placeholder).toBe('Filter words…');
    expect([...pos.options].map((o) => [o.value, o.text])).toEqual([
      ['', 'All'],
      ['NOUN', 'Nouns'],
      ['VERB', 'Verbs'],
      ['ADJ', 'Adjectives'],
      ['ADV', 'Adverbs'],
    ]);
    pos.value = 'ADV';
    pos.dispatchEvent(new Event('change'));
    expect(visibleWords()).toEqual(['quickly']);
  });

  it('switches tabs from the tab row', () => {
    document.querySelector<HTMLElement>('.panel-tab[data-arg="entities"]')!.click();
    expect(['overview', 'themes', 'words', 'entities', 'notes'].map((tab) => shown(`ptab-${tab}`))).toEqual([
      false,
      false,
      false,
      true,
      false,
    ]);
    expect(document.querySelector('.panel-tab.active')?.textContent).toBe('Entities');
  });

  it('shows theme and chapter texts as text, with colours, words and strength', () => {
    state.nlp = analysisReply({
      themes: [{ theme: 'War & Conflict', score: 4, strength: 1, words: [{ word: 'war', count: 3 }, { word: 'battle', count: 1 }] }],
      sentimentArc: [
        { title: '<b>One</b>', score: 0.4 },
        { title: 'Two', score: -0.4 },
        { title: 'Three', score: 0.4 },
      ],
      nounPhrases: [{ phrase: 'old man', count: 2 }],
    }).nlp;
    updateAnalysisPanel();
    expect(text('theme-clusters')).toBe('War & Conflict100%war×3 · battle×1');
    expect(text('noun-phrases')).toBe('old man ×2');
    expect(shown('sentiment-chart')).toBe(true);
    expect(text('sentiment-summary')).toBe('Overall tone is tonally balanced. Most positive section: Three. Most negative: Two.');
    expect(document.querySelector('#sentiment-summary b')).toBeNull();
  });

  it('words the overall tone from the mean score', () => {
    expect(sentimentSummary([{ title: 'a', score: 0.16 }])?.tone).toBe('generally positive');
    expect(sentimentSummary([{ title: 'a', score: -0.16 }])?.tone).toBe('predominantly dark');
    expect(sentimentSummary([{ title: 'a', score: 0.15 }])?.tone).toBe('tonally balanced');
    expect(sentimentSummary([])).toBeNull();
  });
});
