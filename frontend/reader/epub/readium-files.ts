/** The Readium CSS sheets a book's documents take, each with its role, in the order they are added. */
export const READIUM_SHEETS = [
  ['before', 'ReadiumCSS-before.css'],
  ['default', 'ReadiumCSS-default.css'],
  ['after', 'ReadiumCSS-after.css'],
] as const;

/** The folder of the app the build puts them in. */
export const READIUM_FOLDER = 'readium-css';
