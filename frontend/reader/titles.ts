/** Upper-cases the first letter of every word (runs of ASCII letters, digits, underscores). */
function capitalizeWords(text: string): string {
  return text.replace(/\b\w/g, (letter) => letter.toUpperCase());
}

/** camelCase → camel Case; ABCDef → ABC Def. */
function splitCaseRuns(text: string): string {
  return text.replace(/([a-z])([A-Z])/g, '$1 $2').replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2');
}

function collapseSpaces(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/** A display title from a file name: "my_great-bookTitle.pdf" → "My Great Book Title". */
export function cleanFileName(name: string): string {
  const withoutExtension = name.replace(/\.[^.]*$/, '');
  const spaced = splitCaseRuns(withoutExtension.replace(/[-_]+/g, ' '));
  return capitalizeWords(collapseSpaces(spaced));
}

/** A chapter title from a content-document name: "chapter-12.xhtml" → "Chapter". */
export function cleanChapterTitle(name: string): string {
  if (!name) return '';
  const withoutExtension = name.replace(/\.(html|htm|xhtml|xhtm)$/i, '');
  const spaced = splitCaseRuns(withoutExtension.replace(/[-_]+/g, ' '));
  return capitalizeWords(collapseSpaces(spaced.replace(/\b\d+(?=\s*$)/, '')));
}
