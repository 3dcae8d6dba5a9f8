import { byId, element, setShown } from '../../shell/dom';
import { applyReadingTypography } from './typography';

/**
 * Shows a whole document in one reading column of the text viewer. `safeHtml`
 * must be core's sanitised output: it is parsed inert in a template and then
 * adopted, never assigned to a live element.
 */
export function showDocumentColumn(safeHtml: string, className: string): HTMLElement {
  const template = document.createElement('template');
  template.innerHTML = safeHtml;
  const column = element('article', `document-column reading-content ${className}`);
  applyReadingTypography(column);
  column.append(template.content);
  const viewer = byId('txt-viewer');
  viewer.replaceChildren(column);
  setShown(viewer, true);
  viewer.scrollTop = 0;
  byId('canvas-area').scrollTop = 0;
  return column;
}
