// Running sums over the top-level blocks of a document (heights, line counts, blocks stood for).
// Documents follow one another by small changes: a key press changes one block, so the sums of a
// document are made from those of the one before it, measuring again only the blocks that differ.
import type { Node as PMNode } from 'prosemirror-model';

/** Where two documents differ: blocks `start` … `endOld` of the one before became `start` …
 *  `endNew` of the one after (an empty range where none did). */
export interface ChangedBlocks {
  start: number;
  endOld: number;
  endNew: number;
}

/** The blocks that differ between `before` and `after`, as object identity tells. */
export function changedBlocks(before: PMNode, after: PMNode): ChangedBlocks {
  let start = 0;
  const common = Math.min(before.childCount, after.childCount);
  while (start < common && before.child(start) === after.child(start)) start++;
  let endOld = before.childCount - 1;
  let endNew = after.childCount - 1;
  while (endOld >= start && endNew >= start && before.child(endOld) === after.child(endNew)) {
    endOld--;
    endNew--;
  }
  return { start, endOld, endNew };
}

/** `sums[i]` = measure of blocks 0 … i − 1, for i = 0 … childCount. */
export function blockSums(doc: PMNode, measure: (block: PMNode) => number): Float64Array {
  const sums = new Float64Array(doc.childCount + 1);
  let sum = 0;
  doc.forEach((node, _, i) => {
    sums[i] = sum;
    sum += measure(node);
  });
  sums[doc.childCount] = sum;
  return sums;
}

/** The sums of `doc` from the sums `old` of `before`, measuring only the blocks that changed. */
export function renewedBlockSums(
  before: PMNode,
  old: Float64Array,
  doc: PMNode,
  measure: (block: PMNode) => number,
  changed: ChangedBlocks = changedBlocks(before, doc),
): Float64Array {
  const { start, endOld, endNew } = changed;
  const n = doc.childCount;
  const sums = new Float64Array(n + 1);
  sums.set(old.subarray(0, start + 1));
  let sum = sums[start];
  for (let i = start; i <= endNew; i++) {
    sums[i] = sum;
    sum += measure(doc.child(i));
  }
  const delta = sum - old[endOld + 1];
  for (let i = endNew + 1, j = endOld + 1; i <= n; i++, j++) sums[i] = old[j] + delta;
  return sums;
}
