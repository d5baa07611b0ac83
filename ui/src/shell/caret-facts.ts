// What the status bar and the outline show about the current document, computed at most once a frame.
import type { Node as PMNode } from 'prosemirror-model';
import {
  caretInEntry,
  caretToSourcePosition,
  type CaretAnchor,
  type NormalizedLineIndex,
  type SourcePosition,
} from '../markdown/line-index';
import {
  blockSums,
  blocksStoodFor,
  changedBlocks,
  renewedBlockSums,
  runParts,
  type ChangedBlocks,
} from '../markdown/index';
import { lineCount } from './document';

export interface OutlineEntry {
  level: number;
  text: string;
  blockIndex: number;
}

export interface CaretFacts {
  caret: SourcePosition | null;
  totalLines: number;
  outline: OutlineEntry[];
  caretBlockIndex: number | null;
}

export interface CaretFactsInput {
  doc: PMNode;
  anchor: CaretAnchor | null;
  index: NormalizedLineIndex;
  frontmatterLines: number;
  modified: boolean;
  /** The body as read (its line count is reported while the document is unmodified). */
  body: string;
}

/** What is known of one document: kept for the next, which is summed from it where it is the same. */
interface DocumentSums {
  doc: PMNode;
  /** `wholeStarts[k]`: the blocks of the whole document before its `k`-th top-level block. */
  wholeStarts: Float64Array;
  /** The same entries give the same array, so that the panel showing it need not be drawn again. */
  outline: OutlineEntry[];
  /** Lines before each top-level block, once they were asked for (by an edit). */
  lines: { key: string; starts: Float64Array } | null;
}

// The document facts were last computed for; a key press changes one of its blocks.
let last: DocumentSums | null = null;

/** The headings among `nodes` (run parts listed one by one), indexed from `blockIndex`. */
function headingsOf(nodes: Iterable<PMNode>, blockIndex: number): OutlineEntry[] {
  const outline: OutlineEntry[] = [];
  const visit = (node: PMNode) => {
    const index = blockIndex++;
    if (node.type.name !== 'heading') return;
    const level = Math.min(6, Math.max(1, Math.round(Number(node.attrs.level)) || 1));
    outline.push({ level, text: headingText(node), blockIndex: index });
  };
  for (const node of nodes) {
    const parts = runParts(node);
    if (parts) parts.forEach(visit);
    else visit(node);
  }
  return outline;
}

function sameEntries(a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (entry, k) =>
        entry.level === b[k].level &&
        entry.text === b[k].text &&
        entry.blockIndex === b[k].blockIndex,
    )
  );
}

function* childrenOf(doc: PMNode, from = 0, to = doc.childCount - 1): Generator<PMNode> {
  for (let k = from; k <= to; k++) yield doc.child(k);
}

/**
 * One top-level heading per entry, with its level clamped to 1-6. Far parts of a long document stand
 * in runs: their headings are listed too, and every index counts the blocks of the whole document.
 */
export function documentOutline(doc: PMNode): OutlineEntry[] {
  return headingsOf(childrenOf(doc), 0);
}

const headingTexts = new WeakMap<PMNode, string>();

function headingText(node: PMNode): string {
  let text = headingTexts.get(node);
  if (text === undefined) headingTexts.set(node, (text = node.textContent));
  return text;
}

/** The index of the document's `index`-th top-level block among the blocks of the whole document. */
export function wholeDocumentIndex(doc: PMNode, index: number): number {
  return sumsOf(doc, null).wholeStarts[Math.min(index, doc.childCount)];
}

/** The outline of `doc` from that of `before`: only the headings of the blocks that changed are
 *  listed again, those after them move by the blocks put in or taken out. */
