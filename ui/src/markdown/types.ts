// Records shared by the engine, the editors and the documents layer.
import type { Node as PMNode } from 'prosemirror-model';
import type { Nodes, Parents, PhrasingContent, RootContent } from 'mdast';
import type {} from 'mdast-util-math';
import type { Position } from 'unist';

interface OwnNode {
  position?: Position;
}

/** Front matter cut off the top of a file before parsing; written back unchanged. */
export interface FrontMatter {
  /** "yaml" (fence `---`) or "toml" (fence `+++`). */
  syntax: 'yaml' | 'toml';
  /** The exact text from the start of the file (a leading byte-order mark included) up to and
   *  including the line break after the closing fence line. */
  raw: string;
  /** The lines between the two fence lines, with their line breaks. */
  content: string;
}

/** A document's text split into front matter and body (the documents layer's `draft`). */
export interface DraftText {
  frontmatter: FrontMatter | null;
  body: string;
}

/** Lines of one top-level block in the body as read: 1-based, inclusive. */
export interface BlockSpan {
  startLine: number;
  endLine: number;
}

/** What is remembered of the text as opened, for incremental serialisation. A baseline with empty
 *  `spans` and `blocks` has no block map (plain text, failed parse). */
export interface Baseline {
  body: string;
  spans: BlockSpan[];
  blocks: PMNode[];
  /** True when the body has a top-level link reference definition or footnote definition (such a body is
   *  saved incrementally like any other: definitions are raw blocks, copied as read). */
  hasReferences?: boolean;
}

/** Result of `buildBaseline`: `ok` false (with an empty baseline) when parsing threw. */
export interface BaselineResult {
  ok: boolean;
  baseline: Baseline;
}

export interface MarkdownStyle {
  bullet: '-' | '*' | '+';
  emphasis: '*';
  strong: '*';
}

/** What a raw node can show besides its source; the `preview` attribute of raw nodes. */
export type RawPreview =
  | { kind: 'image'; src: string; alt: string; title: string | null }
  | { kind: 'html'; html: string }
  | { kind: 'footnote-definition'; label: string; number: number | null; text: string }
  | { kind: 'footnote'; label: string; number: number | null }
  | { kind: 'link'; href: string; title: string | null; text: string };

export interface SanitizeOptions {
  /** Maps an accepted image source to the URL to write. */
  imageUrl?: (src: string) => string;
  /** Called with each accepted image source. */
  onImage?: (src: string) => void;
  /** Maps an accepted model source to the URL to write. */
  modelUrl?: (src: string) => string;
  /** Whether `<model-viewer>` is allowed in block mode (default true). */
  allowModelViewer?: boolean;
}

export type SanitizeMode = 'block' | 'inline';

// ---- Own syntax tree nodes (the writer's form and the parser's details groups) ----

/** Exact source text written back verbatim; flow or phrasing. */
export interface RawNode extends OwnNode {
  type: 'raw';
  value: string;
}

/** A `:::name` container callout. */
export interface CalloutNode extends OwnNode {
  type: 'callout';
  open: string;
  close: string;
  children: RootContent[];
}

/** A `> [!NAME]` callout. */
export interface QuoteCalloutNode extends OwnNode {
  type: 'quoteCallout';
  open: string;
  children: RootContent[];
}

/** An HTML `<details>` group: made by the parser's grouping pass and by `documentToTree`. */
export interface DetailsBlockNode extends OwnNode {
  type: 'detailsBlock';
  head: string;
  close: string;
  summary: string;
  open: boolean;
  children: RootContent[];
}

/** Content of a marker-less continuation list item. */
export interface AlignedTextNode extends OwnNode {
  type: 'alignedText';
  children: RootContent[];
}

export type MathStyle = 'dollar' | 'paren' | 'bracket';

declare module 'mdast' {
  interface RootContentMap {
    raw: RawNode;
    callout: CalloutNode;
    quoteCallout: QuoteCalloutNode;
    detailsBlock: DetailsBlockNode;
    alignedText: AlignedTextNode;
  }
  interface BlockContentMap {
    raw: RawNode;
    callout: CalloutNode;
    quoteCallout: QuoteCalloutNode;
    detailsBlock: DetailsBlockNode;
  }
  interface PhrasingContentMap {
    raw: RawNode;
  }
  interface ListContentMap {
    alignedText: AlignedTextNode;
  }
  interface Break {
    /** "backslash" or "space": how the break was written. */
    hardBreakStyle?: 'space' | 'backslash';
  }
}

declare module 'mdast-util-math' {
  interface InlineMath {
    /** Number of `$` on each side as read (set by the dollar-count pass). */
    delimiters?: number;
    mathStyle?: MathStyle;
  }
  interface Math {
    mathStyle?: MathStyle;
  }
}

export type { Nodes, Parents, PhrasingContent, RootContent };
