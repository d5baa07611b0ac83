import type { Node as PMNode } from 'prosemirror-model';

// Offsets of the top-level blocks of a document, found once per document: turning a block index into
// a position otherwise walks every block before it.
const starts = new WeakMap<PMNode, Float64Array>();

/** The position before each top-level block of `doc`. */
export function blockStarts(doc: PMNode): Float64Array {
  let out = starts.get(doc);
  if (!out) {
    out = new Float64Array(doc.childCount);
    doc.forEach((_, offset, index) => (out![index] = offset));
    starts.set(doc, out);
  }
  return out;
}

/** The index of the top-level block that holds or starts at `pos` (the last one for the end). */
export function blockIndexAt(doc: PMNode, pos: number): number {
  const at = blockStarts(doc);
  let lo = 0;
  let hi = at.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (at[mid] <= pos) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}
