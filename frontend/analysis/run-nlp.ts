import { currentOpenGeneration } from '../reader/open-pipeline';
import { state, type ChapterEntry } from '../shared/state';
import { notify } from '../shell/notify';
import { sanitizeErrMsg } from '../shell/sanitize-error';
import { writeSetting, SETTING } from '../platform/setting-keys';
import { listen } from '../bridge/events';
import { invoke } from '../bridge/invoke';
import { attachKeywordSparklines, currentAnalysis, type AnalysisReply, type WordData } from './analysis-result';
import { measuresWholeText, readAnalysisScope, showScope, showScopeProgress, type AnalysisScope } from './analysis-scope';
import { updateAnalysisPanel } from './update-panel';

export const MIN_ANALYSED_LENGTH = 50;
export const ANALYSIS_START_DELAY_MS = 700;
export const REFRESH_DELAY_MS = 50;
/** The analysis measures the first 30 chapters that have text and draws the arc over the first 30. */
const MEASURED_CHAPTERS = 30;

export type AnalysisOutcome = 'published' | 'too-short' | 'stale';

interface RunProgress {
  runId: string;
  done: number;
  total: number;
}
let lastRunId = 0;

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * The chapters the analysis can look at: the first 30, and on to the 30th
 * with text. Later chapters would only cross the bridge for nothing.
 */
function chaptersForAnalysis(chapters: ChapterEntry[]): { title: string; text: string }[] {
  let end = Math.min(chapters.length, MEASURED_CHAPTERS);
  let withText = chapters.slice(0, end).filter((chapter) => chapter.text).length;
  while (end < chapters.length && withText < MEASURED_CHAPTERS) {
    if (chapters[end]!.text) withText += 1;
    end += 1;
  }
  return chapters.slice(0, end).map((chapter) => ({ title: chapter.title ?? '', text: chapter.text ?? '' }));
}

/**
 * True while the document a run started for is still the open one. Runs are
 * never cancelled, so a run that outlives its document must not publish its
 * result over (or as the word count of) the next one.
 */
function documentGuard(): () => boolean {
  const generation = currentOpenGeneration();
  const { fullText, chapterTexts } = state;
  return () =>
    generation === currentOpenGeneration() && state.fullText === fullText && state.chapterTexts === chapterTexts;
}

function publish(reply: AnalysisReply): void {
  const ranked = Object.entries(reply.wordRankMap).sort(([, a], [, b]) => a - b);
  const freq = new Map<string, WordData>();
  for (const [lemma] of ranked) {
    const data = reply.wordFreqMap[lemma];
    if (data) freq.set(lemma, { count: data.count, pos: data.pos });
  }
  state.wordFreqMap = freq;
  state.wordRankMap = new Map(ranked);
  attachKeywordSparklines(reply.nlp, reply.keywordSparklines ?? {});
  state.nlp = reply.nlp;
  updateAnalysisPanel();
}

type AnalysisRequest = { text: string; chapters: { title: string; text: string }[] };

/** A whole-book run names itself so that its stage progress reaches the Overview. */
async function analyseWholeInCore(request: AnalysisRequest, stillCurrent: () => boolean): Promise<AnalysisReply | null> {
  const runId = `nlp-${++lastRunId}`;
  showScopeProgress(0);
  const unlisten = await listen<RunProgress>('nlp-progress', ({ payload }) => {
    if (payload?.runId !== runId || !stillCurrent() || !(payload.total > 0)) return;
    showScopeProgress((100 * payload.done) / payload.total);
  });
  try {
    return await invoke<AnalysisReply | null>('nlp_analyze', { ...request, whole: true, runId });
  } catch (error) {
    if (stillCurrent()) showScope(currentAnalysis());
    throw error;
  } finally {
    unlisten();
  }
}

/**
 * Analyses the open document in core (a worker command, off the page's
 * thread) and publishes the result with its word maps: the first 40,000
 * characters, or the whole text when that is the chosen scope. A failure
 * propagates to the caller and leaves the previous result in place.
 */
export async function analyseOpenDocument(scope: AnalysisScope = readAnalysisScope()): Promise<AnalysisOutcome> {
  const text = state.fullText;
  if (text.trim().length < MIN_ANALYSED_LENGTH) return 'too-short';
  const stillCurrent = documentGuard();
  const chapters = chaptersForAnalysis(state.chapterTexts);
  await wait(ANALYSIS_START_DELAY_MS);
  if (!stillCurrent()) return 'stale';
  const reply = measuresWholeText(scope)
    ? await analyseWholeInCore({ text, chapters }, stillCurrent)
    : await invoke<AnalysisReply | null>('nlp_analyze', { text, chapters });
  if (!stillCurrent()) return 'stale';
  if (!reply) return 'too-short';
  publish(reply);
  return 'published';
}

export async function runNLP(): Promise<void> {
  await analyseOpenDocument();
}

/** The "Re-run" action. Says whether the run worked; a run overtaken by another document says nothing. */
export function refreshAnalysis(scope: AnalysisScope = readAnalysisScope()): void {
  if (!state.fullText) {
    notify('Open a book first');
    return;
  }
  if (measuresWholeText(scope)) showScopeProgress(0);
  setTimeout(() => {
    analyseOpenDocument(scope).then(
      (outcome) => {
        if (outcome !== 'stale') notify('Analysis complete');
      },
      (error) => {
        console.error('analysis failed:', error);
        notify(`Analysis failed: ${sanitizeErrMsg(error)}`);
      },
    );
  }, REFRESH_DELAY_MS);
}

/** "Analyse whole book" and its way back: remembers the choice for later books and runs it now. */
export function chooseAnalysisScope(scope: AnalysisScope): void {
  writeSetting(SETTING.analysisScope, scope);
  refreshAnalysis(scope);
}
