import {
  DEFAULT_HL_LABELS,
  HL_COLOURS,
  HL_STYLES,
  SETTING,
  readHlLabels,
  readHlStyle,
  writeSetting,
  type HlColour,
  type HlStyle,
} from '../platform/setting-keys';

export { HL_STYLES };

/** Dot and swatch, fill on text and PDF pages, heavier fill in EPUB, border. */
export const HL_COLORS: Readonly<Record<HlColour, { dot: string; fill: string; border: string }>> = {
  yellow: { dot: '#f0d080', fill: 'rgba(240,208,128,0.35)', border: '#b8860b' },
  teal: { dot: '#7ecdc0', fill: 'rgba(126,205,192,0.35)', border: '#2a7d6f' },
  rose: { dot: '#e89aaa', fill: 'rgba(232,154,170,0.35)', border: '#9b3a4a' },
  blue: { dot: '#7aafd8', fill: 'rgba(122,175,216,0.35)', border: '#2a5a8f' },
};
export const HL_BG_EPUB_MAP: Readonly<Record<HlColour, string>> = {
  yellow: 'rgba(240,208,128,0.5)',
  teal: 'rgba(126,205,192,0.5)',
  rose: 'rgba(232,154,170,0.5)',
  blue: 'rgba(122,175,216,0.5)',
};
export { DEFAULT_HL_LABELS };
export const HL_LABEL_PLACEHOLDERS: Readonly<Record<HlColour, string>> = {
  yellow: 'Color 1',
  teal: 'Color 2',
  rose: 'Color 3',
  blue: 'Color 4',
};

const knownColour = (color: string): HlColour => (HL_COLOURS.includes(color as HlColour) ? (color as HlColour) : 'yellow');

let hlStyle: HlStyle = readHlStyle();

export const getHlStyle = (): HlStyle => hlStyle;

/** Stores a known style; false for an unknown one, which changes nothing. */
export function storeHlStyle(style: string): boolean {
  if (!HL_STYLES.includes(style as HlStyle)) return false;
  hlStyle = style as HlStyle;
  writeSetting(SETTING.hlStyle, hlStyle);
  return true;
}

/** The inline look of a mark in the current style; in EPUB sections every rule wins over the book's own. */
export function buildMarkCSS(color: string, forEpub: boolean, style: HlStyle = hlStyle): string {
  const colour = knownColour(color);
  const { fill, border } = HL_COLORS[colour];
  const rules: [string, string][] = [
    ['border-radius', '2px'],
    ['padding', '0 1px'],
    ['cursor', 'pointer'],
  ];
  switch (style) {
    case 'line':
      rules.push(['background', 'transparent'], ['border-bottom', `2px solid ${border}`]);
      break;
    case 'over':
      rules.push(['background', 'transparent'], ['border-top', `2px solid ${border}`]);
      break;
    case 'box':
      rules.push(['background', 'transparent'], ['outline', `1.5px solid ${border}`], ['outline-offset', '1px']);
      break;
    default:
      rules.push(['background', forEpub ? HL_BG_EPUB_MAP[colour] : fill], ['border-bottom', `1px solid ${border}`]);
  }
  const important = forEpub ? ' !important' : '';
  return rules.map(([name, value]) => `${name}: ${value}${important};`).join(' ');
}

/** The default labels overlaid with the stored ones. */
export const getHlLabels = (): Record<HlColour, string> => readHlLabels();

export function saveHlLabels(labels: Record<HlColour, string>): void {
  writeSetting(SETTING.hlLabels, labels);
}
