import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerHooks } from '../../frontend/shared/hooks';
import { state } from '../../frontend/shared/state';
import { loadPersisted, MSG_STORAGE_FULL, persist } from '../../frontend/platform/persistence';
import { watchSettingsSaves } from '../../frontend/platform/settings-save-notice';
import { installEventDispatcher } from '../../frontend/bridge/events';

const page = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');
const toast = () => document.getElementById('toast')!.textContent;

beforeEach(() => {
  document.documentElement.innerHTML = page.replace(/<script[^>]*><\/script>/g, '');
  localStorage.clear();
  delete document.documentElement.dataset.theme;
});

const FIRST_START = {
  highlights: [],
  bookmarks: [],
  fontSize: 17,
  fontFamily: 'Lora',
  lineHeight: 1.7,
  maxWidth: 680,
  theme: 'light',
  coverMode: 'art',
  readingStrip: true,
  hlStyle: 'fill',
  hlLabels: { yellow: 'Key idea', teal: 'Evidence', rose: 'Question', blue: 'Vocab' },
  defaultStorage: 'local',
};

describe('loadPersisted', () => {
  it('gives a first start the defaults, in the state and in its result', () => {
    state.fontSize = 30;
    state.highlights = [{ id: 'stale' }];
    expect(loadPersisted()).toEqual(FIRST_START);
    expect(state).toMatchObject({ fontSize: 17, fontFamily: 'Lora', lineHeight: 1.7, maxWidth: 680, theme: 'light', highlights: [] });
    expect(document.documentElement.dataset.theme).toBeUndefined();
  });

  it.each([
    ['a stored highlight style', { pelio_hl_style: 'box' }, { hlStyle: 'box' }],
    ['an unknown highlight style as fill', { pelio_hl_style: 'dotted' }, { hlStyle: 'fill' }],
    ['"yes" strip as on', { pelio_reading_strip: 'yes' }, { readingStrip: true }],
    ['"off" strip as off', { pelio_reading_strip: 'off' }, { readingStrip: false }],
    ['typography numbers and family', { pelio_font_size: '20', pelio_line_height: '1.5', pelio_max_width: '720', pelio_font_family: 'Georgia' }, { fontSize: 20, lineHeight: 1.5, maxWidth: 720, fontFamily: 'Georgia' }],
    ['typography beyond the controls clamped, an unknown family as Lora', { pelio_font_size: '99', pelio_line_height: '9', pelio_max_width: '10', pelio_font_family: 'Comic "x"' }, { fontSize: 28, lineHeight: 2.2, maxWidth: 480, fontFamily: 'Lora' }],
    ['typography between steps put on a step', { pelio_font_size: '16.6', pelio_line_height: '1.74', pelio_max_width: '731', pelio_font_family: 'monospace' }, { fontSize: 17, lineHeight: 1.7, maxWidth: 740, fontFamily: 'monospace' }],
    ['numbers that are not positive as defaults', { pelio_font_size: 'big', pelio_line_height: '0', pelio_max_width: '' }, { fontSize: 17, lineHeight: 1.7, maxWidth: 680 }],
    ['a corrupt highlight list as empty, bookmarks still read', { pelio_highlights: '[{"id":', pelio_bookmarks: '[{"id":"b1"}]' }, { highlights: [], bookmarks: [{ id: 'b1' }] }],
    ['a list that is not an array as empty', { pelio_highlights: '{"id":"h1"}' }, { highlights: [] }],
    ['labels laid over the defaults', { pelio_hl_labels: '{"teal":"Proof","blue":7,"green":"x"}' }, { hlLabels: { ...FIRST_START.hlLabels, teal: 'Proof' } }],
    ['real covers and location storage', { pelio_cover_mode: 'real', pelio_default_storage: 'locate' }, { coverMode: 'real', defaultStorage: 'locate' }],
    ['unknown cover mode, storage and theme as defaults', { pelio_cover_mode: 'photo', pelio_default_storage: 'cloud', pelio_theme: 'neon' }, { coverMode: 'art', defaultStorage: 'local', theme: 'light' }],
  ])('restores %s', (_case, stored, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(loadPersisted()).toEqual({ ...FIRST_START, ...expected });
  });

  it('sets the document theme attribute for dark and clears it for light', () => {
    localStorage.setItem('pelio_theme', 'dark');
    loadPersisted();
    expect(state.theme).toBe('dark');
    expect(document.documentElement.dataset.theme).toBe('dark');
    localStorage.setItem('pelio_theme', 'light');
    loadPersisted();
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
  });
});

describe('persist', () => {
  let repaints = 0;
  beforeEach(() => {
    vi.useFakeTimers();
    repaints = 0;
    registerHooks({ renderMarginMarks: () => void repaints++ });
  });
  afterEach(() => vi.useRealTimers());

  it('writes both lists whole and repaints the margin marks 50 ms later', () => {
    state.highlights = [{ id: 'h1', text: 'ünïcode' }];
    state.bookmarks = [{ id: 'b1', page: 3 }];
    persist();
    expect(JSON.parse(localStorage.getItem('pelio_highlights')!)).toEqual(state.highlights);
    expect(JSON.parse(localStorage.getItem('pelio_bookmarks')!)).toEqual(state.bookmarks);
    vi.advanceTimersByTime(49);
    expect(repaints).toBe(0);
    vi.advanceTimersByTime(1);
    expect(repaints).toBe(1);
  });

  it('reports a full map on every failing call, still writes the other list and repaints', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem('pelio_highlights', '[]');
    state.highlights = [{ id: 'h1', text: 'x'.repeat(6_000_000) }];
    state.bookmarks = [{ id: 'b1' }];
    for (let call = 1; call <= 2; call++) {
      document.getElementById('toast')!.textContent = '';
      persist();
      expect(toast()).toBe(MSG_STORAGE_FULL);
    }
    expect(localStorage.getItem('pelio_highlights')).toBe('[]');
    expect(localStorage.getItem('pelio_bookmarks')).toBe('[{"id":"b1"}]');
    expect(errors).toHaveBeenCalledWith('persist failed:', expect.anything());
    vi.advanceTimersByTime(50);
    expect(repaints).toBe(2);
    errors.mockRestore();
  });
});

describe('a settings file the host cannot save', () => {
  it('is told with the reason the host gives, for the highlights file and for other stores', () => {
    installEventDispatcher();
    watchSettingsSaves();
    window.__pelioHostEvent!('settings-save-failed', JSON.stringify({ file: 'pelio-settings.json', reason: 'disk full' }));
    expect(toast()).toBe('Could not save your highlights: disk full — they are kept until saving works again');
    window.__pelioHostEvent!('settings-save-failed', JSON.stringify({ file: 'pelio-cloud.json', reason: 'the data folder is read-only' }));
    expect(toast()).toBe('Could not save your settings: the data folder is read-only — they are kept until saving works again');
  });
});
