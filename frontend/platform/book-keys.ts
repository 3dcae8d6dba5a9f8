/** The file-name-and-size key: "My Book.pdf", 12345 → "my_book_pdf_12345". */
export function bookId(name: string, size: number): string {
  // Without the u flag the pattern sees UTF-16 code units, so a character
  // outside the Basic Multilingual Plane becomes "__".
  return `${name.replace(/[^A-Za-z0-9]/g, '_').toLowerCase()}_${size}`;
}
