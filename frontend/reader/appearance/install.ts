import './appearance.css';
import { registerHooks } from '../../shared/hooks';
import { registerActions } from '../../shell/actions';
import { markStripButtons, setReadingStrip, updateReadingStripActive } from './reading-strip';
import { toggleReadingMode } from './reading-mode';
import { cycleThemeFromMenu, setTheme } from './theme-switch';
import { toggleTypeDrawer } from './type-drawer';
import { setFont, setLineHeight, setMaxWidth } from './typography';

export function install(): void {
  registerActions({
    setTheme: (theme) => setTheme(theme),
    cycleThemeFromMenu: () => cycleThemeFromMenu(),
    setFont: (family) => setFont(family ?? ''),
    setLineHeight: (value) => setLineHeight(Number(value)),
    setMaxWidth: (value) => setMaxWidth(Number(value)),
    toggleTypeDrawer: () => toggleTypeDrawer(),
    toggleReadingMode: () => toggleReadingMode(),
    setReadingStrip: (value) => setReadingStrip(value),
  });
  registerHooks({
    openTypographyDrawer: () => toggleTypeDrawer(true),
    updateReadingStripActive,
  });
  markStripButtons();
}
