import { hooks } from '../shared/hooks';
import { runAction } from '../shell/actions';
import { byId, button, element, setShown } from '../shell/dom';
import { notify } from '../shell/notify';
import { renderNotesPanel } from './notes-panel';
import {
  TAG_MAX_LENGTH,
  TAG_REFUSED,
  addTagToHighlight,
  removeTagFromHighlight,
  tagFromEntry,
  tagSuggestions,
  tagsOfHighlight,
} from './tags';

export const EPUB_REPAINT_DELAY_MS = 50;

/** The highlight the prompt works on. */
let _tagTargetId: number | null = null;

function buildPrompt(): HTMLElement {
  const prompt = element('div', 'tag-prompt hidden');
  prompt.id = 'tag-prompt';
  prompt.setAttribute('role', 'dialog');
  prompt.setAttribute('aria-label', 'Add tags to this highlight');
  const close = button('✕', 'tag-prompt-close', dismissTagPrompt, { title: 'Close' });
  const row = element('div', 'tag-input-row');
  const input = element('input', 'tag-input');
  input.id = 'tag-input';
  input.type = 'text';
  input.maxLength = TAG_MAX_LENGTH;
  input.placeholder = 'e.g. metaphor, irony…';
  input.setAttribute('aria-label', 'Tag');
  input.addEventListener('input', () => renderTagSuggestions(input.value));
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      addTagFromInput();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      dismissTagPrompt();
    }
  });
  row.append(input, button('Add', 'tag-add', addTagFromInput));
  const suggestions = element('div', 'tag-autocomplete');
  suggestions.id = 'tag-autocomplete';
  const chips = element('div', 'tag-chips');
  chips.id = 'tag-chips';
  prompt.append(close, element('div', 'tag-prompt-title', 'Add tags to this highlight'), row, suggestions, chips);
  document.body.append(prompt);
  return prompt;
}

const promptElement = () => document.getElementById('tag-prompt') ?? buildPrompt();
const tagInput = () => byId<HTMLInputElement>('tag-input');

export function showTagPrompt(hlId: number): void {
  _tagTargetId = hlId;
  setShown(promptElement(), true);
  renderTagChips();
  renderTagSuggestions('');
  const input = tagInput();
  input.value = '';
  input.focus();
}

export function addTagFromInput(): void {
  const input = tagInput();
  const entry = tagFromEntry(input.value);
  if (entry === null || _tagTargetId === null) return;
  if ('refused' in entry) return notify(TAG_REFUSED);
  addTag(entry.tag);
}

function addTag(tag: string): void {
  if (_tagTargetId === null) return;
  if (addTagToHighlight(_tagTargetId, tag)) redrawLists();
  tagInput().value = '';
  renderTagSuggestions('');
}

function redrawLists(): void {
  renderTagChips();
  renderNotesPanel();
}

export function renderTagChips(): void {
  const chips = byId('tag-chips');
  const tags = _tagTargetId === null ? [] : tagsOfHighlight(_tagTargetId);
  if (tags.length === 0) return chips.replaceChildren(element('span', 'tag-chips-empty', 'No tags yet'));
  chips.replaceChildren(
    ...tags.map((tag) => {
      const chip = element('span', 'tag-chip', `#${tag}`);
      chip.append(
        button('×', 'tag-chip-remove', () => {
          if (_tagTargetId !== null && removeTagFromHighlight(_tagTargetId, tag)) redrawLists();
        }, { title: `Remove #${tag}` }),
      );
      return chip;
    }),
  );
}

export function renderTagSuggestions(query: string): void {
  const box = byId('tag-autocomplete');
  const tags = _tagTargetId === null ? [] : tagSuggestions(_tagTargetId, query);
  box.replaceChildren(...tags.map((tag) => button(`#${tag}`, 'tag-suggestion', () => addTag(tag))));
}

export function dismissTagPrompt(): void {
  const prompt = document.getElementById('tag-prompt');
  if (prompt) setShown(prompt, false);
  _tagTargetId = null;
  setTimeout(() => hooks.run('reapplyEpubHighlights'), EPUB_REPAINT_DELAY_MS);
  renderNotesPanel();
}

/** A tag chip of the Notes list leads to the library search for it. */
export function searchTag(tag: string): void {
  runAction('openXSearchForTag', tag);
}
