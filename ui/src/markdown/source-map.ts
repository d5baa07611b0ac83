// Where the nodes of a document built from a body came from in that body: offsets of blocks, list items,
// table rows and cells, and the inline runs of text blocks. Saving uses it to copy what did not change.
import type { Mark, Node as PMNode } from 'prosemirror-model';

/** One inline node of a text block as parsed, with the size of the editor content it became. */
export interface InlineRun {
  start: number;
  end: number;
  /** Size of the editor content made of it (text length, 1 per leaf node). */
  size: number;
  /** `text`: plain text (`value` its text); `mark`: emphasis, strong, strikethrough or a link whose
   *  delimiters surround `children`; `atom`: anything written back as one piece. */
  kind: 'text' | 'mark' | 'atom';
  value?: string;
  mark?: Mark;
  children?: InlineRun[];
}

export interface SourceInfo {
  /** Offsets into the body: the node's source is body.slice(start, end). */
  start: number;
  end: number;
  /** Text blocks: their inline content, null when it cannot be mapped onto the source. */
  runs?: InlineRun[] | null;
}

// Kept on the node itself rather than in a weak map: a long text's document has hundreds of thousands
// of nodes, and a weak map that large makes every garbage collection of the page walk its entries
// while the page waits (JavaScriptCore does this in the pause). A plain property, set like the
// node's own fields.
const SOURCE = Symbol('source');
type WithSource = PMNode & { [SOURCE]?: SourceInfo };

export function recordSource(node: PMNode, info: SourceInfo): void {
  (node as WithSource)[SOURCE] = info;
}

/** Where `node` came from, when it was built from a body (the nodes of a baseline are). */
export function sourceInfo(node: PMNode): SourceInfo | undefined {
  return (node as WithSource)[SOURCE];
}
