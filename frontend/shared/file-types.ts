export type FileType = 'pdf' | 'epub' | 'txt' | 'docx' | 'mobi' | 'fb2' | 'cbz' | 'html' | 'md' | 'pel';

const TYPES_BY_EXTENSION: Record<string, FileType> = {
  pdf: 'pdf',
  epub: 'epub',
  txt: 'txt',
  doc: 'docx',
  docx: 'docx',
  mobi: 'mobi',
  azw: 'mobi',
  azw3: 'mobi',
  fb2: 'fb2',
  cbz: 'cbz',
  cbr: 'cbz',
  cb7: 'cbz',
  cbt: 'cbz',
  html: 'html',
  htm: 'html',
  md: 'md',
  pel: 'pel',
};

/** The format of a file by its last extension (any case); null without one. */
export function getFileType(name: string): FileType | null {
  const dot = name.lastIndexOf('.');
  if (dot < 0) return null;
  return TYPES_BY_EXTENSION[name.slice(dot + 1).toLowerCase()] ?? null;
}

/** How formats are named in messages. */
export const FORMAT_NAMES: Record<FileType, string> = {
  pdf: 'PDF',
  epub: 'EPUB',
  txt: 'plain text',
  docx: 'Word',
  mobi: 'MOBI/AZW',
  fb2: 'FictionBook',
  cbz: 'comic book',
  html: 'HTML',
  md: 'Markdown',
  pel: 'bundle',
};
