/**
 * Named sets of style rules over the renderer's one style slot: the slot
 * holds the default rules followed by the selected theme's rules, and is
 * written only when that text changes (the renderer rewrites every live
 * content document's style element on each write).
 */
export class ThemeRegistry {
  private readonly themes = new Map<string, string>();
  private defaults = '';
  private selected: string | null = null;
  private written: string | null = null;

  constructor(private readonly writeSlot: (css: string) => void) {}

  /** Adds or replaces a named theme; the slot follows when it is the selected one. */
  register(name: string, rules: string): void {
    this.themes.set(name, rules);
    if (name === this.selected) this.write();
  }

  select(name: string): void {
    if (!this.themes.has(name)) throw new Error(`Unknown book theme: ${name}`);
    this.selected = name;
    this.write();
  }

  /** Rules that apply whichever theme is selected. */
  setDefault(rules: string): void {
    this.defaults = rules;
    this.write();
  }

  /** The rules in force: the defaults, then the selected theme's (once, when both are the same text). */
  get css(): string {
    const themeRules = this.selected === null ? '' : (this.themes.get(this.selected) ?? '');
    if (!this.defaults || themeRules === this.defaults) return themeRules;
    return themeRules ? `${this.defaults}\n${themeRules}` : this.defaults;
  }

  private write(): void {
    const css = this.css;
    if (css === this.written) return;
    this.written = css;
    this.writeSlot(css);
  }
}
