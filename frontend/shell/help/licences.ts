/** What the program ships or links in, and under which licence each part may be used. */
export interface BundledPart {
  name: string;
  role: string;
  licence: string;
}

export const BUNDLED_FONTS: readonly BundledPart[] = [
  { name: 'Lora', role: 'reading text', licence: 'SIL Open Font License 1.1' },
  { name: 'IBM Plex Sans', role: 'interface', licence: 'SIL Open Font License 1.1' },
  { name: 'IBM Plex Mono', role: 'figures and keys', licence: 'SIL Open Font License 1.1' },
];

export const BUNDLED_LIBRARIES: readonly BundledPart[] = [
  { name: 'MuPDF', role: 'PDF pages and text', licence: 'GNU AGPL 3.0 or later' },
  { name: 'foliate-js', role: 'EPUB pages', licence: 'MIT' },
  { name: 'Readium CSS', role: 'EPUB base styles', licence: 'BSD 3-Clause' },
  { name: 'SQLite', role: 'library database', licence: 'Public domain' },
  { name: 'libzip', role: 'EPUB, DOCX and comic archives', licence: 'BSD 3-Clause' },
  { name: 'pugixml', role: 'XML', licence: 'MIT' },
  { name: 'Gumbo', role: 'HTML', licence: 'Apache 2.0' },
  { name: 'MD4C', role: 'Markdown', licence: 'MIT' },
  { name: 'ICU', role: 'text boundaries and case', licence: 'Unicode License' },
  { name: 'PCRE2', role: 'library search', licence: 'BSD 3-Clause' },
  { name: 'libcurl', role: 'catalogue downloads', licence: 'curl License' },
  { name: 'OpenSSL', role: 'content fingerprints', licence: 'Apache 2.0' },
  { name: 'libpng', role: 'page images', licence: 'libpng License' },
  { name: 'nlohmann/json', role: 'JSON', licence: 'MIT' },
  { name: 'GTK 3 and WebKitGTK', role: 'window and web view', licence: 'GNU LGPL 2.1 or later' },
];