function renewedOutline(
  before: DocumentSums,
  doc: PMNode,
  changed: ChangedBlocks,
  wholeStarts: Float64Array,
): OutlineEntry[] {
  const { start, endOld, endNew } = changed;
  const oldFrom = before.wholeStarts[start];
  const oldTo = before.wholeStarts[endOld + 1];
  const delta = wholeStarts[endNew + 1] - oldTo;
  const listed = headingsOf(childrenOf(doc, start, endNew), wholeStarts[start]);
  const outline = before.outline;
  let from = 0;
  while (from < outline.length && outline[from].blockIndex < oldFrom) from++;
  let to = from;
  while (to < outline.length && outline[to].blockIndex < oldTo) to++;
  if (delta === 0 && sameEntries(outline.slice(from, to), listed)) return outline;
  const moved = outline
    .slice(to)
    .map((entry) => (delta === 0 ? entry : { ...entry, blockIndex: entry.blockIndex + delta }));
  return [...outline.slice(0, from), ...listed, ...moved];
}

/** The sums of `doc`, with its lines' in the style of `index` when it is given; made from the
 *  last document's. */
function sumsOf(doc: PMNode, index: NormalizedLineIndex | null): DocumentSums {
  const before = last;
  let sums: DocumentSums;
  if (before?.doc === doc) sums = before;
  else if (before) {
    const changed = changedBlocks(before.doc, doc);
    const wholeStarts = renewedBlockSums(
      before.doc,
      before.wholeStarts,
      doc,
      blocksStoodFor,
      changed,
    );
    const lines = index && before.lines?.key === index.key ? before.lines : null;
    sums = {
      doc,
      wholeStarts,
      outline: renewedOutline(before, doc, changed, wholeStarts),
      lines:
        lines && index
          ? {
              key: lines.key,
              starts: renewedBlockSums(before.doc, lines.starts, doc, index.linesTaken, changed),
            }
          : null,
    };
  } else
    sums = {
      doc,
      wholeStarts: blockSums(doc, blocksStoodFor),
      outline: documentOutline(doc),
      lines: null,
    };
  if (index && sums.lines?.key !== index.key)
    sums.lines = { key: index.key, starts: blockSums(doc, index.linesTaken) };
  last = sums;
  return sums;
}

export function computeCaretFacts(input: CaretFactsInput): CaretFacts {
  const { doc, anchor, index, frontmatterLines, modified } = input;
  // Lines are counted for the whole document once it was edited (its line count is asked for),
  // and renewed from then on; before, only the blocks up to the caret's say where it is.
  const sums = sumsOf(doc, modified ? index : null);
  const starts = sums.lines?.key === index.key ? sums.lines.starts : null;
  let caret: SourcePosition | null = null;
  if (anchor && starts && anchor.blockIndex < doc.childCount)
    caret = caretInEntry(
      anchor,
      index.entryOf(doc, anchor.blockIndex, 1 + frontmatterLines + starts[anchor.blockIndex]),
    );
  else if (anchor)
    caret = caretToSourcePosition(
      anchor,
      index.blockIndex(doc, frontmatterLines, anchor.blockIndex + 1),
    );
  const n = doc.childCount;
  return {
    caret,
    totalLines:
      modified && starts
        ? n === 0
          ? 1 + frontmatterLines
          : frontmatterLines + starts[n] - 1
        : lineCount(input.body) + frontmatterLines,
    outline: sums.outline,
    caretBlockIndex: anchor ? sums.wholeStarts[Math.min(anchor.blockIndex, n)] : null,
  };
}

export const CARET_FACTS_RETRIES = 20;

/**
 * Merges caret and document change notices into one computation per animation frame. `read` gives the
 * input, or null while the editor has no document yet (retried on the next frame, at most 20 times).
 */
export function createCaretFactsScheduler(
  read: () => CaretFactsInput | null,
  publish: (facts: CaretFacts) => void,
  requestFrame: (callback: () => void) => unknown = (cb) => requestAnimationFrame(cb),
): { request(): void } {
  let pending = false;
  let retries = 0;
  const run = () => {
    pending = false;
    const input = read();
    if (!input) {
      if (retries++ < CARET_FACTS_RETRIES) schedule();
      return;
    }
    retries = 0;
    publish(computeCaretFacts(input));
  };
  const schedule = () => {
    if (pending) return;
    pending = true;
    requestFrame(run);
  };
  return {
    request() {
      retries = 0;
      schedule();
    },
  };
}
