import type { Paginator, View } from 'foliate-js/view.js';
import { byId } from '../../shell/dom';
import { readingFontStack } from '../appearance/typography-values';
import { state, type Theme } from '../../shared/state';
import { reflowRenderer } from './page-layout';
import { addReadiumSheets } from './readium-sheets';
import { forceEpubSingleColumn } from './single-column';
import { ThemeRegistry } from './theme-registry';
import { documentWritingMode, isVertical, verticalRules } from './writing-mode';

export interface EpubThemeColors {
  ink: string;
  ink2: string;
  paper: string;
  paper2: string;
}

/** Fixed colours inside the book for each theme (not read from the interface at run time). */
const EPUB_THEME_COLORS: Record<Theme, EpubThemeColors> = {
  light: { ink: '#1a1814', ink2: '#3d3a34', paper: '#faf8f4', paper2: '#f2efe9' },
  sepia: { ink: '#2a2018', ink2: '#3d3020', paper: '#f5edd8', paper2: '#ede2c8' },
  dark: { ink: '#f0ede6', ink2: '#ccc8be', paper: '#18160f', paper2: '#201e17' },
};

export const THEME_STYLE_ID = 'pelio-theme';
/** The book theme the reader registers and selects. */
export const BOOK_THEME = 'pelio';

const registries = new WeakMap<Paginator, ThemeRegistry>();

function themesOf(paginator: Paginator): ThemeRegistry {
  let themes = registries.get(paginator);
  if (!themes) {
    themes = new ThemeRegistry((css) => paginator.setStyles(css));
    registries.set(paginator, themes);
  }
  return themes;
}

export function getEpubThemeColors(): EpubThemeColors {
  return EPUB_THEME_COLORS[state.theme] ?? EPUB_THEME_COLORS.light;
}

const finite = (value: number, fallback: number) => (Number.isFinite(value) && value > 0 ? value : fallback);

/** The rules forced into every content document; all important, so they win over the book's own sheets. */
export function buildEpubCSS(colors: EpubThemeColors, paged = false): string {
  const { ink, ink2, paper } = colors;
  const fontSize = finite(state.fontSize, 17);
  const lineHeight = finite(state.lineHeight, 1.7);
  const maxWidth = finite(state.maxWidth, 680);
  const blocks = 'div, article, section, main, aside, header, footer, nav, p, li, td, th, blockquote, pre, code, span';
  // In pages the renderer lays the document out in columns of one screen each.
  const oneColumn = paged
    ? ''
    : 'column-count: 1 !important; column-gap: 0 !important; column-width: auto !important; overflow-x: hidden !important;';
  return `
html, body {
  color: ${ink} !important; background: ${paper} !important;
  ${oneColumn}
}
body {
  font-family: ${readingFontStack(state.fontFamily)} !important;
  font-size: ${fontSize}px !important; line-height: ${lineHeight} !important;
  padding: 24px 32px !important; max-width: ${maxWidth}px !important; margin: 0 auto !important;
  -webkit-font-smoothing: antialiased !important; overflow-wrap: break-word !important; word-break: break-word !important;
}
* { color: inherit !important; background-color: transparent !important; }
html, body, ${blocks} { color: ${ink} !important; }
h1, h2, h3, h4, h5, h6 {
  color: ${ink} !important; font-style: italic !important; margin-top: 1.2em !important; margin-bottom: 0.4em !important;
}
a, a * { color: ${ink2} !important; text-decoration: underline !important; }
img { max-width: 100% !important; height: auto !important; background: transparent !important; }
p { margin-top: 0 !important; margin-bottom: 0.8em !important; }
::selection { background: rgba(184, 134, 11, 0.3) !important; }
`;
}

/** The content documents the rendition shows now. */
export function liveDocuments(view: View): Document[] {
  try {
    return view.renderer.getContents().flatMap(({ doc }) => (doc ? [doc] : []));
  } catch {
    return [];
  }
}

function themeDocument(doc: Document, css: string, colors: EpubThemeColors, lineLengthPx: number): void {
  const root = doc.documentElement;
  if (!root) return;
  const mode = documentWritingMode(doc);
  root.style.setProperty('background', colors.paper, 'important');
  root.style.setProperty('color', colors.ink, 'important');
  let style = doc.getElementById(THEME_STYLE_ID);
  if (!style) {
    style = doc.createElement('style');
    style.id = THEME_STYLE_ID;
    (doc.head ?? root).append(style);
  }
  if (isVertical(mode)) {
    // Readium's default sheets are made for horizontal text.
    style.textContent = css + verticalRules(mode, lineLengthPx);
    return;
  }
  style.textContent = css;
  addReadiumSheets(doc, style, lineLengthPx);
}

/**
 * Sets the forced rules as the rendition's default rules and as its selected
 * theme, then into every live content document (its own style element,
 * created once and then updated), and keeps the book to one column. The
 * margin around the frame (around a fixed page, all there is) follows the theme.
 */
export function applyEpubStyles(view: View): void {
  const colors = getEpubThemeColors();
  byId('epub-container').style.background = colors.paper;
  // A fixed page is drawn as its maker laid it out: the theme colours the area around it only.
  const renderer = reflowRenderer(view);
  if (!renderer) return;
  const css = buildEpubCSS(colors, !renderer.scrolled);
  const maxWidth = finite(state.maxWidth, 680);
  const inlineSize = `${maxWidth}px`;
  if (renderer.getAttribute('max-inline-size') !== inlineSize) renderer.setAttribute('max-inline-size', inlineSize);
  const themes = themesOf(renderer);
  themes.setDefault(css);
  themes.register(BOOK_THEME, css);
  themes.select(BOOK_THEME);
  for (const doc of liveDocuments(view)) themeDocument(doc, css, colors, maxWidth);
  forceEpubSingleColumn(view);
}
