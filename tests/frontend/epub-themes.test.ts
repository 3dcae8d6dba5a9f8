import { describe, expect, it } from 'vitest';
import { ThemeRegistry } from '../../frontend/reader/epub/theme-registry';

function registry() {
  const writes: string[] = [];
  return { themes: new ThemeRegistry((css) => writes.push(css)), writes };
}

describe('book theme registry', () => {
  it('writes the default rules, then the selected theme after them', () => {
    const { themes, writes } = registry();
    themes.setDefault('p { color: red }');
    themes.register('night', 'body { background: black }');
    expect(writes).toEqual(['p { color: red }']);
    themes.select('night');
    expect(writes.at(-1)).toBe('p { color: red }\nbody { background: black }');
  });

  it('follows a re-registered selected theme, and writes nothing when the rules are unchanged', () => {
    const { themes, writes } = registry();
    themes.setDefault('a {}');
    themes.register('pelio', 'a {}');
    themes.select('pelio');
    expect(writes).toEqual(['a {}']);
    themes.setDefault('a {}');
    themes.register('pelio', 'a {}');
    themes.select('pelio');
    expect(writes).toHaveLength(1);
    themes.register('other', 'b {}');
    expect(writes).toHaveLength(1);
    themes.register('pelio', 'c {}');
    expect(writes.at(-1)).toBe('a {}\nc {}');
  });

  it('refuses to select a theme never registered', () => {
    const { themes, writes } = registry();
    expect(() => themes.select('missing')).toThrow('Unknown book theme: missing');
    expect(writes).toEqual([]);
  });
});
