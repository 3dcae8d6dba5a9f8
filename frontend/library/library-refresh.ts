/**
 * Views that show library records register a refresh here, so that code
 * writing records (saving, status changes) need not know which are built.
 */
const refreshers = new Set<() => void>();

export function onLibraryChanged(refresh: () => void): void {
  refreshers.add(refresh);
}

export function refreshLibraryViews(): void {
  for (const refresh of refreshers) {
    try {
      refresh();
    } catch (error) {
      console.error('library refresh failed:', error);
    }
  }
}
