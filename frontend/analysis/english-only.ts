import { element } from '../shell/dom';
import type { AnalysisResult } from './analysis-result';

export const MSG_ENGLISH_ONLY =
  'This analysis is made for English text, and most of the letters in this book are in another script.';

/** A result whose text is mostly in another script: its English word lists found next to nothing. */
export const isEnglishOnlyMiss = (result: AnalysisResult) => result.mostlyNonLatin === true;

/** What each tab shows in place of near-empty figures and lists. */
export const englishOnlyNote = () => element('p', 'analysis-none analysis-english-only', MSG_ENGLISH_ONLY);
