import { state } from '../shared/state';

/**
 * What the annotations need from the EPUB reader, which provides it through
 * `setEpubAnnotationSource`: the section documents on screen and the href
 * of the section at the start of the current location.
 */
export interface EpubAnnotationSource {
  sectionDocuments(): Document[];
  currentHref(): string | null;
}

let source: EpubAnnotationSource | null = null;

export function setEpubAnnotationSource(next: EpubAnnotationSource | null): void {
  source = next;
}

/** The rendered section documents while an EPUB is open; none otherwise or when they cannot be read. */
export function epubSectionDocuments(): Document[] {
  if (state.fileType !== 'epub' || !source) return [];
  try {
    return source.sectionDocuments();
  } catch (error) {
    console.error('EPUB sections could not be read:', error);
    return [];
  }
}

/** EPUB only: the current section's href; null elsewhere or when the location cannot be read. */
export function currentEpubHref(): string | null {
  if (state.fileType !== 'epub' || !source) return null;
  try {
    return source.currentHref();
  } catch {
    return null;
  }
}
