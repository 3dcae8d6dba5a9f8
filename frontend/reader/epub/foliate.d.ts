// The parts of foliate-js this reader uses (the library ships no types).

declare module 'foliate-js/epub.js' {
  export interface EntryLoader {
    loadText(name: string): Promise<string | null> | string | null;
    loadBlob(name: string): Promise<Blob | null> | Blob | null;
    getSize(name: string): number;
  }
  export interface FoliateSection {
    /** The content document's path inside the container. */
    id: string;
    linear?: string;
    size: number;
    load(): Promise<string | null> | string | null;
    unload(): void;
    createDocument(): Promise<Document>;
  }
  export type LanguageMap = string | Record<string, string>;
  export interface FoliateMetadata {
    title?: LanguageMap;
    [field: string]: unknown;
  }
  /** The package's rendition properties (`rendition:layout` as `layout`, …). */
  export interface FoliateRendition {
    layout?: string;
    spread?: string;
    [property: string]: unknown;
  }
  export interface FoliateSpineItem {
    idref?: string;
    /** The itemref's properties, split at white space. */
    properties?: string[];
  }
  export class EPUB {
    constructor(loader: EntryLoader);
    init(): Promise<EPUB>;
    sections: FoliateSection[];
    metadata?: FoliateMetadata;
    rendition?: FoliateRendition;
    /** The spine's page-progression-direction ("ltr", "rtl" or none). */
    dir?: string | null;
    resources?: { spine?: FoliateSpineItem[] };
    destroy(): void;
  }
}

declare module 'foliate-js/view.js' {
  import type { EPUB } from 'foliate-js/epub.js';

  export interface SectionTarget {
    index: number;
    anchor?: unknown;
  }
  interface Renderer extends HTMLElement {
    goTo(target: SectionTarget): Promise<void>;
    getContents(): { index?: number; doc: Document }[];
  }
  /** Reflowable books: sections laid out in the reader's own typography. */
  export interface Paginator extends Renderer {
    prevSection(): Promise<void>;
    nextSection(): Promise<void>;
    /** A screen back or on; at a section's end, into the section before or after. */
    prev(): Promise<void>;
    next(): Promise<void>;
    setStyles(styles: string | [string, string]): void;
    /** Makes this the place the renderer keeps on screen through later relayouts, and shows it. */
    scrollToAnchor(anchor: Range | Element | number, select?: boolean): Promise<void>;
    /** 0-based page of the shown document under the middle of the view, and the document's page count. */
    readonly page: number;
    readonly pages: number;
    /** Whether the section scrolls (flow "scrolled") rather than turning in columns. */
    readonly scrolled: boolean;
    /** The container's scroll property along the scrolling axis: scrollLeft for vertical text, where it runs negative. */
    readonly scrollProp: 'scrollTop' | 'scrollLeft';
    /** The container's scroll position along that axis, read and set. */
    containerPosition: number;
    /** The visible extent along that axis, and the shown section's whole extent. */
    readonly size: number;
    readonly viewSize: number;
  }
  /** Pre-paginated books: each page (or spread) drawn as made, scaled to fit. */
  export interface FixedLayout extends Renderer {
    prev(): Promise<void>;
    next(): Promise<void>;
  }
  export interface RelocateDetail {
    fraction?: number;
    section?: { current: number; total: number };
    location?: { current: number; next: number; total: number };
    cfi?: string;
    /** The contents entry of the reading position, from the book's own contents list. */
    tocItem?: { href?: string; label?: string };
  }
  export interface LoadDetail {
    doc: Document;
    index: number;
  }
  export class View extends HTMLElement {
    book?: EPUB;
    renderer: Paginator | FixedLayout;
    isFixedLayout?: boolean;
    lastLocation: RelocateDetail | null;
    open(book: EPUB): Promise<void>;
    close(): void;
    goTo(target: string | number): Promise<SectionTarget | undefined>;
    /** The section (and anchor) a path, CFI or number leads to; undefined when it leads nowhere. */
    resolveNavigation(target: string | number): SectionTarget | undefined;
  }
}

declare module 'foliate-js/paginator.js' {}
