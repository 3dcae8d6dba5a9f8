import { applyThemeAttribute } from '../../platform/persistence';
import { SETTING, THEMES, writeSetting } from '../../platform/setting-keys';
import { hooks } from '../../shared/hooks';
import { state, type Theme } from '../../shared/state';
import { applyThemeChange } from './restyle';

const isTheme = (value: string | undefined): value is Theme => THEMES.includes(value as Theme);

/** Marks the drawer's swatch of the current theme. */
export function markThemeSwatch(): void {
  document.querySelectorAll<HTMLElement>('[data-theme-swatch]').forEach((swatch) => {
    const active = swatch.dataset.themeSwatch === state.theme;
    swatch.classList.toggle('active', active);
    swatch.setAttribute('aria-pressed', String(active));
  });
}

/** Switches the palette of the whole window and redraws what painted the old one. */
export function setTheme(theme: string | undefined): void {
  const next: Theme = isTheme(theme) ? theme : 'light';
  state.theme = next;
  writeSetting(SETTING.theme, next);
  applyThemeAttribute(next);
  markThemeSwatch();
  applyThemeChange();
  // Canvas charts read the palette when they are drawn.
  hooks.run('renderThemesPanel');
}

/** The theme after the current one, in the order light, sepia, dark. */
export function nextTheme(theme: Theme): Theme {
  return THEMES[(THEMES.indexOf(theme) + 1) % THEMES.length] ?? 'light';
}

export function cycleThemeFromMenu(): void {
  setTheme(nextTheme(state.theme));
  hooks.run('updateMenuState');
}
