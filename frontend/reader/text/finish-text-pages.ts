import { setLoadMsg } from '../../shell/loading';
import { completionSteps } from '../completion';
import { renderTxtPage } from './text-pages';

/**
 * The completion steps of a document read as text pages (plain text, Word,
 * and the formats shown as plain text): A, B, C (page 1), D, E, F, H, I,
 * with the loader's own percentages for analysis and rendering.
 */
export async function finishTextPages(
  isCurrent: () => boolean,
  percent: { analysis: number; render: number },
): Promise<void> {
  const steps = completionSteps(isCurrent);
  setLoadMsg('Running analysis…', percent.analysis);
  await steps.analyse();
  if (!isCurrent()) return;
  setLoadMsg('Rendering…', percent.render);
  await steps.reveal();
  if (!isCurrent()) return;
  renderTxtPage(1);
  await steps.status();
  steps.menu();
  steps.highlights();
  steps.savePrompt();
  steps.resume();
}
