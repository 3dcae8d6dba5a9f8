import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Highlight } from '../../frontend/annotations/records';
import { addTagFromInput, dismissTagPrompt, showTagPrompt } from '../../frontend/annotations/tag-prompt';
import { getAllTags, tagFromEntry, tagSuggestions } from '../../frontend/annotations/tags';
import { state } from '../../frontend/shared/state';

const record = (id: number, tags: string[]): Highlight => ({ id, text: `passage ${id}`, color: 'yellow', page: 1, tags });

const input = () => document.getElementById('tag-input') as HTMLInputElement;
const chips = () => document.getElementById('tag-chips')!.textContent;
const suggestions = () => [...document.querySelectorAll('#tag-autocomplete button')].map((b) => b.textContent);
const storedHighlights = () => JSON.parse(localStorage.getItem('pelio_highlights') ?? '[]') as Highlight[];

beforeEach(() => {
  localStorage.clear();
  state.highlights = [record(1, []), record(2, ['metaphor', 'Zeta'])];
});

describe('tag entries', () => {
  it.each([
    ['Irony!', { tag: 'irony' }],
    ['  metaphor, irony ', { tag: 'metaphorirony' }],
    ['#Motif_2-b', { tag: '#motif_2-b' }],
    ['?!,. ', null],
    ['', null],
    ['naïve', { refused: true }],
    ['日本', { refused: true }],
  ])('%j', (entry, expected) => expect(tagFromEntry(entry)).toEqual(expected));
});

describe('the tag prompt', () => {
  it('adds a tag once, keeps it known after removal, and suggests it again', () => {
    showTagPrompt(1);
    expect(chips()).toBe('No tags yet');
    expect(suggestions()).toEqual(['#Zeta', '#metaphor']);

    input().value = 'Irony!';
    addTagFromInput();
    expect(input().value).toBe('');
    expect(chips()).toBe('#irony×');
    expect(storedHighlights()[0]!.tags).toEqual(['irony']);
    expect(JSON.parse(localStorage.getItem('pelio_all_tags')!)).toEqual(['Zeta', 'irony', 'metaphor']);

    const writes = vi.spyOn(Storage.prototype, 'setItem');
    input().value = 'irony';
    addTagFromInput();
    expect(writes).not.toHaveBeenCalled();
    writes.mockRestore();

    (document.querySelector('.tag-chip-remove') as HTMLButtonElement).click();
    expect(chips()).toBe('No tags yet');
    expect(storedHighlights()[0]!.tags).toEqual([]);
    expect(getAllTags()).toContain('irony');
    expect(tagSuggestions(1, 'IRO')).toEqual(['irony']);
    dismissTagPrompt();
  });

  it('refuses letters outside the set with a message and keeps the entry', () => {
    const toast = document.createElement('div');
    toast.id = 'toast';
    document.body.append(toast);
    showTagPrompt(1);
    input().value = 'naïve';
    addTagFromInput();
    expect(input().value).toBe('naïve');
    expect((state.highlights[0] as Highlight).tags).toEqual([]);
    expect(toast.textContent).toContain('Tags may use only');
    dismissTagPrompt();
  });

  it('ignores an unreadable stored set and caps suggestions at eight', () => {
    localStorage.setItem('pelio_all_tags', '{not json');
    state.highlights = [record(1, []), record(2, 'abcdefghij'.split(''))];
    expect(getAllTags()).toHaveLength(10);
    expect(tagSuggestions(1, '')).toEqual('abcdefgh'.split(''));
  });
});
