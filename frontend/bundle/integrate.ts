import { allBookmarks, allHighlights, getCurrentBookKey } from '../annotations/records';
import { getHlStyle } from '../annotations/hl-look';
import { libGet, libPut } from '../platform/library';
import { persist } from '../platform/persistence';
import { HL_STYLES, type HlStyle } from '../platform/setting-keys';
import { addToSubjectList } from '../library/subject-list';
import { hooks } from '../shared/hooks';
import { state } from '../shared/state';
import { runAction } from '../shell/actions';
import { showConfirm } from '../shell/dialogs';
import { notify } from '../shell/notify';
import { mergeSandbox, mergedSubjects } from './integration';
import { currentSandbox, isSandboxIntegrated, markSandboxIntegrated, type PelSandbox } from './sandbox';
import { removePelSandboxBanner } from './sandbox-banner';

const STYLE_QUESTION_DELAY_MS = 400;

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

export function integrationQuestion(sandbox: PelSandbox): string {
  return (
    `Integrate ${plural(sandbox.highlights.length, 'highlight')} and ${plural(sandbox.bookmarks.length, 'bookmark')} ` +
    `from "${sandbox.source}" into your library?\n\nThey will be merged with your own notes and saved permanently.`
  );
}

/** The library record of the open book takes the bundle's mark and subjects. */
async function updateLibraryRecord(sandbox: PelSandbox): Promise<void> {
  if (!state._libId) return;
  const record = await libGet(state._libId);
  if (!record) return;
  const subjects = sandbox.subjects.length > 0 ? mergedSubjects(record.subjects ?? [], sandbox.subjects) : record.subjects;
  await libPut({ ...record, _pelSource: record._pelSource || sandbox.source, subjects });
  for (const subject of sandbox.subjects) addToSubjectList(subject);
}

function askAboutStyle(style: string | null): void {
  if (!style || !HL_STYLES.includes(style as HlStyle) || style === getHlStyle()) return;
  setTimeout(
    () =>
      showConfirm(`This bundle uses "${style}" highlight style. Apply it to your library?`, () => runAction('setHlStyle', style), {
        confirmLabel: 'Apply',
        cancelLabel: 'Keep mine',
      }),
    STYLE_QUESTION_DELAY_MS,
  );
}

async function integrate(sandbox: PelSandbox): Promise<void> {
  await updateLibraryRecord(sandbox).catch((error) => console.error('marking the bundle book failed:', error));
  const added = mergeSandbox(sandbox, { highlights: allHighlights(), bookmarks: allBookmarks() }, getCurrentBookKey());
  state.highlights.push(...added.highlights);
  state.bookmarks.push(...added.bookmarks);
  persist();
  markSandboxIntegrated();
  removePelSandboxBanner();
  hooks.run('restoreHighlights');
  notify(`Integrated ${added.highlights.length} highlights and ${added.bookmarks.length} bookmarks ✓`);
  askAboutStyle(sandbox.hlStyle);
}

/** Makes the sender's annotations the reader's own, once confirmed. */
export function integratePelAnnotations(): void {
  const sandbox = currentSandbox();
  if (!sandbox || isSandboxIntegrated()) return;
  showConfirm(integrationQuestion(sandbox), () => void integrate(sandbox), { confirmLabel: 'Integrate' });
}
