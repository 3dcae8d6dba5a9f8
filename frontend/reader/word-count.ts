import { invoke } from '../bridge/invoke';
import { state } from '../shared/state';

/**
 * Words in `fullText`, counted by the analysis tokenizer in core, once per
 * document. A count that arrives after the document changed is not kept.
 */
export async function getCachedWordCount(): Promise<number> {
  if (state._cachedWordCount !== null) return state._cachedWordCount;
  const text = state.fullText;
  if (!text) return 0;
  const count = await invoke<number>('word_count', { text });
  if (state.fullText === text) state._cachedWordCount = count;
  return count;
}
