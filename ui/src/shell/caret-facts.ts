// What the status bar and the outline show about the current document, computed at most once a frame.
import type { Node as PMNode } from 'prosemirror-model';
import {
  caretToSourcePosition,
  type CaretAnchor,
  type NormalizedLineIndex,
  type SourcePosition,
} from '../markdown/line-index';
import { blocksStoodFor, runParts } from '../markdown/index';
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

// The outline only changes when a heading does: the same entries give the same array, so that
// the panel showing it need not be drawn again on every key press.
let lastOutline: OutlineEntry[] = [];

/**
 * One top-level heading per entry, with its level clamped to 1-6. Far parts of a long document stand
 * in runs: their headings are listed too, and every index counts the blocks of the whole document.
 */
export function documentOutline(doc: PMNode): OutlineEntry[] {
  const outline: OutlineEntry[] = [];
  let same = true;
  let blockIndex = 0;
  const visit = (node: PMNode) => {
    const index = blockIndex++;
    if (node.type.name !== 'heading') return;
    const level = Math.min(6, Math.max(1, Math.round(Number(node.attrs.level)) || 1));
    const text = headingText(node);
    const before = lastOutline[outline.length];
    same &&=
      before !== undefined &&
      before.level === level &&
      before.text === text &&
      before.blockIndex === index;
    outline.push({ level, text, blockIndex: index });
  };
  doc.forEach((node) => {
    const parts = runParts(node);
    if (parts) parts.forEach(visit);
    else visit(node);
  });
  if (same && outline.length === lastOutline.length) return lastOutline;
  lastOutline = outline;
  return outline;
}

const headingTexts = new WeakMap<PMNode, string>();

function headingText(node: PMNode): string {
  let text = headingTexts.get(node);
  if (text === undefined) headingTexts.set(node, (text = node.textContent));
  return text;
}

/** The index of the document's `index`-th top-level block among the blocks of the whole document. */
export function wholeDocumentIndex(doc: PMNode, index: number): number {
  let whole = 0;
  for (let k = 0; k < index && k < doc.childCount; k++) whole += blocksStoodFor(doc.child(k));
  return whole;
}

export function computeCaretFacts(input: CaretFactsInput): CaretFacts {
  const { doc, anchor, index, frontmatterLines } = input;
  // Only the blocks up to the caret's say where it is.
  const entries = anchor ? index.blockIndex(doc, frontmatterLines, anchor.blockIndex + 1) : [];
  return {
    caret: anchor ? caretToSourcePosition(anchor, entries) : null,
    totalLines: input.modified
      ? index.totalLines(doc, frontmatterLines)
      : lineCount(input.body) + frontmatterLines,
    outline: documentOutline(doc),
    caretBlockIndex: anchor ? wholeDocumentIndex(doc, anchor.blockIndex) : null,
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
