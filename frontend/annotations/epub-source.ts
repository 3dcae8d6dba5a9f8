import { hooks } from '../shared/hooks';
import { state } from '../shared/state';

/** The rendered section documents while an EPUB is open (the EPUB reader gives them); none otherwise or when they cannot be read. */
export function epubSectionDocuments(): Document[] {
  if (state.fileType !== 'epub') return [];
  try {
    return hooks.run('epubSectionDocuments') ?? [];
  } catch (error) {
    console.error('EPUB sections could not be read:', error);
    return [];
  }
}

/** EPUB only: the current section's href; null elsewhere or when the location cannot be read. */
export function currentEpubHref(): string | null {
  if (state.fileType !== 'epub') return null;
  try {
    return hooks.run('currentEpubHref') ?? null;
  } catch {
    return null;
  }
}
