import type { ChapterEntry } from '../../shared/state';

/** A half-open range [start, end) of UTF-16 code units (JavaScript string indices). */
export interface TextSpan {
  start: number;
  end: number;
}

/** A chapter as core reports it: its text is `text` when given, else the slice [pos, end). */
export interface CoreChapter {
  title: string;
  pos: number;
  end: number;
  text?: string;
}

/**
 * One entry of the contents list; `page` may exceed the page count and is
 * clamped on use. `id` names the element the entry leads to in its page.
 */
export interface TocEntry {
  label: string;
  page: number;
  id?: string;
}

/** `text_layout`: title, chapters, 600-word pages and the contents list of a plain text. */
export interface PlainTextLayout {
  title: string | null;
  chapters: CoreChapter[];
  pages: TextSpan[];
  toc: TocEntry[];
}

/** `text_load`: the decoded text with its layout, or only `blank` when it holds no text. */
export type TextLoadResult = { blank: true } | (PlainTextLayout & { blank: false; text: string });

/** `docx_convert`: a Word document ready to show, or the problem to report as it stands. */
export type DocxResult =
  | { problem: 'legacy_doc' | 'password_protected' | 'not_docx' | 'empty'; message: string }
  | {
      problem: null;
      text: string;
      html: string | null;
      pageKind: 'html' | 'txt';
      pages: TextSpan[];
      chapters: CoreChapter[];
      toc: TocEntry[];
    };

/** `html_book_load`: sanitised body HTML, its text, and the document's title. */
export interface HtmlBookResult {
  title: string | null;
  html: string;
  text: string;
}

/** `markdown_render`: sanitised HTML, its text content, and its headings as chapters and contents. */
export interface MarkdownResult {
  html: string;
  text: string;
  chapters: CoreChapter[];
  toc: TocEntry[];
}

/** Chapter entries for `chapterTexts`; Word chapters carry no position. */
export function chapterEntries(chapters: CoreChapter[], fullText: string, withPosition: boolean): ChapterEntry[] {
  return chapters.map((chapter) => {
    const entry: ChapterEntry = { title: chapter.title, text: chapter.text ?? fullText.slice(chapter.pos, chapter.end) };
    if (withPosition) entry.pos = chapter.pos;
    return entry;
  });
}
