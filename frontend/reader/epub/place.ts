import type { View } from 'foliate-js/view.js';

/** The 0-based section a saved place (a CFI) lies in, or null when it names none of this book. */
export function sectionOfPlace(view: View, place: string): number | null {
  try {
    const index = view.resolveNavigation(place)?.index;
    return typeof index === 'number' && Number.isInteger(index) && index >= 0 ? index : null;
  } catch {
    return null;
  }
}
