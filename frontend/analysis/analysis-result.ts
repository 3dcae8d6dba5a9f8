import { state } from '../shared/state';

export type PartOfSpeech = 'NOUN' | 'VERB' | 'ADJ' | 'ADV' | 'FUNC';
export interface WordData {
  count: number;
  pos: string;
}

export interface ChapterMeasures {
  title: string;
  ttr: number;
  ld: number;
  words: number;
}
export interface Entity {
  name: string;
  count: number;
  type: string;
  score: number;
}
export interface Theme {
  theme: string;
  score: number;
  strength: number;
  words: { word: string; count: number }[];
}
export interface FocusArea {
  domain: string;
  count: number;
  pct: number;
  color: string;
}
export interface SentimentPoint {
  title: string;
  score: number;
}

/** The analysis of the open document, as kept in `state.nlp`. */
export interface AnalysisResult {
  totalTokens: number;
  uniqueWords: number;
  sentences: number;
  avgSentLen: number;
  ttr: number;
  ld: number;
  fkGrade: number;
  fleschEase: number;
  hapax: number;
  topWords: [string, WordData][];
  chapterNLP: ChapterMeasures[];
  entities: Entity[];
  themes: Theme[];
  focusAreas: FocusArea[];
  sentimentArc: SentimentPoint[];
  nounPhrases: { phrase: string; count: number }[];
  /** The figures describe only the first 40,000 characters of a longer text. */
  sampled?: boolean;
  /** Most of the measured letters are not Latin, so the English word lists found little. */
  mostlyNonLatin?: boolean;
}

/** What the core's `nlp_analyze` command answers for a text long enough to analyse. */
export interface AnalysisReply {
  nlp: AnalysisResult;
  wordFreqMap: Record<string, WordData>;
  wordRankMap: Record<string, number>;
  /** Per top word: its lemma count in each chapter measured in `chapterNLP`. */
  keywordSparklines: Record<string, number[]>;
}

/**
 * Keyword series belong to the result they were computed with; a result
 * set from elsewhere (a bundle, a restored tab) simply has none.
 */
const sparklinesByResult = new WeakMap<object, Map<string, number[]>>();

export function attachKeywordSparklines(result: AnalysisResult, series: Record<string, number[]>): void {
  sparklinesByResult.set(result, new Map(Object.entries(series)));
}

export function keywordSeries(result: AnalysisResult, lemma: string): number[] {
  return sparklinesByResult.get(result)?.get(lemma) ?? [];
}

/** The open document's analysis, or null before its run has finished. */
export function currentAnalysis(): AnalysisResult | null {
  const nlp = state.nlp;
  return nlp && typeof nlp === 'object' ? (nlp as AnalysisResult) : null;
}
